/*
 * Simulates a standard M-Bus meter on a line. onByte feeds each byte to a FrameReader, and each
 * complete frame goes to onFrame, which records it, applies the wake-up and delay options and
 * calls respond. respond checks line speed, address and attempt count. answerTo then picks the
 * answer: selection, the subclass hook answerExtra, SND_NKE, REQ_UD2, data send or baud switch.
 * respond applies the corruption options last. respondUserData builds data answers from current_,
 * the identity that data sends and baud switches change. mutex_ guards the identity, selection,
 * counters and the logs that judgeRun checks against the control's sends.
 */
#include "tests/sim/SimMeter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sim {

namespace {

constexpr uint8_t kSndNke = 0x40;
constexpr uint8_t kRspUd = 0x08;
constexpr uint8_t kCiRspUd = 0x72;
constexpr uint8_t kSelectedAddress = 253;
constexpr uint8_t kTestAddress = 254;
constexpr uint8_t kBroadcast = 255;
constexpr size_t kMaxUserData = 252;  // L is one byte and counts C, A and CI too

constexpr uint8_t kCiApplicationReset = 0x50;
constexpr uint8_t kCiDataSend = 0x51;
constexpr uint8_t kCiSelection = 0x52;
constexpr uint8_t kDifFabrication = 0x0C;
constexpr uint8_t kVifFabrication = 0x78;

// The baud-rate switch: CI B8 to BD.
constexpr std::array<std::pair<uint8_t, int>, 6> kBaudrateSwitch{
    {{0xB8, 300}, {0xB9, 600}, {0xBA, 1200}, {0xBB, 2400}, {0xBC, 4800}, {0xBD, 9600}}};

bool isReqUd2(uint8_t c) { return c == 0x5B || c == 0x7B; }  // either frame-count bit
bool isSndUd(uint8_t c) { return c == 0x53 || c == 0x73; }

// A selection is a SND_UD with CI 52 to address 253. It is recognised apart from the address
// check, because a meter that is not yet selected does not accept 253.
bool isSelection(const Frame& frame) {
    return frame.kind == Frame::Kind::Long && isSndUd(frame.c) && frame.a == kSelectedAddress &&
           frame.ci == kCiSelection;
}

// A little-endian number of `count` bytes from `at`.
uint32_t number(const Bytes& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    // Bytes are taken from the last down so that the first ends lowest: 78 56 34 12 reads as
    // 0x12345678.
    for (size_t i = count; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

void putNumber(Bytes& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Each nibble of the pattern is F or equal to the value's.
bool nibblesMatch(uint32_t pattern, uint32_t value, int nibbles) {
    for (int i = 0; i < nibbles; ++i) {
        const uint32_t p = pattern >> (4 * i) & 0xF;
        // Compared nibble by nibble so that single digits can be wildcards: pattern 0x1234FFFF
        // matches 0x12345678 and 0x12340000.
        if (p != 0xF && p != (value >> (4 * i) & 0xF)) return false;
    }
    return true;
}

// Each byte of the pattern is FF or equal to the value's.
bool bytesMatch(uint32_t pattern, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const uint32_t p = pattern >> (8 * i) & 0xFF;
        // Compared byte by byte: pattern 0xFFFF matches any manufacturer, and 0x1234 matches only
        // 0x1234.
        if (p != 0xFF && p != (value >> (8 * i) & 0xFF)) return false;
    }
    return true;
}

}  // namespace

// current_ starts as a copy of config_ and is what data sends change and what selections match
// against. config_ keeps the status, signature, fabrication number, records and fault options as
// configured.
SimMeter::SimMeter(MeterConfig config)
    : config_(std::move(config)), current_(config_), accessNumber_(config_.accessNumber) {}

SimMeter::~SimMeter() { stop(); }

bool SimMeter::acceptsAddress(uint8_t address) const {
    std::lock_guard lock(mutex_);
    // The test address 254 is always accepted, while 253 is accepted only while a selection has
    // matched.
    if (address == current_.primaryAddress || address == kTestAddress) return true;
    return address == kSelectedAddress && selected_;
}

void SimMeter::setSelected(bool selected) {
    std::lock_guard lock(mutex_);
    selected_ = selected;
}

bool SimMeter::selected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

MeterConfig SimMeter::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void SimMeter::setVersion(uint8_t version) {
    std::lock_guard lock(mutex_);
    current_.version = version;
}

std::optional<Bytes> SimMeter::dateTime() const {
    std::lock_guard lock(mutex_);
    return dateTime_;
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

std::optional<Bytes> SimMeter::answerExtra(const Frame&) { return std::nullopt; }

std::optional<Bytes> SimMeter::answerTo(const Frame& frame) {
    // 255 is a broadcast: heard by all, answered by none.
    if (frame.a == kBroadcast) return std::nullopt;
    if (isSelection(frame)) return answerSelection(frame);
    if (!acceptsAddress(frame.a)) return std::nullopt;
    // The subclass hook runs before the standard answers, and a nullopt from it lets them run.
    if (std::optional<Bytes> extra = answerExtra(frame)) return extra;
    if (frame.kind == Frame::Kind::Short) {
        if (frame.c == kSndNke) return Bytes{kAck};
        // REQ_UD2 gets the standard records; if they do not fit a frame, respondUserData gives
        // nullopt and nothing is sent.
        if (isReqUd2(frame.c)) return respondUserData(standardRecords());
        return std::nullopt;
    }
    if (!isSndUd(frame.c)) return std::nullopt;
    // An application reset is acknowledged whatever its data.
    if (frame.ci == kCiApplicationReset) return Bytes{kAck};
    if (frame.ci == kCiDataSend) return answerDataSend(frame);
    // Every other CI goes to the baud switch, which answers nothing for CIs outside B8 to BD.
    return answerBaudrateSwitch(frame);
}

std::optional<Bytes> SimMeter::answerSelection(const Frame& frame) {
    const Bytes& d = frame.data;
    // The plain selection has 8 data bytes: identification (4, low byte first), manufacturer (2),
    // version and medium. The extended one adds the fabrication record 0C 78 and its 4 bytes, 14
    // bytes in all.
    const bool extended = d.size() == 14 && d[8] == kDifFabrication && d[9] == kVifFabrication;
    if (d.size() != 8 && !extended) return std::nullopt;  // not a selection this meter knows
    std::lock_guard lock(mutex_);
    // An all-FF selection, FF FF FF FF FF FF FF FF, matches any identity.
    bool match = nibblesMatch(number(d, 0, 4), current_.identification, 8) &&
                 bytesMatch(number(d, 4, 2), current_.manufacturer, 2) &&
                 bytesMatch(d[6], current_.version, 1) && bytesMatch(d[7], current_.medium, 1);
    if (extended) {
        const uint32_t pattern = number(d, 10, 4);
        // Without a fabrication number only the all-wildcard pattern matches.
        match = match && (config_.fabricationNumber ? nibblesMatch(pattern, *config_.fabricationNumber, 8)
                                                    : pattern == 0xFFFFFFFF);
    }
    // A selection that does not match also deselects, so a selection naming another meter takes
    // this one off 253.
    selected_ = match;
    if (!match) return std::nullopt;
    return Bytes{kAck};
}

std::optional<Bytes> SimMeter::answerDataSend(const Frame& frame) {
    const Bytes& d = frame.data;
    if (d.size() < 2) return std::nullopt;
    // DIF and VIF form the key high byte first, and the exact size fixes the value length: 01 7A
    // 05 sets primary address 5.
    const uint16_t field = static_cast<uint16_t>(d[0] << 8 | d[1]);
    std::lock_guard lock(mutex_);
    // Full identification: 4 bytes of identification, 2 of manufacturer, then version and medium.
    if (field == 0x0779 && d.size() == 10) {
        current_.identification = number(d, 2, 4);
        current_.manufacturer = static_cast<uint16_t>(number(d, 6, 2));
        current_.version = d[8];
        current_.medium = d[9];
    } else if (field == 0x0C79 && d.size() == 6) {
        current_.identification = number(d, 2, 4);
    } else if (field == 0x017A && d.size() == 3) {
        current_.primaryAddress = d[2];  // answered at once, in force from the next frame
    } else if (field == 0x046D && d.size() == 6) {
        // The 4 date bytes are kept as sent and read back through dateTime().
        dateTime_ = Bytes(d.begin() + 2, d.end());
    } else {
        // A known field with the wrong length, or any other field, gets no answer and changes
        // nothing.
        return std::nullopt;
    }
    return Bytes{kAck};
}

std::optional<Bytes> SimMeter::answerBaudrateSwitch(const Frame& frame) {
    if (!frame.data.empty()) return std::nullopt;
    for (const auto& [ci, baudrate] : kBaudrateSwitch) {
        if (ci != frame.ci) continue;
        std::lock_guard lock(mutex_);
        current_.baudrate = baudrate;  // the E5 still goes out at the old rate
        return Bytes{kAck};
    }
    return std::nullopt;
}

Bytes SimMeter::standardRecords() const {
    Bytes records;
    // The fabrication record comes first when configured, then the configured records. Both come
    // from config_, so a data send does not change them.
    if (config_.fabricationNumber) {
        records = {kDifFabrication, kVifFabrication};
        putNumber(records, *config_.fabricationNumber, 4);
    }
    records.insert(records.end(), config_.records.begin(), config_.records.end());
    return records;
}

std::optional<Bytes> SimMeter::respondUserData(const Bytes& records) {
    std::lock_guard lock(mutex_);
    // Fixed header: identification, manufacturer, version, medium, access
    // number, status, signature; multi-byte values least significant byte first.
    Bytes data;
    // The header takes 12 bytes: 4 + 2 + 1 + 1 + 1 + 1 + 2.
    data.reserve(12 + records.size());
    putNumber(data, current_.identification, 4);
    putNumber(data, current_.manufacturer, 2);
    putNumber(data, current_.version, 1);
    putNumber(data, current_.medium, 1);
    // Only the low byte of the access number is sent.
    putNumber(data, accessNumber_, 1);
    putNumber(data, config_.status, 1);
    putNumber(data, config_.signature, 2);
    data.insert(data.end(), records.begin(), records.end());
    // Data above 252 bytes would not fit L, so no answer is built.
    if (data.size() > kMaxUserData) return std::nullopt;
    // The access number rises only when an answer is built, so unanswered or oversized requests
    // leave it unchanged.
    ++accessNumber_;
    // The answer carries the current primary address, so the first RSP_UD after a change by data
    // send shows the new one.
    return encodeLong(kRspUd, current_.primaryAddress, kCiRspUd, data);
}

void SimMeter::onByte(uint8_t byte, int64_t quietMs) {
    // A gap longer than kWakeUpQuietMs before this byte drops any half-read frame and clears
    // awake_. Only a 55 that follows such a gap sets awake_ again.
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
        // With the echo option even a rejected frame's bytes are sent back, before the frame is
        // counted.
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

void SimMeter::record(const Bytes& raw) {
    std::lock_guard lock(mutex_);
    received_.push_back(raw);
}

std::vector<SimMeter::SentAnswer> SimMeter::answerLog() const {
    std::lock_guard lock(mutex_);
    return answerLog_;
}

std::string SimMeter::judgeRun(const std::vector<ovtest::ControlSend>& sends, std::chrono::milliseconds answerTimeout,
                               ovtest::LineRun& run) const {
    const std::chrono::milliseconds byteTimeout = ovtest::kControlByteTimeout;
    // The bytes the control wrote, and where each send began in them.
    Bytes written;
    std::vector<uint64_t> starts;
    for (const ovtest::ControlSend& send : sends) {
        starts.push_back(written.size());
        const Bytes frame = fromHex(send.frameHex);
        written.insert(written.end(), frame.begin(), frame.end());
    }
    // The send that wrote the byte at `at`.
    const auto sendAt = [&](uint64_t at) {
        // Gives the index of the last send that began at or before at: with starts 0, 5 and 14,
        // offset 7 gives send 1.
        return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    };
    // Each piece recorded so far ends within the bytes heard from here on.
    std::lock_guard lock(mutex_);
    // The meter may have heard fewer bytes than the control wrote, but more means the traces and
    // the meter disagree.
    const uint64_t heard = bytesHeard();
    if (heard > written.size())
        return "the meter heard " + std::to_string(heard) + " bytes, the control's traces report " +
               std::to_string(written.size()) + " written";
    // Frames heard and input dropped, in the order the control wrote them.
    struct Piece {
        const Input* input;
        // Dropped: when the answer it waited behind ended.
        std::optional<std::chrono::steady_clock::time_point> answerEnd;
    };
    std::vector<Piece> pieces;
    for (const Input& frame : framesHeard_) pieces.push_back({&frame, std::nullopt});
    for (const DroppedInput& dropped : dropped_) pieces.push_back({&dropped.input, dropped.answerEnd});
    // Sorted by offset, so the pieces are compared and judged in the order the control wrote them.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.input->at < b.input->at; });
    for (const Piece& piece : pieces) {
        const Bytes& bytes = piece.input->bytes;
        const auto from = written.begin() + static_cast<std::ptrdiff_t>(piece.input->at);
        // Each piece must match the control's bytes at the same offset.
        if (!std::equal(bytes.begin(), bytes.end(), from))
            return "the meter heard " + toHex(bytes) + " where the control's traces report " +
                   toHex(Bytes(from, from + static_cast<std::ptrdiff_t>(bytes.size())));
    }
    run.collisions = collisionsWhileListened(answerTimeout, byteTimeout);
    run.machineEvidence = SimPeer::machineEvidence(byteTimeout);
    // Forty bit times in whole milliseconds at the meter's current speed: 16 ms at 2400 baud.
    const std::chrono::milliseconds pause(40000 / current_.baudrate);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Input& piece = *pieces[i].input;
        const size_t first = sendAt(piece.at);
        // A first attempt in a dropped input that came while the meter waited
        // and answered was a new request written into its answer delay; one
        // that came after the answer ended found the meter's thread held.
        const size_t last = sendAt(piece.at + piece.bytes.size() - 1);
        // Only dropped pieces are checked here, one first attempt at a time, and the loop stops at
        // the first control fault found.
        for (size_t s = first; pieces[i].answerEnd && s <= last && run.controlFault.empty(); ++s) {
            if (sends[s].attempt != 1) continue;
            // An arrival before the answer ended blames the control; an arrival after it is only
            // noted as machine evidence, and only if none is noted yet.
            if (piece.arrival < *pieces[i].answerEnd)
                run.controlFault = "the control wrote a new request into the meter's answer delay: " + sends[s].frameHex;
            else if (run.machineEvidence.empty())
                run.machineEvidence = "the meter dropped a request that came after its answer";
        }
        // Timing is judged only for repeats (attempt above 1), never for the first piece, and no
        // longer once machine evidence exists.
        if (i == 0 || sends[first].attempt == 1 || !run.machineEvidence.empty()) continue;
        // The control read until its answer time-out, or the byte time-out after an answer.
        auto readUntil = pieces[i - 1].input->arrival + answerTimeout;
        for (const SentAnswer& answer : answerLog_)
            if (answer.end < piece.arrival) readUntil = std::max(readUntil, answer.end + byteTimeout);
        // With a read limit of 500 ms, a 16 ms pause and a 100 ms byte time-out, a repeat arriving
        // at 700 ms is 84 ms late.
        const auto late = piece.arrival - (readUntil + pause + byteTimeout);
        if (late > std::chrono::steady_clock::duration::zero())
            run.machineEvidence = "a repeat came " +
                                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(late).count()) +
                                  " ms later than the time-outs allow";
    }
    // An empty string means every piece matched; timing findings go into run.
    return {};
}

std::optional<Bytes> SimMeter::hear(const Frame& frame, const Bytes& raw, int lineBaud) {
    // A frame heard here is recorded and its answer counted as in onFrame, but without a
    // framesHeard_ entry, echo, wake-up check, delay or answer-log entry.
    record(raw);
    std::optional<Bytes> answer = respond(frame, lineBaud);
    if (answer) {
        std::lock_guard lock(mutex_);
        ++answers_;
    }
    return answer;
}

std::optional<Bytes> SimMeter::respond(const Frame& frame, int lineBaud) {
    const MeterFaults& faults = config_.faults;
    // A frame at a speed other than the meter's current one goes unanswered.
    if (lineBaud != current().baudrate) return std::nullopt;
    if (frame.a == kBroadcast || (!acceptsAddress(frame.a) && !isSelection(frame))) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        // attempts_ counts every frame that passes the speed and address checks: with
        // answerFromAttempt 3, the first two such frames go unanswered.
        if (++attempts_ < faults.answerFromAttempt) return std::nullopt;
    }
    std::optional<Bytes> answer = answerTo(frame);
    if (!answer) return std::nullopt;
    // Flips the byte before the stop byte, which is a long frame's checksum; a lone E5 is left as
    // it is.
    if (faults.corruptChecksum && answer->size() > 1) (*answer)[answer->size() - 2] ^= 0xFF;
    // A cutAnswerAfter of 5 sends only the first 5 bytes. A negative value, or one not below the
    // answer's length, leaves the answer whole.
    if (faults.cutAnswerAfter >= 0 && static_cast<size_t>(faults.cutAnswerAfter) < answer->size())
        answer->resize(static_cast<size_t>(faults.cutAnswerAfter));
    return answer;
}

void SimMeter::onFrame(const Frame& frame, const Bytes& raw) {
    const MeterFaults& faults = config_.faults;
    record(raw);
    {
        std::lock_guard lock(mutex_);
        // The frame's offset is bytesHeard() less its length, the offset judgeRun compares against
        // the control's written bytes.
        framesHeard_.push_back({bytesHeard() - raw.size(), raw, inputArrival()});
    }
    if (faults.echo) send(raw);
    // With needsWakeUp, frames are recorded but not answered unless a 55 after a quiet gap has set
    // awake_.
    if (faults.needsWakeUp && !awake_) return;
    // A switch acknowledges at the speed the frame came at.
    const int speed = lineSpeed();
    std::optional<Bytes> answer = respond(frame, speed);
    if (!answer) return;
    // When the delay's pause returns false, the answer is not sent.
    if (faults.answerDelayMs > 0 && !pause(faults.answerDelayMs)) return;
    send(*answer, config_.paced ? speed : 0);
    const auto end = std::chrono::steady_clock::now();
    // With ignoresWhileBusy, whatever dropPendingInput returns is logged with the answer's end
    // time. judgeRun compares that time with the dropped input's arrival.
    const auto dropped = faults.ignoresWhileBusy ? dropPendingInput() : std::nullopt;
    std::lock_guard lock(mutex_);
    if (dropped) dropped_.push_back({*dropped, end});
    ++answers_;
    // The answer is tied to its frame by the frame's index in received_, the last entry recorded.
    answerLog_.push_back({received_.size() - 1, end});
}

}  // namespace sim
