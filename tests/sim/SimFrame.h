#pragma once
// The simulated peers' own M-Bus link-layer codec (EN 13757-2): frames as
// bytes, a byte-by-byte reader and hex text for tests. It shares nothing with
// the library so that it can catch the library's mistakes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kAck = 0xE5;
constexpr uint8_t kShortStart = 0x10;
constexpr uint8_t kLongStart = 0x68;
constexpr uint8_t kStop = 0x16;
constexpr uint8_t kWakeUp = 0x55;

struct Frame {
    enum class Kind { Short, Long };
    Kind kind = Kind::Short;
    uint8_t c = 0;
    uint8_t a = 0;
    uint8_t ci = 0;      // long frames only
    Bytes data;          // user data after CI, long frames only
};

// Sum of the bytes modulo 256.
uint8_t checksum(const Bytes& bytes);
Bytes encodeShort(uint8_t c, uint8_t a);
// L counts C, A, CI and data: at most 255 bytes together.
Bytes encodeLong(uint8_t c, uint8_t a, uint8_t ci, const Bytes& data);
Bytes encode(const Frame& frame);

// Appends the low `count` bytes of the value, least significant first.
void putLittleEndian(Bytes& bytes, uint32_t value, int count);
// The IEEE 754 single-precision bytes of the value, in memory order.
Bytes floatBytes(float value);

// Upper-case hex text, two digits a byte.
std::string toHex(const Bytes& bytes);
// Throws std::invalid_argument on an odd length or a non-hex digit.
Bytes fromHex(const std::string& text);

// Cuts a byte stream into frames. Outside a frame it skips wake-up bytes (and
// any other noise); a frame with a bad checksum, stop byte, repeated L or
// second start byte is reported as rejected and the reader starts afresh.
class FrameReader {
public:
    enum class Event { None, WakeUp, Noise, Frame, Rejected };

    Event feed(uint8_t byte);
    // Forgets a frame begun but not finished.
    void reset();
    // After Event::Frame: the decoded frame; after Frame or Rejected: its bytes.
    const sim::Frame& frame() const { return frame_; }
    const Bytes& raw() const { return lastRaw_; }

private:
    Event finish(bool valid);
    Bytes raw_;
    Bytes lastRaw_;
    sim::Frame frame_;
};

}  // namespace sim
