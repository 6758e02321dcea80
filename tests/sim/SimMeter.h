#pragma once
// A simulated M-Bus meter: answers SND_NKE and the application reset (CI 50)
// with E5 and REQ_UD2 with an RSP_UD (C 08, CI 72, the 12-byte fixed header
// and its data records), with fault options to provoke the library's error paths.
// It takes part in secondary selection (CI 52 to 253, "F" digits and "FF"
// bytes as wildcards, optionally with "0C78" and the fabrication number),
// obeys the data sends of CI 51 ("0779" secondary address, "0C79"
// identification, "017A" primary address, "046D" date and time) and the
// baud-rate switch (CI B8 to BD): each acknowledged with E5, the switch at the
// old rate, after which the meter listens at the new one.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <optional>
#include <vector>

#include "tests/common/ControlTrace.h"
#include "tests/common/LineRuns.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimPeer.h"

namespace sim {

// A frame after more quiet than this needs wake-up bytes first (optical head).
constexpr int64_t kWakeUpQuietMs = 1750;

struct MeterFaults {
    bool echo = false;            // the line echoes every frame before the answer
    int answerDelayMs = 0;        // real time between a frame and the answer
    int cutAnswerAfter = -1;      // send only this many bytes of each answer; -1 all
    bool corruptChecksum = false; // long answers carry a wrong checksum
    int answerFromAttempt = 1;    // silent on the first k-1 frames addressed to it
    bool needsWakeUp = false;     // ignores frames not preceded by a wake-up after quiet
    bool ignoresWhileBusy = false;  // drops the frames that came while it waited and answered
};

struct MeterConfig {
    uint8_t primaryAddress = 1;
    uint32_t identification = 0x12345678;  // 8 BCD digits
    uint16_t manufacturer = 0x0443;        // "ABC"
    uint8_t version = 1;
    uint8_t medium = 4;                    // heat
    uint8_t accessNumber = 0;              // of the first answer; counts up
    uint8_t status = 0;
    uint16_t signature = 0;
    Bytes records;                         // data records after the header
    // 8 BCD digits; when set, the answers start their records with "0C78"
    // and it, and the extended selection must match it.
    std::optional<uint32_t> fabricationNumber;
    int baudrate = 2400;                   // answers only when the line runs at this speed
    // Answers no sooner than the wire at the line's speed; unpaced, an answer
    // goes in one write, for tests that do not time the line.
    bool paced = false;
    MeterFaults faults;
};

class SimMeter : public SimPeer {
public:
    explicit SimMeter(MeterConfig config);
    ~SimMeter() override;

    // The answer to one valid frame, faults aside; none when it stays silent.
    // Selections and writes take effect here.
    std::optional<Bytes> answerTo(const Frame& frame);
    bool acceptsAddress(uint8_t address) const;
    // A valid frame heard on a line running at `lineBaud`: recorded, then
    // answered with the faults of the configuration (no echo, no delay).
    std::optional<Bytes> hear(const Frame& frame, const Bytes& raw, int lineBaud);

    // Secondary selection: while selected the meter also answers address 253.
    void setSelected(bool selected);
    bool selected() const;

    // The configuration with the address, identity and speed the meter has now.
    MeterConfig current() const;
    // The version (generation) byte of the answers' header from now on.
    void setVersion(uint8_t version);
    // The date and time last written (type F, 4 bytes); none before.
    std::optional<Bytes> dateTime() const;

    // What the meter heard: valid frames in order, and the count of rejected ones.
    std::vector<Bytes> receivedFrames() const;
    // Each answer sent: the frame it answered (an index of receivedFrames)
    // and when its last byte left (steady clock).
    struct SentAnswer {
        size_t frame;
        std::chrono::steady_clock::time_point end;
    };
    std::vector<SentAnswer> answerLog() const;
    // Judges a run of a row on the meter's line with the control's sends, in
    // the order it wrote them, and its answer time-out and
    // ovtest::kControlByteTimeout: sets the run's collisions (those while the
    // control listened), machine evidence and control fault. Each frame heard
    // and each input dropped while busy holds the sends' bytes at its place
    // in what the meter heard. A send that was not the control's first
    // attempt at its frame is a repeat, and one that came later than the
    // control's time-outs and its 40 bit times of pause allow is evidence of
    // the machine holding the control before it, as is the peer's own. A
    // first attempt dropped while busy is a new request the control wrote
    // into the answer delay. Returns what the meter heard that the sends
    // don't hold, the run left unjudged; empty when they hold it all.
    std::string judgeRun(const std::vector<ovtest::ControlSend>& sends, std::chrono::milliseconds answerTimeout,
                         ovtest::LineRun& run) const;
    int rejectedFrames() const;
    int answersSent() const;

protected:
    void onByte(uint8_t byte, int64_t quietMs) override;
    // Consulted before the standard answers for every frame addressed to the
    // meter; none lets the standard answers run.
    virtual std::optional<Bytes> answerExtra(const Frame& frame);
    // An RSP_UD with the meter's header and these data records; none when
    // they don't fit one frame.
    std::optional<Bytes> respondUserData(const Bytes& records);

private:
    void onFrame(const Frame& frame, const Bytes& raw);
    void record(const Bytes& raw);
    // The answer to a frame at `lineBaud` with the faults applied.
    std::optional<Bytes> respond(const Frame& frame, int lineBaud);
    std::optional<Bytes> answerSelection(const Frame& frame);
    std::optional<Bytes> answerDataSend(const Frame& frame);
    std::optional<Bytes> answerBaudrateSwitch(const Frame& frame);
    Bytes standardRecords() const;

    const MeterConfig config_;
    FrameReader reader_;   // peer thread only
    bool awake_ = false;   // peer thread only

    mutable std::mutex mutex_;
    MeterConfig current_;  // address, identity and speed as written since
    std::optional<Bytes> dateTime_;
    bool selected_ = false;
    uint8_t accessNumber_;
    int attempts_ = 0;
    int answers_ = 0;
    int rejected_ = 0;
    std::vector<Bytes> received_;
    // On the meter's own line: the frames heard and the input dropped while busy.
    std::vector<Input> framesHeard_;
    struct DroppedInput {
        Input input;
        std::chrono::steady_clock::time_point answerEnd;  // of the answer it waited behind
    };
    std::vector<DroppedInput> dropped_;
    std::vector<SentAnswer> answerLog_;
};

}  // namespace sim
