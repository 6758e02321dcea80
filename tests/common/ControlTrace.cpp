/*
 * Connects to a trace monitor on a loopback port and starts a reader thread that drains the socket
 * into a text buffer. Traces in the buffer are split at '|'. A "0;" trace records an attempt
 * number, and the next "1;" trace pairs with it as a ControlSend. sends() drains whatever is
 * pending and copies the list under the same mutex the reader holds. The destructor shuts the
 * socket down so the reader sees it closed and ends.
 */
#include "tests/common/ControlTrace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace ovtest {

ControlTrace::ControlTrace(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd_ >= 0) close(fd_);
        throw std::runtime_error("no trace monitor at port " + std::to_string(port));
    }
    reader_ = std::thread([this] { run(); });
}

ControlTrace::~ControlTrace() {
    // Wakes the reader: the socket reads as closed.
    shutdown(fd_, SHUT_RDWR);
    reader_.join();
    close(fd_);
}

std::vector<ControlSend> ControlTrace::sends() {
    std::lock_guard lock(mutex_);
    readAvailable();
    return sends_;
}

// The monitor drops a trace its client's buffer can't take: the reader keeps
// the buffer empty.
void ControlTrace::run() {
    for (;;) {
        pollfd fd{fd_, POLLIN, 0};
        // Any poll error other than EINTR ends the reader.
        if (poll(&fd, 1, -1) < 0 && errno != EINTR) return;
        std::lock_guard lock(mutex_);
        if (!readAvailable()) return;
    }
}

bool ControlTrace::readAvailable() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        // True when nothing is waiting, so reading goes on. False on a closed socket or a real
        // error, which ends the reader.
        if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        text_.append(buffer, static_cast<size_t>(n));
        // For "0;3|1;AB|0;" it takes "0;3" and "1;AB" and keeps "0;" until the rest arrives.
        for (size_t end; (end = text_.find('|')) != std::string::npos; text_.erase(0, end + 1))
            take(text_.substr(0, end));
    }
}

void ControlTrace::take(const std::string& trace) {
    if (trace.starts_with("0;")) {
        attempt_ = std::stoi(trace.substr(2));
    } else if (trace.starts_with("1;") && attempt_) {
        sends_.push_back({*attempt_, trace.substr(2)});
        attempt_.reset();
    }
}

}  // namespace ovtest
