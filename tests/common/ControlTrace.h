#pragma once
// A client of the control's trace monitor (TCP on 127.0.0.1): it reads the
// traces ("text|") as they come and keeps the frames the control wrote on the
// line with the attempt each was. The control reports "0;<attempt>" before
// each attempt and "1;<frame>" as it writes the frame; the "1;<frame>" it
// reports once before its attempts is no write.
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ovtest {

// A frame the control wrote, and which of its attempts at it (1: the first).
struct ControlSend {
    int attempt;
    std::string frameHex;
};

class ControlTrace {
public:
    // Connects to the monitor at `port`; throws std::runtime_error when it can't.
    explicit ControlTrace(int port);
    ~ControlTrace();
    ControlTrace(const ControlTrace&) = delete;
    ControlTrace& operator=(const ControlTrace&) = delete;

    // The sends reported until now, in the order the control wrote them.
    std::vector<ControlSend> sends();

private:
    void run();
    // Takes what has come on the socket; false once it is closed. Under mutex_.
    bool readAvailable();
    void take(const std::string& trace);

    int fd_ = -1;
    std::mutex mutex_;
    std::string text_;             // after the last complete trace
    std::optional<int> attempt_;   // reported, its frame not yet
    std::vector<ControlSend> sends_;
    std::thread reader_;
};

}  // namespace ovtest
