/*
 * Simulates an AT modem as a peer on a simulated line, with all its state guarded by mutex_. Bytes
 * reach onByte on the peer thread. It first fires any timed events already due, then routes the
 * byte by mode. Command bytes build a line that runs on carriage return. Data bytes feed escape
 * detection and a frame reader, and each complete frame is answered by the product or the meter.
 * Dial results, escape confirmation, rings and answering are four optional deadlines: nextMove
 * reports the earliest and move fires those due. Every response goes out through result and
 * transmit, in words or digits.
 */
#include "tests/sim/SimModem.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/Clock.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimProductMeter.h"

namespace sim {

namespace {

// Digit forms of the results, sent in place of the words when verbal_ is off; BUSY, for instance,
// goes out as "7\r".
enum ResultCode { kOk = 0, kConnect = 1, kRing = 2, kNoCarrier = 3, kError = 4, kBusy = 7 };

// The CI field of a selection's long frame, and what noise does to each byte.
constexpr uint8_t kApplicationReset = 0x50;
constexpr uint8_t kNoise = 0x5A;

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Case-insensitive, so "at" and "At" start a command too; text shorter than two characters never
// does.
bool startsWithAt(const std::string& text) { return text.size() >= 2 && upper(text.substr(0, 2)) == "AT"; }

std::chrono::milliseconds ms(int value) { return std::chrono::milliseconds(value); }

}  // namespace

// echo_ and verbal_ start from the configuration and return to it on ATZ or AT&F.
SimModem::SimModem(ovtest::SimulatedLine& line, ModemConfig config, SimMeter* meter)
    : line_(line), config_(config), meter_(meter), echo_(config.echo), verbal_(config.verbal) {}

// The peer thread is joined first, so no onByte runs against the line once the modem is detached.
SimModem::~SimModem() {
    stop();
    line_.detachPeer(this);
}

// The line learns of the peer before the thread begins reading its peer descriptor.
void SimModem::start() {
    line_.attachPeer(this);
    SimPeer::start(line_.peerFd());
}

// Ignored unless the modem is idle in command mode with no ring or answer pending; the first ring
// is due at once and fires on the next move, with rings_ restarting from zero.
void SimModem::call() {
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::Command || ringAt_ || answerAt_) return;
    rings_ = 0;
    ringAt_ = platform::steadyNow();
}

void SimModem::dropCall() {
    std::lock_guard lock(mutex_);
    // Taken before hangUp, which always leaves command mode; NO CARRIER is reported only for a
    // call that was up, so dropping an idle line is silent.
    const bool up = mode_ == Mode::Data || mode_ == Mode::OnlineCommand;
    hangUp();
    if (up) result(kNoCarrier, "NO CARRIER");
}

void SimModem::setProduct(SimProductMeter* product) {
    std::lock_guard lock(mutex_);
    product_ = product;
}

// The count is compared with callFrames_, which connect zeroes, so k counts from the first frame
// of each call.
void SimModem::dropCallAfterFrame(int k) {
    std::lock_guard lock(mutex_);
    dropAfterFrame_ = k;
}

void SimModem::dropCallAfterSelect(int k) {
    std::lock_guard lock(mutex_);
    dropAfterSelect_ = k;
}

void SimModem::garbleAnswersFrom(int k) {
    std::lock_guard lock(mutex_);
    garbleFrom_ = k;
}

void SimModem::ignoreEscapes(bool on) {
    std::lock_guard lock(mutex_);
    ignoreEscapes_ = on;
}

std::vector<std::string> SimModem::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<std::string> SimModem::dialled() const {
    std::lock_guard lock(mutex_);
    return dialled_;
}

int SimModem::escapes() const {
    std::lock_guard lock(mutex_);
    return escapes_;
}

bool SimModem::online() const {
    std::lock_guard lock(mutex_);
    return mode_ == Mode::Data || mode_ == Mode::OnlineCommand;
}

std::vector<Bytes> SimModem::dataReceived() const {
    std::lock_guard lock(mutex_);
    return data_;
}

void SimModem::onByte(uint8_t byte, int64_t quietMs) {
    std::lock_guard lock(mutex_);
    // What fell due before the byte came happened first.
    moveDue();
    switch (mode_) {
    case Mode::Command:
    case Mode::OnlineCommand:
        commandByte(byte);
        break;
    case Mode::Dialling:
        // Any character aborts a dial.
        dialAt_.reset();
        mode_ = Mode::Command;
        result(kNoCarrier, "NO CARRIER");
        break;
    case Mode::Data:
        dataByte(byte, quietMs);
        break;
    }
    // The line is told the byte is handled only after any answer it caused has been sent.
    line_.peerConsumed(1);
}

// Earliest of the four pending deadlines, or none when nothing is scheduled.
std::optional<SimModem::TimePoint> SimModem::nextMove() {
    std::lock_guard lock(mutex_);
    std::optional<TimePoint> next;
    for (const std::optional<TimePoint>& at : {dialAt_, escapeAt_, ringAt_, answerAt_})
        if (at && (!next || *at < *next)) next = at;
    return next;
}

void SimModem::move() {
    std::lock_guard lock(mutex_);
    moveDue();
}

// Fires due deadlines one per pass, earliest first, until none is due. Each is cleared before it
// is handled so that a handler may set it again, as a ring does. Follow-up deadlines count from
// the scheduled time rather than from now, so a late wake does not stretch the ring period.
void SimModem::moveDue() {
    const TimePoint now = platform::steadyNow();
    for (;;) {
        std::optional<TimePoint>* due = nullptr;
        for (std::optional<TimePoint>* at : {&dialAt_, &escapeAt_, &ringAt_, &answerAt_})
            if (*at && **at <= now && (due == nullptr || **at < **due)) due = at;
        if (due == nullptr) return;
        const TimePoint when = **due;
        due->reset();
        // Silence never sets dialAt_, so only the three other outcomes arrive here.
        if (due == &dialAt_) {
            if (config_.dialOutcome == DialOutcome::Connect) {
                connect();
            } else {
                mode_ = Mode::Command;
                if (config_.dialOutcome == DialOutcome::Busy)
                    result(kBusy, "BUSY");
                else
                    result(kNoCarrier, "NO CARRIER");
            }
        } else if (due == &escapeAt_) {
            // Reached only if no byte followed the third '+' for the guard time, since every data
            // byte clears escapeAt_.
            plusCount_ = 0;
            mode_ = Mode::OnlineCommand;
            ++escapes_;
            result(kOk, "OK");
        } else if (due == &ringAt_) {
            // With S0=2 and DTR up, the first ring schedules the second a ring period later, and
            // the second schedules the answer answerDelayMs later. If DTR is down at that ring,
            // ringing goes on and each later ring checks again. With S0 left at 0 the modem rings
            // maxRings times, then drops the ring signal and schedules nothing more.
            ++rings_;
            line_.setRing(true);
            result(kRing, "RING");
            if (autoAnswerRings_ > 0 && rings_ >= autoAnswerRings_ && line_.dtr())
                answerAt_ = when + ms(config_.answerDelayMs);
            else if (rings_ < config_.maxRings)
                ringAt_ = when + ms(config_.ringPeriodMs);
            else
                line_.setRing(false);
        } else {
            // Answer deadline: the ring signal falls as the call connects.
            line_.setRing(false);
            connect();
        }
    }
}

// Each byte is echoed as it comes, carriage return included; line feeds are dropped and never
// stored.
void SimModem::commandByte(uint8_t byte) {
    if (echo_) transmit(Bytes{byte});
    if (byte == '\r') {
        const std::string line = lineBuffer_;
        lineBuffer_.clear();
        execute(line);
        return;
    }
    if (byte == '\n') return;
    lineBuffer_ += static_cast<char>(byte);
    // Whatever came before "AT" is no command.
    const size_t size = lineBuffer_.size();
    // Example: after "x", "+", "a", "t" the buffer "x+at" ends in "at" and is cut to "at". A
    // buffer of junk with no "AT" keeps growing until the carriage return, and execute then
    // ignores it.
    if (!startsWithAt(lineBuffer_) && size >= 2 && startsWithAt(lineBuffer_.substr(size - 2)))
        lineBuffer_ = lineBuffer_.substr(size - 2);
}

void SimModem::dataByte(uint8_t byte, int64_t quietMs) {
    // A '+' after at least guardTimeMs of quiet starts the count at 1, and each further '+'
    // arriving sooner raises it, up to 3. Any other byte or a fourth '+' resets it to 0, and a
    // slow '+' starts again at 1. Example with the default 1000 ms: 1.2 s of quiet and then "+++"
    // in quick succession makes 3.
    const bool plus = byte == '+';
    const bool quietBefore = quietMs >= config_.guardTimeMs;
    if (plus && plusCount_ > 0 && plusCount_ < 3 && !quietBefore)
        ++plusCount_;
    else if (plus && quietBefore)
        plusCount_ = 1;
    else
        plusCount_ = 0;
    // Any byte cancels a pending escape, which is what requires silence after the "+++"; with
    // ignoreEscapes_ set the count still runs but no timer is set.
    escapeAt_.reset();
    if (plusCount_ == 3 && !ignoreEscapes_) escapeAt_ = platform::steadyNow() + ms(config_.guardTimeMs);

    if (frames_.feed(byte) != FrameReader::Event::Frame) return;
    data_.push_back(frames_.raw());
    // The frame took its wire time to come.
    if (config_.pacedBaud > 0) pause(wireTime(frames_.raw().size(), config_.pacedBaud));
    std::optional<Bytes> answer;
    // The product takes precedence over the meter; with neither, the frame goes unanswered but
    // still counts toward the drop and noise triggers.
    if (product_ != nullptr) answer = product_->answerFrame(frames_.frame());
    else if (meter_ != nullptr) answer = meter_->answerTo(frames_.frame());
    ++callFrames_;
    // A selection is a long frame whose CI is kApplicationReset.
    const bool select = frames_.frame().kind == Frame::Kind::Long && frames_.frame().ci == kApplicationReset;
    if (select) ++callSelects_;
    // Example: with garbleFrom_ = 3 the answers to frames 1 and 2 go out intact and every later
    // one is XORed with kNoise, until hangUp clears it.
    if (answer && garbleFrom_ > 0 && callFrames_ >= garbleFrom_)
        for (uint8_t& byte : *answer) byte = static_cast<uint8_t>(byte ^ kNoise);
    if (answer) transmit(*answer);
    // The answer goes out before the hang-up. Each trigger fires once and is zeroed here, so the
    // following call is not dropped again. The selection trigger fires only on a frame that is
    // itself a selection.
    const bool dropFrame = dropAfterFrame_ > 0 && callFrames_ == dropAfterFrame_;
    const bool dropSelect = select && dropAfterSelect_ > 0 && callSelects_ == dropAfterSelect_;
    if (dropFrame) dropAfterFrame_ = 0;
    if (dropSelect) dropAfterSelect_ = 0;
    if (dropFrame || dropSelect) {
        hangUp();
        result(kNoCarrier, "NO CARRIER");
    }
}

// Lines not starting with AT are dropped without a result. OK is sent only when no dial was
// started, since a dial's result comes later from moveDue. On ERROR, any commands before the bad
// one in the same line have already taken effect.
void SimModem::execute(const std::string& line) {
    if (!startsWithAt(line)) return;
    commands_.push_back(line);
    const size_t before = dialled_.size();
    if (!runCommands(line.substr(2)))
        result(kError, "ERROR");
    else if (dialled_.size() == before)
        result(kOk, "OK");
}

bool SimModem::runCommands(const std::string& commands) {
    size_t i = 0;
    // Reads the decimal digits at i; no digits give 0, so "ATE" acts as E0.
    auto number = [&commands, &i] {
        int value = 0;
        while (i < commands.size() && std::isdigit(static_cast<unsigned char>(commands[i])))
            value = value * 10 + (commands[i++] - '0');
        return value;
    };
    while (i < commands.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[i++])));
        if (c == ' ') continue;
        // Allowed only from command mode, not while escaped from a call. Everything after D is the
        // number and ends the parse. With Silence no result is scheduled, and the modem waits in
        // Dialling until a byte aborts.
        if (c == 'D') {
            if (mode_ != Mode::Command) return false;
            dialled_.push_back(commands.substr(i));
            mode_ = Mode::Dialling;
            if (config_.dialOutcome != DialOutcome::Silence)
                dialAt_ = platform::steadyNow() + ms(config_.dialDelayMs);
            return true;
        }
        // & takes one of C, D, F, K or W and an optional number; only &F has an effect, restoring
        // the configured settings.
        if (c == '&') {
            if (i >= commands.size() || std::strchr("CDFKW", std::toupper(static_cast<unsigned char>(commands[i]))) == nullptr) return false;
            const bool factory = std::toupper(static_cast<unsigned char>(commands[i++])) == 'F';
            number();
            if (factory) reset();
            continue;
        }
        // S<reg>=<value>; a missing '=' is an error, and only register 0, the rings before
        // auto-answer, is kept.
        if (c == 'S') {
            const int reg = number();
            if (i >= commands.size() || commands[i] != '=') return false;
            ++i;
            const int value = number();
            if (reg == 0) autoAnswerRings_ = value;
            continue;
        }
        // Any other letter must be one of these; L, M and X are accepted and ignored. Example:
        // "ATE0V0S0=2" turns echo off, switches to digits and sets two rings, and OK then goes out
        // as "0\r".
        if (std::strchr("EHLMVXZ", c) == nullptr) return false;
        const int value = number();
        if (c == 'E') echo_ = value != 0;
        if (c == 'V') verbal_ = value != 0;
        if (c == 'H') hangUp();
        if (c == 'Z') reset();
    }
    return true;
}

// Restores settings only; the mode and any call are untouched.
void SimModem::reset() {
    echo_ = config_.echo;
    verbal_ = config_.verbal;
    autoAnswerRings_ = 0;
}

// The per-call counters and the frame reader start fresh, so the triggers count from this call's
// first frame.
void SimModem::connect() {
    mode_ = Mode::Data;
    callFrames_ = 0;
    callSelects_ = 0;
    frames_.reset();
    plusCount_ = 0;
    // The result is on its way before the carrier shows.
    result(kConnect, config_.connectSpeed > 0 ? "CONNECT " + std::to_string(config_.connectSpeed) : "CONNECT");
    line_.setCarrier(true);
}

// Clears any pending ring, answer and escape and returns to command mode. A noise request armed
// while idle survives into the next call, since only a call that was up clears it.
void SimModem::hangUp() {
    // Noise lasts for the call it was asked for.
    if (mode_ == Mode::Data || mode_ == Mode::OnlineCommand) garbleFrom_ = 0;
    line_.setCarrier(false);
    line_.setRing(false);
    ringAt_.reset();
    answerAt_.reset();
    escapeAt_.reset();
    mode_ = Mode::Command;
}

// Words are framed as "\r\nOK\r\n", digits as "0\r".
void SimModem::result(int code, const std::string& words) {
    transmit(verbal_ ? "\r\n" + words + "\r\n" : std::to_string(code) + "\r");
}

void SimModem::transmit(const std::string& text) { transmit(Bytes(text.begin(), text.end())); }

void SimModem::transmit(const Bytes& bytes) {
    // The line is told the byte count before writing. Paced output goes through SimPeer::send at
    // the configured rate. Otherwise the bytes are written directly, resuming after partial writes
    // and EINTR; on any other error the rest is abandoned.
    line_.peerSent(bytes.size());
    if (config_.pacedBaud > 0) {
        send(bytes, config_.pacedBaud);
        return;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(line_.peerFd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace sim
