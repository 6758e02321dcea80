/*
 * Encodes and decodes M-Bus link-layer frames and hex text for the simulated peers. encodeShort
 * and encodeLong lay out the two frame forms with their additive checksums. putLittleEndian and
 * floatBytes produce little-endian value bytes, and toHex and fromHex convert between bytes and
 * text. FrameReader keeps the bytes of the frame being read in raw_ and checks each part as its
 * length becomes known. A finished frame, good or bad, goes to finish, which saves its bytes and
 * clears raw_ for the next frame.
 */
#include "tests/sim/SimFrame.h"

#include <cstring>
#include <stdexcept>

namespace sim {

uint8_t checksum(const Bytes& bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    // The sum is kept in an unsigned int and cut to its low byte at the end: FF + 02 gives 01.
    return static_cast<uint8_t>(sum & 0xFF);
}

Bytes encodeShort(uint8_t c, uint8_t a) {
    return {kShortStart, c, a, static_cast<uint8_t>((c + a) & 0xFF), kStop};
}

Bytes encodeLong(uint8_t c, uint8_t a, uint8_t ci, const Bytes& data) {
    // 252 data bytes give L = 255, the largest value one byte holds.
    if (data.size() > 252) throw std::invalid_argument("long frame body above 255 bytes");
    const auto l = static_cast<uint8_t>(data.size() + 3);
    Bytes out;
    // Four header bytes, L bytes of C, A, CI and data, then the checksum and the stop byte.
    out.reserve(size_t(l) + 6);
    for (uint8_t b : {kLongStart, l, l, kLongStart, c, a, ci}) out.push_back(b);
    for (uint8_t b : data) out.push_back(b);
    // The checksum covers C, A, CI and data but not the header. C 53, A 01, CI 51 and no data give
    // A5, so the frame is 68 03 03 68 53 01 51 A5 16.
    out.push_back(static_cast<uint8_t>(checksum(data) + c + a + ci));
    out.push_back(kStop);
    return out;
}

Bytes encode(const Frame& frame) {
    return frame.kind == Frame::Kind::Short ? encodeShort(frame.c, frame.a)
                                            : encodeLong(frame.c, frame.a, frame.ci, frame.data);
}

void putLittleEndian(Bytes& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes floatBytes(float value) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    // memcpy takes the float's bit pattern unconverted, which is then written least significant
    // byte first: 1.0f (0x3F800000) gives 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    Bytes bytes;
    putLittleEndian(bytes, bits, 4);
    return bytes;
}

std::string toHex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High nibble first: 0x0A gives "0A".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

namespace {
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    throw std::invalid_argument(std::string("not a hex digit: ") + ch);
}
}  // namespace

Bytes fromHex(const std::string& text) {
    if (text.size() % 2 != 0) throw std::invalid_argument("odd length of hex text: " + text);
    Bytes out;
    out.reserve(text.size() / 2);
    // Either letter case is read, and the first digit of each pair is the high nibble.
    for (size_t i = 0; i < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
    return out;
}

void FrameReader::reset() { raw_.clear(); }

FrameReader::Event FrameReader::feed(uint8_t byte) {
    // Between frames only a start byte opens a frame. A 55 is reported as a wake-up and any other
    // byte as noise, and neither is kept.
    if (raw_.empty()) {
        if (byte == kShortStart || byte == kLongStart) {
            raw_.push_back(byte);
            return Event::None;
        }
        return byte == kWakeUp ? Event::WakeUp : Event::Noise;
    }
    raw_.push_back(byte);
    const size_t n = raw_.size();
    if (raw_[0] == kShortStart) {
        if (n < 5) return Event::None;
        // A short frame is complete at five bytes, 10 C A checksum 16, with the checksum C + A
        // modulo 256.
        frame_ = Frame{Frame::Kind::Short, raw_[1], raw_[2], 0, {}};
        return finish(raw_[3] == static_cast<uint8_t>((raw_[1] + raw_[2]) & 0xFF) && raw_[4] == kStop);
    }
    // Long frame: 68 L L 68, then L bytes, checksum and stop.
    if (n == 3 && raw_[2] != raw_[1]) return finish(false);
    // Each header check rejects as soon as its byte arrives: at byte 3 a second L unlike the
    // first, here a fourth byte other than 68. The reader then starts afresh with the next byte.
    if (n == 4 && raw_[3] != kLongStart) return finish(false);
    if (n >= 4 && raw_[1] < 3) return finish(false);  // no room for C, A and CI
    // A long frame is complete after L + 6 bytes; with L = 3 that is the ninth byte.
    if (n < 4 || n < size_t(raw_[1]) + 6) return Event::None;
    const size_t l = raw_[1];
    const Bytes body(raw_.begin() + 4, raw_.begin() + 4 + static_cast<long>(l));
    // frame_ is filled before the checksum and stop byte are checked, so after a rejection it
    // holds the rejected frame's decoded contents.
    frame_ = Frame{Frame::Kind::Long, body[0], body[1], body[2], Bytes(body.begin() + 3, body.end())};
    return finish(raw_[4 + l] == checksum(body) && raw_[5 + l] == kStop);
}

FrameReader::Event FrameReader::finish(bool valid) {
    // The finished bytes stay available through raw() until the next frame finishes.
    lastRaw_ = raw_;
    raw_.clear();
    return valid ? Event::Frame : Event::Rejected;
}

}  // namespace sim
