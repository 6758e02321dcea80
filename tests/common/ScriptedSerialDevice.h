#pragma once
// An in-memory serial line for tests. The test keeps a ScriptedSerialLine,
// queues the bytes the far end answers and inspects what the product wrote;
// the product reaches it through createSerialDevice() once installed.
//
// A read with nothing to deliver returns 0 after platform::sleepMs(read
// time-out): with a ManualClock installed silence costs no real time. Timed
// replies come in pieces, each readable a given time after the write that
// took the reply; a read waits (platform clock) for the first piece due
// within its time-out.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/SerialDevice.h"

namespace ovtest {

// One write of the product, with the line settings in force at the time.
struct ScriptedWrite {
    std::vector<uint8_t> bytes;
    platform::LineSettings settings;
    std::string hex() const;  // upper-case digits, no blanks
};

// Bytes of a hexadecimal text ("10 7B FE 79 16" or "107BFE7916").
std::vector<uint8_t> hexBytes(const std::string& hex);

struct ScriptedCounters {
    int opens = 0;
    int closes = 0;
    int reads = 0;          // read() calls
    int silentReads = 0;    // reads that returned 0
    int writes = 0;
    int purges = 0;
    int clearErrors = 0;
    int clearBreaks = 0;
    int settingsChanges = 0;
};

class ScriptedSerialLine {
public:
    // Readable at once (a purge drops them, as on a real line).
    void queueBytes(const std::vector<uint8_t>& bytes);
    void queueHex(const std::string& hex) { queueBytes(hexBytes(hex)); }
    // Readable after the next write without a reply of its own: successive
    // calls answer successive writes; an empty reply answers nothing.
    void queueReply(const std::vector<uint8_t>& bytes);
    void queueReplyHex(const std::string& hex) { queueReply(hexBytes(hex)); }
    // A reply in pieces: `afterMs` after the write, its bytes become readable.
    struct TimedPiece {
        int afterMs;
        std::vector<uint8_t> bytes;
    };
    void queueTimedReply(const std::vector<TimedPiece>& pieces);
    // Answers writes for which no reply is queued; may return nothing.
    using Responder = std::function<std::vector<uint8_t>(const ScriptedWrite&)>;
    void setResponder(Responder responder);
    // As the responder, with the reply in timed pieces; each replaces the other.
    using TimedResponder = std::function<std::vector<TimedPiece>(const ScriptedWrite&)>;
    void setTimedResponder(TimedResponder responder);
    // Drops queued bytes and replies.
    void clearScript();

    std::vector<ScriptedWrite> writes() const;
    void clearWrites();
    // Waits (real time) until at least `count` writes happened.
    bool waitForWrites(size_t count, int timeoutMs) const;
    size_t pendingBytes() const;  // readable bytes not read yet
    size_t pendingReplies() const;

    // Line state as the product set it.
    bool isOpen() const;
    std::string openedPath() const;
    platform::LineSettings settings() const;
    int readTimeout() const;
    bool dtr() const;
    bool rts() const;
    ScriptedCounters counters() const;

    // Behaviour controls.
    void setOpenFails(bool fails);
    void setSettingsFail(bool fail);
    // What setDtr/setRts/modemStatus report (Done by default; NotAvailable as a pty).
    void setLineSignalResult(platform::LineSignal result);
    void setModemStatus(int bits);  // kModem* bits
    void setWriteFails(bool fails);

private:
    friend class ScriptedSerialDevice;

    mutable std::mutex mutex_;
    mutable std::condition_variable written_;
    using Due = std::chrono::steady_clock::time_point;
    // Moves the pieces due by now into readable_; the time the next one is due.
    std::optional<Due> deliverDue();

    std::deque<uint8_t> readable_;
    std::deque<std::vector<TimedPiece>> replies_;
    std::multimap<Due, std::vector<uint8_t>> pieces_;  // on the way
    Responder responder_;
    TimedResponder timedResponder_;
    std::vector<ScriptedWrite> writes_;
    bool open_ = false;
    std::string path_;
    platform::LineSettings settings_;
    int readTimeoutMs_ = 0;
    ScriptedCounters counters_;
    bool openFails_ = false;
    bool settingsFail_ = false;
    bool writeFails_ = false;
    platform::LineSignal signalResult_ = platform::LineSignal::Done;
    int modemBits_ = 0;
};

// The device the product gets; all of its state lives in the shared line.
class ScriptedSerialDevice : public platform::SerialDevice {
public:
    explicit ScriptedSerialDevice(std::shared_ptr<ScriptedSerialLine> line);
    ~ScriptedSerialDevice() override;

    bool open(const std::string& path) override;
    void close() override;
    bool isOpen() const override;
    std::string path() const override;

    bool getSettings(platform::LineSettings& settings) override;
    bool setSettings(const platform::LineSettings& settings) override;
    bool setReadTimeout(int milliseconds) override;

    int read(uint8_t* buffer, int count) override;
    int write(const uint8_t* buffer, int count) override;
    bool purge() override;
    int inputWaiting() override;
    bool clearErrors() override;
    bool clearBreak() override;

    platform::LineSignal setDtr(bool on) override;
    platform::LineSignal setRts(bool on) override;
    platform::LineSignal modemStatus(int& bits) override;

private:
    std::shared_ptr<ScriptedSerialLine> line_;
    std::atomic<bool> holdsLine_{false};  // this device opened the line
};

// Installs a factory of devices on one scripted line for a scope; the
// termios factory comes back at the end.
class ScopedScriptedSerial {
public:
    ScopedScriptedSerial();
    ~ScopedScriptedSerial();
    ScopedScriptedSerial(const ScopedScriptedSerial&) = delete;
    ScopedScriptedSerial& operator=(const ScopedScriptedSerial&) = delete;

    ScriptedSerialLine& line() { return *line_; }
    std::shared_ptr<ScriptedSerialLine> sharedLine() const { return line_; }

private:
    std::shared_ptr<ScriptedSerialLine> line_;
};

}  // namespace ovtest
