#include "tests/sim/SimMeter.h"

namespace sim {

namespace {

constexpr uint8_t kSndNke = 0x40;
constexpr uint8_t kRspUd = 0x08;
constexpr uint8_t kCiRspUd = 0x72;
constexpr uint8_t kSelectedAddress = 253;
constexpr uint8_t kTestAddress = 254;

constexpr uint8_t kCiApplicationReset = 0x50;

bool isReqUd2(uint8_t c) { return c == 0x5B || c == 0x7B; }  // either frame-count bit
bool isSndUd(uint8_t c) { return c == 0x53 || c == 0x73; }

}  // namespace

SimMeter::SimMeter(MeterConfig config) : config_(std::move(config)), accessNumber_(config_.accessNumber) {}

SimMeter::~SimMeter() { stop(); }

bool SimMeter::acceptsAddress(uint8_t address) const {
    if (address == config_.primaryAddress || address == kTestAddress) return true;
    return address == kSelectedAddress && selected();
}

void SimMeter::setSelected(bool selected) {
    std::lock_guard lock(mutex_);
    selected_ = selected;
}

bool SimMeter::selected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

std::vector<Bytes> SimMeter::receivedFrames() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int SimMeter::rejectedFrames() const {
    std::lock_guard lock(mutex_);
    return rejected_;
}

int SimMeter::answersSent() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

std::optional<Bytes> SimMeter::answerTo(const Frame& frame) {
    // 255 is a broadcast: heard by all, answered by none.
    if (frame.a == 0xFF || !acceptsAddress(frame.a)) return std::nullopt;
    if (frame.kind == Frame::Kind::Short) {
        if (frame.c == kSndNke) return Bytes{kAck};
        if (isReqUd2(frame.c)) return respondUserData();
        return std::nullopt;
    }
    if (isSndUd(frame.c) && frame.ci == kCiApplicationReset) return Bytes{kAck};
    return std::nullopt;
}

Bytes SimMeter::respondUserData() {
    uint8_t access;
    {
        std::lock_guard lock(mutex_);
        access = accessNumber_++;
    }
    // Fixed header: identification, manufacturer, version, medium, access
    // number, status, signature; multi-byte values least significant byte first.
    Bytes data;
    data.reserve(12 + config_.records.size());
    auto put = [&data](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) data.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(config_.identification, 4);
    put(config_.manufacturer, 2);
    put(config_.version, 1);
    put(config_.medium, 1);
    put(access, 1);
    put(config_.status, 1);
    put(config_.signature, 2);
    for (uint8_t b : config_.records) data.push_back(b);
    return encodeLong(kRspUd, config_.primaryAddress, kCiRspUd, data);
}

void SimMeter::onByte(uint8_t byte, int64_t quietMs) {
    const bool afterQuiet = quietMs > kWakeUpQuietMs;
    if (afterQuiet) {
        reader_.reset();
        awake_ = false;
    }
    switch (reader_.feed(byte)) {
    case FrameReader::Event::WakeUp:
        if (afterQuiet) awake_ = true;
        break;
    case FrameReader::Event::Frame:
        onFrame(reader_.frame(), reader_.raw());
        break;
    case FrameReader::Event::Rejected: {
        if (config_.faults.echo) send(reader_.raw());
        std::lock_guard lock(mutex_);
        ++rejected_;
        break;
    }
    case FrameReader::Event::None:
    case FrameReader::Event::Noise:
        break;
    }
}

void SimMeter::onFrame(const Frame& frame, const Bytes& raw) {
    const MeterFaults& faults = config_.faults;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(raw);
    }
    if (faults.echo) send(raw);
    if (faults.needsWakeUp && !awake_) return;
    if (lineSpeed() != config_.baudrate) return;
    if (frame.a == 0xFF || !acceptsAddress(frame.a)) return;
    {
        std::lock_guard lock(mutex_);
        if (++attempts_ < faults.answerFromAttempt) return;
    }
    std::optional<Bytes> answer = answerTo(frame);
    if (!answer) return;
    if (faults.corruptChecksum && answer->size() > 1) (*answer)[answer->size() - 2] ^= 0xFF;
    if (faults.cutAnswerAfter >= 0 && static_cast<size_t>(faults.cutAnswerAfter) < answer->size())
        answer->resize(static_cast<size_t>(faults.cutAnswerAfter));
    if (faults.answerDelayMs > 0 && !pause(faults.answerDelayMs)) return;
    send(*answer, config_.paced ? config_.baudrate : 0);
    std::lock_guard lock(mutex_);
    ++answers_;
}

}  // namespace sim
