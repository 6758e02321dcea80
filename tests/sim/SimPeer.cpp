#include "tests/sim/SimPeer.h"

#include <fcntl.h>
#include <poll.h>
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

// Start, 8 data, parity and stop bits.
constexpr int64_t kBitsPerByte = 11;
// A meter begins its answer within 330 bit times; a longer hold would outlast
// the reader's wait for the first byte.
constexpr int64_t kLongestHoldBits = 330;
// The peer's thread stands for a device of its own: it runs ahead of the
// machine's other work where the system allows it.
constexpr int kPeerNice = -20;

}  // namespace

SimPeer::SimPeer() {
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
}

SimPeer::~SimPeer() {
    stop();
    close(wakePipe_[0]);
    close(wakePipe_[1]);
}

void SimPeer::start(int masterFd) {
    if (thread_.joinable()) throw std::logic_error("peer already started");
    fd_ = masterFd;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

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

int SimPeer::lineSpeed() const {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return 0;
    return platform::speedToBaudrate(cfgetospeed(&tio));
}

void SimPeer::run() {
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kPeerNice);
    uint8_t buffer[512];
    while (!stopping_) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        const ssize_t n = (fds[0].revents & POLLIN) != 0 ? read(fd_, buffer, sizeof buffer) : -1;
        if (n <= 0) {
            // No slave side open (yet or any more): wait for the library to open it.
            if (!pause(5)) return;
            continue;
        }
        // unhandled_ counts down as the bytes are handed on; dropPendingInput()
        // sets it to 0, which ends the loop.
        unhandled_ = static_cast<size_t>(n);
        while (unhandled_ > 0 && !stopping_) {
            const uint8_t byte = buffer[static_cast<size_t>(n) - unhandled_];
            --unhandled_;
            const auto now = platform::steadyNow();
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

void SimPeer::send(const Bytes& bytes, int pacedBaud) {
    // Paced, the frame is held for its wire time, at most for the longest a
    // meter takes to begin an answer, and then written whole: the reader sees
    // no gap within it, however late this thread runs.
    if (pacedBaud > 0) {
        const int64_t bits = std::min<int64_t>(kBitsPerByte * static_cast<int64_t>(bytes.size()), kLongestHoldBits);
        if (!pause(static_cast<int>(bits * 1000 / pacedBaud))) return;
    }
    sent_ += bytes.size();
    writeAll(bytes.data(), bytes.size());
    heardAnything_ = true;
    lastActivity_ = platform::steadyNow();
}

void SimPeer::dropPendingInput() {
    uint64_t dropped = unhandled_;
    unhandled_ = 0;
    uint8_t scrap[512];
    pollfd fd{fd_, POLLIN, 0};
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) {
        const ssize_t n = read(fd_, scrap, sizeof scrap);
        if (n <= 0) break;
        dropped += static_cast<uint64_t>(n);
    }
    if (dropped == 0) return;
    heard_ += dropped;
    heardAnything_ = true;
    lastActivity_ = platform::steadyNow();
}

bool SimPeer::inputPending() const {
    if (unhandled_ > 0) return true;
    pollfd fd{fd_, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

bool SimPeer::pause(int milliseconds) {
    pollfd fd{wakePipe_[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stopping_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        if (poll(&fd, 1, static_cast<int>(left.count())) > 0) return false;
    }
    return false;
}

}  // namespace sim
