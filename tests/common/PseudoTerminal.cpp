/*
 * Creates a pseudo-terminal pair whose two ends are both in raw mode, so the product can use the
 * slave path while the test writes to and reads from the master. Reads wait only through poll with
 * a time-out, and the line speed is read back from the pair's termios.
 */
#include "tests/common/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "platform/TermiosSerialDevice.h"

namespace ovtest {

namespace {

// With VMIN and VTIME at zero, read returns at once with whatever is there, so any waiting is left
// to poll; CLOCAL ignores the modem control lines and CREAD enables the receiver.
void makeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) throw std::runtime_error("tcgetattr on pseudo-terminal failed");
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) throw std::runtime_error("tcsetattr on pseudo-terminal failed");
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::array<char, 128> name{};
    // Any step that fails closes a master already opened before throwing, so a half-made pair
    // leaks no descriptor.
    if (masterFd_ < 0 || ::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0 ||
        ::ptsname_r(masterFd_, name.data(), name.size()) != 0) {
        if (masterFd_ >= 0) ::close(masterFd_);
        throw std::runtime_error("cannot create a pseudo-terminal");
    }
    slavePath_ = name.data();
    slaveFd_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd_ < 0) {
        ::close(masterFd_);
        throw std::runtime_error("cannot open the pseudo-terminal's slave");
    }
    makeRaw(slaveFd_);
    makeRaw(masterFd_);
}

PseudoTerminal::~PseudoTerminal() {
    ::close(slaveFd_);
    ::close(masterFd_);
}

void PseudoTerminal::writeMaster(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A short write carries on from where it stopped, and EINTR retries the same rest.
        const ssize_t n = ::write(masterFd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("write to pseudo-terminal master failed");
        }
        done += static_cast<size_t>(n);
    }
}

std::vector<uint8_t> PseudoTerminal::readMaster(int timeoutMs) {
    std::vector<uint8_t> bytes;
    pollfd p{masterFd_, POLLIN, 0};
    // A time-out, a poll error or a wake-up without POLLIN gives an empty result; a single read
    // then takes at most 4096 bytes.
    if (::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return bytes;
    std::array<uint8_t, 4096> buffer{};
    const ssize_t n = ::read(masterFd_, buffer.data(), buffer.size());
    if (n > 0) bytes.assign(buffer.begin(), buffer.begin() + n);
    return bytes;
}

std::vector<uint8_t> PseudoTerminal::readMasterExactly(size_t count, int timeoutMs) {
    std::vector<uint8_t> bytes;
    while (bytes.size() < count) {
        // Each round waits afresh, so the total can run past timeoutMs while bytes keep coming,
        // and the result may hold more than count bytes.
        const std::vector<uint8_t> more = readMaster(timeoutMs);
        if (more.empty()) break;
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    return bytes;
}

int PseudoTerminal::masterBaudrate() const {
    termios tio{};
    // 0 tells that the settings could not be read.
    if (::tcgetattr(masterFd_, &tio) != 0) return 0;
    return platform::speedToBaudrate(::cfgetospeed(&tio));
}

}  // namespace ovtest
