/*
 * Runs a simulated serial device on the master side of a pseudo-terminal, on a thread of its own.
 * run polls the master and a wake pipe and reads input in batches. It hands each byte to onByte
 * with the milliseconds of quiet since the last byte heard or sent. stop sets stopping_ and writes
 * to the wake pipe, which ends both the poll and any pause. Paced sends release bytes only as
 * their wire time passes, record the longest gap and the latest wake, and log a collision when
 * input arrives during an answer.
 */
#include "tests/sim/SimPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/TermiosSerialDevice.h"

namespace sim {

namespace {

using std::chrono::steady_clock;

// Start, 8 data, parity and stop bits.
constexpr int64_t kBitsPerByte = 11;
constexpr int64_t kNsPerSecond = 1'000'000'000;
// A paced send writes what is due at least this far apart: the reader sees
// gaps far below the control's 20 ms between bytes.
constexpr std::chrono::milliseconds kPieceInterval{2};
// The peer's thread stands for a device of its own: it runs ahead of the
// machine's other work where the system allows it, in the real-time class
// (it sleeps between bytes), else at the highest nice. A nice value counts
// only within the process's scheduling group, which a loaded machine's
// other groups share the processors with.
constexpr int kPeerRealTimePriority = 1;
constexpr int kPeerNice = -20;

// Only the peer's thread writes the figure.
void keepLongest(std::atomic<int64_t>& longestNs, steady_clock::duration time) {
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
    if (ns > longestNs) longestNs = ns;
}

}  // namespace

// Both ends are non-blocking, so stop's token write never blocks and its drain ends once the pipe
// is empty; a failed pipe throws.
SimPeer::SimPeer() {
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
}

// Stopping first keeps the thread from polling a closed pipe.
SimPeer::~SimPeer() {
    stop();
    close(wakePipe_[0]);
    close(wakePipe_[1]);
}

// A peer can start again after stop, since the joined thread is no longer joinable and stopping_
// is cleared here.
void SimPeer::start(int masterFd) {
    if (thread_.joinable()) throw std::logic_error("peer already started");
    fd_ = masterFd;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

// The token wakes the thread from poll or pause; the drain afterwards removes it so that a later
// start does not exit at once.
void SimPeer::stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    const char token = 1;
    (void)!write(wakePipe_[1], &token, 1);
    thread_.join();
    char drain[16];
    while (read(wakePipe_[0], drain, sizeof drain) > 0) {
    }
}

// The output speed set on the descriptor, as a baud rate; 0 when its attributes cannot be read.
int SimPeer::lineSpeed() const {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return 0;
    return platform::speedToBaudrate(cfgetospeed(&tio));
}

// Tries real-time FIFO at priority 1, else the highest nice for this thread alone; if both fail
// the thread stays as it was.
void SimPeer::raisePriority() {
    sched_param realTime{};
    realTime.sched_priority = kPeerRealTimePriority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) != 0)
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kPeerNice);
}

void SimPeer::run() {
    raisePriority();
    while (!stopping_) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any event on the wake pipe means stop.
        if (fds[1].revents != 0) return;
        // Noted before reading, so the arrival is when the input was first seen, which may be
        // earlier, during a pause.
        if ((fds[0].revents & POLLIN) != 0) notePendingInput();
        // Without POLLIN, n is -1, so a hang-up event alone goes to the wait below.
        const ssize_t n = (fds[0].revents & POLLIN) != 0 ? read(fd_, input_, sizeof input_) : -1;
        if (n <= 0) {
            // No slave side open (yet or any more): wait for the library to open it.
            if (!pause(5)) return;
            continue;
        }
        // unhandled_ counts down as the bytes are handed on; dropPendingInput()
        // sets it to 0, which ends the loop.
        inputArrival_ = *pendingSince_;
        pendingSince_.reset();
        inputLength_ = static_cast<size_t>(n);
        unhandled_ = inputLength_;
        // unhandled_ drops before onByte runs, so a dropPendingInput called from it sees only the
        // bytes after the current one.
        while (unhandled_ > 0 && !stopping_) {
            const uint8_t byte = input_[inputLength_ - unhandled_];
            --unhandled_;
            const auto now = platform::steadyNow();
            // The first byte ever gets the largest value and counts as coming after any silence.
            // Later gaps count from the last byte heard or sent, since send also sets
            // lastActivity_.
            const int64_t quiet =
                heardAnything_
                    ? std::chrono::duration_cast<std::chrono::milliseconds>(now - lastActivity_).count()
                    : std::numeric_limits<int64_t>::max();
            heardAnything_ = true;
            lastActivity_ = now;
            ++heard_;
            onByte(byte, quiet);
        }
    }
}

// Resumes after partial writes and EINTR; any other error returns false with the rest unsent.
bool SimPeer::writeAll(const uint8_t* data, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd_, data, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Eleven bits per byte, rounded up to the next nanosecond: 10 bytes at 9600 baud take
// 110,000,000,000 / 9600 = 11,458,333.3 ns, so 11,458,334 ns.
std::chrono::nanoseconds SimPeer::wireTime(uint64_t bytes, int baud) {
    const auto bitNs = static_cast<int64_t>(bytes) * kBitsPerByte * kNsPerSecond;
    return std::chrono::nanoseconds((bitNs + baud - 1) / baud);
}

// Either way the end of the send marks activity, so the quiet time of the next input counts from
// it.
void SimPeer::send(const Bytes& bytes, int pacedBaud) {
    if (pacedBaud > 0) {
        sendPaced(bytes, pacedBaud);
    } else {
        sent_ += bytes.size();
        writeAll(bytes.data(), bytes.size());
    }
    heardAnything_ = true;
    lastActivity_ = platform::steadyNow();
}

// Bytes readable on the master now; 0 if the ioctl fails.
int SimPeer::inputWaiting() const {
    int count = 0;
    return ioctl(fd_, FIONREAD, &count) == 0 ? count : 0;
}

// Keeps the first sighting, which later calls do not move until the pending input is read or
// dropped.
void SimPeer::notePendingInput() {
    if (!pendingSince_) pendingSince_ = steady_clock::now();
}

// Blames a timeout on the machine when a paced answer stalled, or the thread woke late, by at
// least byteTimeout; the paced gap is checked first, and the result is empty when neither did.
std::string SimPeer::machineEvidence(std::chrono::milliseconds byteTimeout) const {
    const auto ms = [](std::chrono::nanoseconds time) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
    };
    if (longestPacedGap() >= byteTimeout) return "an answer paused " + ms(longestPacedGap()) + " ms";
    if (longestLateWake() >= byteTimeout) return "the peer woke " + ms(longestLateWake()) + " ms late";
    return {};
}

uint64_t SimPeer::collisions() const {
    std::lock_guard lock(collisionsMutex_);
    return collisions_.size();
}

// Counts collisions whose answer began sooner than answerTimeout minus slack after the last input.
// With 500 ms and 50 ms of slack, an answer 300 ms after input counts and one 480 ms after does
// not.
uint64_t SimPeer::collisionsWhileListened(std::chrono::milliseconds answerTimeout,
                                          std::chrono::milliseconds slack) const {
    std::lock_guard lock(collisionsMutex_);
    return static_cast<uint64_t>(std::count_if(collisions_.begin(), collisions_.end(), [&](const Collision& c) {
        return c.answerStart - c.lastInput < answerTimeout - slack;
    }));
}

void SimPeer::sendPaced(const Bytes& bytes, int baud) {
    // Baseline for spotting input that arrives while this send is under way.
    const int waitingBefore = inputWaiting();
    const auto start = steady_clock::now();
    // The later of the last batch read and any input seen since.
    const auto lastInput = std::max(inputArrival_, pendingSince_.value_or(inputArrival_));
    const auto end = start + wireTime(bytes.size(), baud);
    size_t written = 0;
    steady_clock::time_point firstWrite;
    steady_clock::time_point lastWrite;
    while (written < bytes.size()) {
        const auto now = steady_clock::now();
        const auto elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
        // The bytes whose last bit has passed on the wire.
        const auto due = std::min(bytes.size(), static_cast<size_t>(elapsedNs * baud / (kBitsPerByte * kNsPerSecond)));
        if (inputWaiting() > waitingBefore) notePendingInput();
        if (due > written) {
            // The gap between writes is kept for machineEvidence.
            if (written > 0) keepLongest(longestPacedGapNs_, now - lastWrite);
            else firstWrite = now;
            lastWrite = now;
            if (!writeAll(bytes.data() + written, due - written)) break;
            sent_ += due - written;
            written = due;
            continue;
        }
        const auto next = start + wireTime(written + 1, baud);
        // Sleeps until the next byte is due, but no less than kPieceInterval and never past the
        // send's end; at 9600 baud a byte takes about 1.15 ms, so pieces hold one or two bytes.
        const auto wake = std::min(std::max(next, now + kPieceInterval), end);
        if (!pause(wake - now)) break;
    }
    // Input that grew during the send is logged as a collision along with the first write time.
    if (inputWaiting() > waitingBefore) {
        std::lock_guard lock(collisionsMutex_);
        collisions_.push_back({firstWrite, lastInput});
    }
    // Running totals of paced bytes and the time they took.
    pacedBytes_ += written;
    pacedNs_ += std::chrono::duration_cast<std::chrono::nanoseconds>(steady_clock::now() - start).count();
}

// Discards input not yet handed to onByte: the rest of the current batch plus everything readable
// now. The result starts at heard_, the count of bytes handed on so far. Its arrival is that
// batch's, else the pending sighting, else now. Returns none when nothing was waiting, and heard_
// advances past the dropped bytes.
std::optional<SimPeer::Input> SimPeer::dropPendingInput() {
    Input dropped{heard_, Bytes(input_ + inputLength_ - unhandled_, input_ + inputLength_), {}};
    const std::optional<steady_clock::time_point> arrival =
        unhandled_ > 0 ? std::optional(inputArrival_) : pendingSince_;
    // Zero ends run's handing-on loop after the current byte.
    unhandled_ = 0;
    pendingSince_.reset();
    uint8_t scrap[512];
    pollfd fd{fd_, POLLIN, 0};
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) {
        const ssize_t n = read(fd_, scrap, sizeof scrap);
        if (n <= 0) break;
        dropped.bytes.insert(dropped.bytes.end(), scrap, scrap + n);
    }
    if (dropped.bytes.empty()) return std::nullopt;
    heard_ += dropped.bytes.size();
    heardAnything_ = true;
    lastActivity_ = platform::steadyNow();
    dropped.arrival = arrival.value_or(steady_clock::now());
    return dropped;
}

bool SimPeer::pause(int milliseconds) { return pause(std::chrono::milliseconds(milliseconds)); }

// Returns true once the full duration has passed, false when woken by stop's token or stopping_.
// Any lateness past the deadline is kept as the longest late wake.
bool SimPeer::pause(std::chrono::nanoseconds duration) {
    // The line too, until input is seen: it arrived then.
    pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
    // The line is watched only while no input has been noted yet.
    bool watchLine = !pendingSince_;
    const auto end = steady_clock::now() + duration;
    while (!stopping_) {
        const auto now = steady_clock::now();
        const auto left = end - now;
        if (left <= steady_clock::duration::zero()) {
            keepLongest(longestLateWakeNs_, now - end);
            return true;
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{seconds.count(),
                               std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count()};
        if (ppoll(fds, watchLine ? 2 : 1, &timeout, nullptr) > 0) {
            if (fds[0].revents != 0) return false;
            if ((fds[1].revents & POLLIN) != 0) notePendingInput();
            // Seen, or no slave side to see it from.
            watchLine = watchLine && fds[1].revents == 0;
        }
    }
    return false;
}

}  // namespace sim
