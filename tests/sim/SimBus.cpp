/*
 * Runs the master's bytes through one frame reader. Each complete frame is recorded and offered to
 * every meter, and the answers of all meters that reply are merged as on a shared wire. attach
 * installs transmit as the responder of a scripted line, so every write gets the merged reply. One
 * mutex guards the meters, the reader, the frame list and the collision count.
 */
#include "tests/sim/SimBus.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace sim {

SimMeter& SimBus::addMeter(MeterConfig config) { return addMeter(std::make_unique<SimMeter>(std::move(config))); }

SimMeter& SimBus::addMeter(std::unique_ptr<SimMeter> meter) {
    std::lock_guard lock(mutex_);
    meters_.push_back(std::move(meter));
    return *meters_.back();
}

void SimBus::attach(ovtest::ScriptedSerialLine& line) {
    line.setResponder(
        [this](const ovtest::ScriptedWrite& write) { return transmit(write.bytes, write.settings.baudrate); });
}

Bytes SimBus::transmit(const Bytes& bytes, int lineBaud) {
    std::lock_guard lock(mutex_);
    std::vector<Bytes> answers;
    for (uint8_t byte : bytes) {
        // The reader keeps its state between calls, so a frame split over several writes is still
        // recognised. Bytes that do not complete a frame add nothing.
        if (reader_.feed(byte) != FrameReader::Event::Frame) continue;
        frames_.push_back(reader_.raw());
        std::vector<Bytes> toFrame;
        for (const std::unique_ptr<SimMeter>& meter : meters_)
            if (std::optional<Bytes> answer = meter->hear(reader_.frame(), reader_.raw(), lineBaud))
                toFrame.push_back(std::move(*answer));
        // Counted whenever two or more meters answer the same frame, even when their answers are
        // equal.
        if (toFrame.size() > 1) ++collisions_;
        if (!toFrame.empty()) answers.push_back(merge(toFrame));
    }
    Bytes out;
    // Answers to several frames in one write are joined in frame order.
    for (const Bytes& answer : answers) out.insert(out.end(), answer.begin(), answer.end());
    return out;
}

std::vector<Bytes> SimBus::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

int SimBus::collisions() const {
    std::lock_guard lock(mutex_);
    return collisions_;
}

Bytes SimBus::merge(const std::vector<Bytes>& answers) {
    Bytes merged;
    for (const Bytes& answer : answers) {
        // A silent line is all marks: a shorter answer leaves the tail alone.
        merged.resize(std::max(merged.size(), answer.size()), 0xFF);
        // For example, merging E5 with 68 03: the first pass gives E5. The second pads to E5 FF,
        // then ANDs to 60 03, since E5 & 68 = 60 and FF & 03 = 03.
        for (size_t i = 0; i < answer.size(); ++i) merged[i] &= answer[i];
    }
    return merged;
}

}  // namespace sim
