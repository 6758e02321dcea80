#pragma once
// A simulated peer on the master side of a pseudo-terminal: a thread hands it
// every byte the library writes to the slave side, and it writes its answers
// back. One subclass per kind of peer (meter, later modem, concentrator...).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/SimFrame.h"

namespace sim {

class SimPeer {
public:
    SimPeer();
    // Subclasses call stop() in their own destructor, before their state goes.
    virtual ~SimPeer();
    SimPeer(const SimPeer&) = delete;
    SimPeer& operator=(const SimPeer&) = delete;

    // Serves the master side `masterFd` (not owned) on a thread of its own.
    void start(int masterFd);
    // Ends the thread; harmless when not started.
    void stop();
    bool running() const { return thread_.joinable(); }
    // Bytes heard from the library and written to it since the start.
    uint64_t bytesHeard() const { return heard_; }
    uint64_t bytesSent() const { return sent_; }
    // The witness of the pacing: the bytes written by paced sends, and the
    // time from each such send's call to its last byte written, summed.
    uint64_t pacedBytes() const { return pacedBytes_; }
    std::chrono::nanoseconds pacedTime() const { return std::chrono::nanoseconds(pacedNs_); }
    // The longest time between two writes of a paced send (the line's
    // longest gap within an answer), and the longest one of the peer's waits
    // overran its planned end: the machine held the peer's thread (a virtual
    // machine can, even in the real-time class).
    std::chrono::nanoseconds longestPacedGap() const { return std::chrono::nanoseconds(longestPacedGapNs_); }
    std::chrono::nanoseconds longestLateWake() const { return std::chrono::nanoseconds(longestLateWakeNs_); }
    // The paced sends during which the other side wrote.
    uint64_t collisions() const;
    // Those whose answer's first byte came less than `answerTimeout` after the other
    // side's last write before it, while that side was still listening: on a
    // wire whose times both sides keep, a master does not talk into such an
    // answer. (One that began later came in the master's pause before a
    // repeat, as it can on any wire.)
    // The peer notes input as soon as it wakes to it: `slack` allows for a
    // late wake.
    uint64_t collisionsWhileListened(std::chrono::milliseconds answerTimeout, std::chrono::milliseconds slack) const;
    // What the peer saw of the machine holding a side of the line: an answer
    // paused as long as the other side's `byteTimeout` (a wire never breaks
    // an answer in two) or a wake-up of the peer that late; empty when none.
    std::string machineEvidence(std::chrono::milliseconds byteTimeout) const;
    // What `bytes` take on a line at `baud` bit/s, 11 bits a byte.
    static std::chrono::nanoseconds wireTime(uint64_t bytes, int baud);
    // Runs the calling thread ahead of the machine's other work where the
    // system allows it, as the peers' threads run.
    static void raisePriority();

protected:
    // On the peer thread: one received byte and the time the line was quiet
    // before it (platform clock, so a test's manual clock drives it).
    virtual void onByte(uint8_t byte, int64_t quietMs) = 0;

    // The baud rate the other side set on the line, 0 when unknown.
    int lineSpeed() const;
    // Writes the bytes; at once in one write when pacedBaud is 0, else as a
    // line at pacedBaud carries them from the call on: byte i no sooner than
    // (i + 1) byte times, in small pieces a few milliseconds apart. Ends
    // early when the peer is being stopped.
    void send(const Bytes& bytes, int pacedBaud = 0);
    // When the bytes being handed to onByte became readable (steady clock):
    // the other side wrote them then, also while the peer was busy.
    std::chrono::steady_clock::time_point inputArrival() const { return inputArrival_; }
    // Wait real time; false when the peer is being stopped.
    bool pause(int milliseconds);
    bool pause(std::chrono::nanoseconds duration);
    // A stretch of what the peer heard: where it began (the bytes heard
    // before it), its bytes and when they arrived.
    struct Input {
        uint64_t at;
        Bytes bytes;
        std::chrono::steady_clock::time_point arrival;
    };
    // On the peer thread: discards the bytes read and not yet handed to
    // onByte and those waiting on the line, as a meter does that ignores what
    // arrives while it is busy. They count as heard; the line's quiet time
    // starts again from now. None when there were none; the arrival is that
    // of the first of them.
    std::optional<Input> dropPendingInput();

private:
    void run();
    bool writeAll(const uint8_t* data, size_t count);
    void sendPaced(const Bytes& bytes, int baud);
    // Bytes the other side wrote that the peer has not read yet.
    int inputWaiting() const;
    // Notes when unread input is first seen.
    void notePendingInput();

    int fd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> heard_{0};
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> pacedBytes_{0};
    std::atomic<int64_t> pacedNs_{0};
    std::atomic<int64_t> longestPacedGapNs_{0};
    std::atomic<int64_t> longestLateWakeNs_{0};
    struct Collision {
        std::chrono::steady_clock::time_point answerStart;  // its first byte
        std::chrono::steady_clock::time_point lastInput;  // the other side's last write before it
    };
    mutable std::mutex collisionsMutex_;
    std::vector<Collision> collisions_;
    std::thread thread_;
    std::chrono::steady_clock::time_point lastActivity_;  // peer thread only
    // When unread input was first seen readable; none while none is.
    std::optional<std::chrono::steady_clock::time_point> pendingSince_;  // peer thread only
    std::chrono::steady_clock::time_point inputArrival_;                 // peer thread only
    bool heardAnything_ = false;                            // peer thread only
    // The bytes of the last read, the last unhandled_ of them not yet handed
    // to onByte; peer thread only.
    uint8_t input_[512] = {};
    size_t inputLength_ = 0;
    size_t unhandled_ = 0;
};

}  // namespace sim
