/*
 * Implements an in-memory serial line whose whole state sits in a shared ScriptedSerialLine, so
 * the test thread and the product's device act on it under one mutex. A write records the bytes
 * with the settings in force. It then takes the front queued reply, or asks the responder when no
 * reply is queued. Reply pieces wait in a time-ordered map and move into the readable bytes once
 * due. A read delivers the due pieces and takes what is readable, or else sleeps on the platform
 * clock until the next piece or the time-out. ScopedScriptedSerial installs a factory that gives
 * every new device the same line.
 */
#include "tests/common/ScriptedSerialDevice.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/Clock.h"

namespace ovtest {

using platform::LineSettings;
using platform::LineSignal;

// Each byte gives two digits, high nibble first: 0x7B gives "7B".
std::string ScriptedWrite::hex() const {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

// Blanks are dropped before the digits are paired, so "10 7B" and "107B" both give 0x10 0x7B; an
// odd count of digits throws, and a pair with no leading hexadecimal digit makes std::stoul throw.
std::vector<uint8_t> hexBytes(const std::string& hex) {
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    if (digits.size() % 2 != 0) throw std::invalid_argument("odd hexadecimal text: " + hex);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

void ScriptedSerialLine::queueBytes(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    readable_.insert(readable_.end(), bytes.begin(), bytes.end());
}

void ScriptedSerialLine::queueReply(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    // A plain reply is one piece due 0 ms after the write, so it takes the same path as timed
    // replies and is readable as soon as the write schedules it.
    replies_.push_back({{0, bytes}});
}

void ScriptedSerialLine::queueTimedReply(const std::vector<TimedPiece>& pieces) {
    std::lock_guard lock(mutex_);
    replies_.push_back(pieces);
}

// Caller holds mutex_. Pieces leave the multimap in due order, and pieces due at the same time
// keep the order they were added in; the returned time lets a read bound its sleep.
std::optional<ScriptedSerialLine::Due> ScriptedSerialLine::deliverDue() {
    const Due now = platform::steadyNow();
    while (!pieces_.empty() && pieces_.begin()->first <= now) {
        readable_.insert(readable_.end(), pieces_.begin()->second.begin(), pieces_.begin()->second.end());
        pieces_.erase(pieces_.begin());
    }
    if (pieces_.empty()) return std::nullopt;
    return pieces_.begin()->first;
}

void ScriptedSerialLine::setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
    // Only one responder is active, since setting either one clears the other.
    timedResponder_ = nullptr;
}

void ScriptedSerialLine::setTimedResponder(TimedResponder responder) {
    std::lock_guard lock(mutex_);
    responder_ = nullptr;
    timedResponder_ = std::move(responder);
}

void ScriptedSerialLine::clearScript() {
    std::lock_guard lock(mutex_);
    readable_.clear();
    // Writes, counters and responders stay; pieces already scheduled are dropped along with the
    // queued bytes.
    replies_.clear();
    pieces_.clear();
}

std::vector<ScriptedWrite> ScriptedSerialLine::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void ScriptedSerialLine::clearWrites() {
    std::lock_guard lock(mutex_);
    writes_.clear();
}

bool ScriptedSerialLine::waitForWrites(size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // write() notifies written_ after it records each write; the result is false when the time-out
    // passes with fewer writes.
    return written_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return writes_.size() >= count; });
}

size_t ScriptedSerialLine::pendingBytes() const {
    std::lock_guard lock(mutex_);
    return readable_.size();
}

size_t ScriptedSerialLine::pendingReplies() const {
    std::lock_guard lock(mutex_);
    return replies_.size();
}

bool ScriptedSerialLine::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::string ScriptedSerialLine::openedPath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

LineSettings ScriptedSerialLine::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

int ScriptedSerialLine::readTimeout() const {
    std::lock_guard lock(mutex_);
    return readTimeoutMs_;
}

bool ScriptedSerialLine::dtr() const {
    std::lock_guard lock(mutex_);
    return settings_.dtr;
}

bool ScriptedSerialLine::rts() const {
    std::lock_guard lock(mutex_);
    return settings_.rts;
}

ScriptedCounters ScriptedSerialLine::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

void ScriptedSerialLine::setOpenFails(bool fails) {
    std::lock_guard lock(mutex_);
    openFails_ = fails;
}

void ScriptedSerialLine::setSettingsFail(bool fail) {
    std::lock_guard lock(mutex_);
    settingsFail_ = fail;
}

void ScriptedSerialLine::setLineSignalResult(LineSignal result) {
    std::lock_guard lock(mutex_);
    signalResult_ = result;
}

void ScriptedSerialLine::setModemStatus(int bits) {
    std::lock_guard lock(mutex_);
    modemBits_ = bits;
}

void ScriptedSerialLine::setWriteFails(bool fails) {
    std::lock_guard lock(mutex_);
    writeFails_ = fails;
}

ScriptedSerialDevice::ScriptedSerialDevice(std::shared_ptr<ScriptedSerialLine> line) : line_(std::move(line)) {}

ScriptedSerialDevice::~ScriptedSerialDevice() { close(); }

// Reopening first releases whatever this device held. A line that is already open refuses a second
// device. Only a successful open sets holdsLine_, so close() counts one close per open.
bool ScriptedSerialDevice::open(const std::string& path) {
    close();
    std::lock_guard lock(line_->mutex_);
    if (line_->openFails_ || line_->open_) return false;  // exclusive, as a real port
    line_->open_ = true;
    line_->path_ = path;
    ++line_->counters_.opens;
    holdsLine_ = true;
    return true;
}

void ScriptedSerialDevice::close() {
    if (!holdsLine_) return;
    std::lock_guard lock(line_->mutex_);
    line_->open_ = false;
    ++line_->counters_.closes;
    holdsLine_ = false;
}

bool ScriptedSerialDevice::isOpen() const { return holdsLine_; }

std::string ScriptedSerialDevice::path() const { return line_->openedPath(); }

bool ScriptedSerialDevice::getSettings(LineSettings& settings) {
    if (!holdsLine_) return false;
    settings = line_->settings();
    return true;
}

bool ScriptedSerialDevice::setSettings(const LineSettings& settings) {
    std::lock_guard lock(line_->mutex_);
    // Accepts only a positive baud rate, 5 to 8 data bits, parity 0 to 4 and stop bits 0 to 2;
    // anything else, or the failure switch, leaves the line's settings as they were.
    if (!holdsLine_ || line_->settingsFail_ || settings.baudrate <= 0 || settings.dataBits < 5 ||
        settings.dataBits > 8 || settings.parity < 0 || settings.parity > 4 || settings.stopBits < 0 ||
        settings.stopBits > 2)
        return false;
    line_->settings_ = settings;
    ++line_->counters_.settingsChanges;
    return true;
}

bool ScriptedSerialDevice::setReadTimeout(int milliseconds) {
    if (!holdsLine_ || milliseconds < 0) return false;
    std::lock_guard lock(line_->mutex_);
    line_->readTimeoutMs_ = milliseconds;
    return true;
}

// Takes what is readable at once. When nothing is there, it sleeps until the next due piece or the
// time-out, whichever comes first, then delivers and takes once more; so a single read makes at
// most one sleep.
int ScriptedSerialDevice::read(uint8_t* buffer, int count) {
    if (!holdsLine_ || count < 0) return -1;
    const auto take = [&] {
        const int n = std::min(count, static_cast<int>(line_->readable_.size()));
        std::copy_n(line_->readable_.begin(), n, buffer);
        line_->readable_.erase(line_->readable_.begin(), line_->readable_.begin() + n);
        return n;
    };
    std::chrono::milliseconds wait{0};
    {
        std::lock_guard lock(line_->mutex_);
        ++line_->counters_.reads;
        const std::optional<ScriptedSerialLine::Due> next = line_->deliverDue();
        if (const int n = take(); n > 0) return n;
        const std::chrono::milliseconds timeout(line_->readTimeoutMs_);
        // Example: with a 100 ms time-out and the next piece due in 30.2 ms, ceil gives 31 ms, so
        // the sleep ends just after the piece is due.
        wait = next ? std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(*next - platform::steadyNow()))
                    : timeout;
        // Counted silent when no piece is due before the time-out, so the read sleeps the whole
        // time-out.
        if (!next || wait == timeout) ++line_->counters_.silentReads;
    }
    // The sleep runs on the platform clock outside the lock, so the test and the responders can
    // queue bytes in the meantime.
    platform::sleepMs(wait.count());
    std::lock_guard lock(line_->mutex_);
    line_->deliverDue();
    return take();
}

int ScriptedSerialDevice::write(const uint8_t* buffer, int count) {
    if (!holdsLine_ || count < 0) return -1;
    ScriptedWrite record{std::vector<uint8_t>(buffer, buffer + count), {}};
    ScriptedSerialLine::Responder responder;
    ScriptedSerialLine::TimedResponder timedResponder;
    // Every piece of a reply is timed from this moment, taken before any responder runs.
    const auto now = platform::steadyNow();
    const auto schedule = [&](const std::vector<ScriptedSerialLine::TimedPiece>& pieces) {
        for (const ScriptedSerialLine::TimedPiece& piece : pieces)
            line_->pieces_.emplace(now + std::chrono::milliseconds(piece.afterMs), piece.bytes);
        line_->deliverDue();
    };
    {
        std::lock_guard lock(line_->mutex_);
        if (line_->writeFails_) return -1;
        record.settings = line_->settings_;
        ++line_->counters_.writes;
        // A queued reply takes precedence over the responders; the responders are copied so that
        // they can run without the lock.
        if (!line_->replies_.empty()) {
            schedule(line_->replies_.front());
            line_->replies_.pop_front();
        } else {
            responder = line_->responder_;
            timedResponder = line_->timedResponder_;
        }
    }
    // The responders run unlocked: they may queue bytes themselves.
    const std::vector<uint8_t> answer = responder ? responder(record) : std::vector<uint8_t>{};
    const std::vector<ScriptedSerialLine::TimedPiece> pieces =
        timedResponder ? timedResponder(record) : std::vector<ScriptedSerialLine::TimedPiece>{};
    {
        std::lock_guard lock(line_->mutex_);
        // Timed pieces are scheduled and a plain answer is appended only after the responders
        // return, so bytes that a responder queued itself come first; the record is not among
        // writes() while the responders run.
        schedule(pieces);
        line_->readable_.insert(line_->readable_.end(), answer.begin(), answer.end());
        line_->writes_.push_back(std::move(record));
    }
    line_->written_.notify_all();
    return count;
}

int ScriptedSerialDevice::inputWaiting() {
    if (!holdsLine_) return 0;
    std::lock_guard lock(line_->mutex_);
    line_->deliverDue();
    return static_cast<int>(line_->readable_.size());
}

// Pieces already due are delivered first so that they are dropped too; pieces not yet due survive
// the purge.
bool ScriptedSerialDevice::purge() {
    if (!holdsLine_) return false;
    std::lock_guard lock(line_->mutex_);
    line_->deliverDue();
    line_->readable_.clear();
    ++line_->counters_.purges;
    return true;
}

bool ScriptedSerialDevice::clearErrors() {
    if (!holdsLine_) return false;
    std::lock_guard lock(line_->mutex_);
    ++line_->counters_.clearErrors;
    return true;
}

bool ScriptedSerialDevice::clearBreak() {
    if (!holdsLine_) return false;
    std::lock_guard lock(line_->mutex_);
    ++line_->counters_.clearBreaks;
    return true;
}

LineSignal ScriptedSerialDevice::setDtr(bool on) {
    if (!holdsLine_) return LineSignal::Failed;
    std::lock_guard lock(line_->mutex_);
    // Only a Done result changes the signal; any other result is reported with no effect.
    if (line_->signalResult_ == LineSignal::Done) line_->settings_.dtr = on;
    return line_->signalResult_;
}

LineSignal ScriptedSerialDevice::setRts(bool on) {
    if (!holdsLine_) return LineSignal::Failed;
    std::lock_guard lock(line_->mutex_);
    if (line_->signalResult_ == LineSignal::Done) line_->settings_.rts = on;
    return line_->signalResult_;
}

LineSignal ScriptedSerialDevice::modemStatus(int& bits) {
    bits = 0;
    if (!holdsLine_) return LineSignal::Failed;
    std::lock_guard lock(line_->mutex_);
    // The bits stay zero unless the result is Done.
    if (line_->signalResult_ == LineSignal::Done) bits = line_->modemBits_;
    return line_->signalResult_;
}

// The factory's lambda keeps its own shared reference, so every device it makes uses this one
// line.
ScopedScriptedSerial::ScopedScriptedSerial() : line_(std::make_shared<ScriptedSerialLine>()) {
    std::shared_ptr<ScriptedSerialLine> line = line_;
    platform::setSerialDeviceFactory([line] { return std::make_unique<ScriptedSerialDevice>(line); });
}

// Clears the installed factory when the scope ends.
ScopedScriptedSerial::~ScopedScriptedSerial() { platform::setSerialDeviceFactory(nullptr); }

}  // namespace ovtest
