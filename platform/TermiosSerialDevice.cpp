/*
 * Drives a serial line through POSIX termios and ioctl calls behind the SerialDevice interface.
 * open() locks the device, puts it in raw mode and stores the descriptor in fd_, which every other
 * method checks first and close() resets to -1. setSettings() and getSettings() translate
 * LineSettings fields to and from termios flags, using kSpeeds for baud rates and setModemLine for
 * DTR and RTS. read() waits in poll() for at most readTimeoutMs_, set by setReadTimeout, while
 * write() returns only once the driver has sent everything. Calls the device cannot perform, such
 * as modem lines on a pseudo-terminal, come back as LineSignal::NotAvailable or as success rather
 * than failure.
 */
#include "platform/TermiosSerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

struct SpeedCode {
    int baudrate;
    speed_t speed;
};

// Both lookups scan this table linearly and stop at the first match, so a rate missing from it,
// such as 14400, cannot be set, and a speed code missing from it reads back as 0.
constexpr SpeedCode kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// The kernel's "no such ioctl" code, which some drivers let through.
constexpr int kNoIoctlCommand = 515;

// A call that the device does not support (a pseudo-terminal has no modem lines).
// A pseudo-terminal forces 8 bits without parity; the C library then reports a
// call that changed nothing else as failed. The settings stand when all but
// parity and size match.
bool onlyParityDropped(int fd, const termios& wanted) {
    termios now{};
    // Reads the errno left by the failed tcsetattr, so it must be called directly after that call;
    // any error other than EINVAL, or a failed re-read, keeps the failure.
    if (errno != EINVAL || ::tcgetattr(fd, &now) != 0) return false;
    // Example: asking for 7 bits with even parity (CS7 | PARENB) on a pseudo-terminal that stores
    // CS8 matches once both words are masked; a different CSTOPB or output speed does not.
    const tcflag_t parityBits = PARENB | PARODD | CMSPAR | CSIZE;
    return (now.c_cflag & ~parityBits) == (wanted.c_cflag & ~parityBits) &&
           ::cfgetospeed(&now) == ::cfgetospeed(&wanted);
}

bool notSupported(int error) { return error == ENOTTY || error == EINVAL || error == kNoIoctlCommand; }

int retryingIoctl(int fd, unsigned long request, int* argument) {
    int rc;
    do {
        rc = ::ioctl(fd, request, argument);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

bool baudrateToSpeed(int baudrate, speed_t& speed) {
    for (const SpeedCode& s : kSpeeds) {
        if (s.baudrate == baudrate) {
            speed = s.speed;
            return true;
        }
    }
    return false;
}

int speedToBaudrate(speed_t speed) {
    for (const SpeedCode& s : kSpeeds)
        if (s.speed == speed) return s.baudrate;
    return 0;
}

TermiosSerialDevice::~TermiosSerialDevice() { close(); }

bool TermiosSerialDevice::open(const std::string& path) {
    close();
    // O_NONBLOCK keeps open() itself from blocking; it is cleared again below, so later reads and
    // writes block normally, with poll() bounding reads.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios tio{};
    const int flags = ::fcntl(fd, F_GETFL);
    // The steps short-circuit in order: a non-blocking exclusive flock fails at once if another
    // descriptor holds the lock, then blocking mode is restored, then the current attributes are
    // read as the base for the raw setup.
    const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
                    ::tcgetattr(fd, &tio) == 0;
    if (!ok) {
        ::close(fd);
        return false;
    }
    // Refuses further opens by other processes (root passes; the flock above holds for all).
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // Hardware and software flow control are both off, so output never waits on CTS or on XON/XOFF
    // bytes, and those bytes arrive as ordinary data.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Reads never block in the driver: poll() bounds the wait.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return false;
    }
    // fd_ is assigned only after every step has succeeded, so isOpen() never reports a
    // half-configured device.
    fd_ = fd;
    path_ = path;
    return true;
}

void TermiosSerialDevice::close() {
    if (fd_ < 0) return;
    // The exclusive flag outlives this descriptor while other ones stay open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

bool TermiosSerialDevice::getSettings(LineSettings& settings) {
    termios tio{};
    if (fd_ < 0 || ::tcgetattr(fd_, &tio) != 0) return false;
    settings.baudrate = speedToBaudrate(::cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
        case CS5: settings.dataBits = 5; break;
        case CS6: settings.dataBits = 6; break;
        case CS7: settings.dataBits = 7; break;
        default: settings.dataBits = 8; break;
    }
    // Parity codes match setSettings: 0 none, 1 odd, 2 even, 3 mark (CMSPAR with PARODD), 4 space
    // (CMSPAR alone).
    if ((tio.c_cflag & PARENB) == 0) settings.parity = 0;
    else if ((tio.c_cflag & CMSPAR) != 0) settings.parity = (tio.c_cflag & PARODD) != 0 ? 3 : 4;
    else settings.parity = (tio.c_cflag & PARODD) != 0 ? 1 : 2;
    // Stop bits read back only as 0 or 2: a setting of 1, which setSettings stores as CSTOPB,
    // returns as 2.
    settings.stopBits = (tio.c_cflag & CSTOPB) != 0 ? 2 : 0;
    int lines = 0;
    // When the modem lines cannot be read, as on a pseudo-terminal, the last DTR and RTS values
    // that setDtr and setRts accepted are reported instead.
    if (retryingIoctl(fd_, TIOCMGET, &lines) == 0) {
        settings.dtr = (lines & TIOCM_DTR) != 0;
        settings.rts = (lines & TIOCM_RTS) != 0;
    } else {
        settings.dtr = dtr_;
        settings.rts = rts_;
    }
    return true;
}

bool TermiosSerialDevice::setSettings(const LineSettings& settings) {
    termios tio{};
    speed_t speed = B0;
    if (fd_ < 0 || settings.baudrate <= 0 || !baudrateToSpeed(settings.baudrate, speed)) return false;
    tcflag_t size = 0;
    switch (settings.dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    tcflag_t parity = 0;
    switch (settings.parity) {
        case 0: parity = 0; break;
        case 1: parity = PARENB | PARODD; break;
        case 2: parity = PARENB; break;
        case 3: parity = PARENB | CMSPAR | PARODD; break;
        case 4: parity = PARENB | CMSPAR; break;
        default: return false;
    }
    if (settings.stopBits < 0 || settings.stopBits > 2) return false;
    // termios has no one and a half stop bits: two is the nearest.
    const tcflag_t stop = settings.stopBits == 0 ? 0 : CSTOPB;
    if (::tcgetattr(fd_, &tio) != 0) return false;
    // Only the frame bits are cleared and rebuilt, so flags set by open(), such as the disabled
    // CRTSCTS, stay as they were.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    tio.c_cflag |= size | parity | stop | CLOCAL | CREAD;
    tio.c_iflag &= ~(INPCK | ISTRIP);
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0 && !onlyParityDropped(fd_, tio)) return false;
    // DTR is set before RTS, and a failed DTR skips RTS; the termios settings already applied stay
    // in place either way, while NotAvailable counts as success.
    return setDtr(settings.dtr) != LineSignal::Failed && setRts(settings.rts) != LineSignal::Failed;
}

bool TermiosSerialDevice::setReadTimeout(int milliseconds) {
    if (fd_ < 0 || milliseconds < 0) return false;
    // Only stored here; each later read() passes it to poll(), and 0 makes read() return at once
    // when nothing is waiting.
    readTimeoutMs_ = milliseconds;
    return true;
}

int TermiosSerialDevice::read(uint8_t* buffer, int count) {
    if (fd_ < 0 || count < 0) return -1;
    if (count == 0) return 0;
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, readTimeoutMs_);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    // A timeout returns 0, the same value as a zero count, so the return value alone does not
    // separate an expired wait from an empty request.
    if (ready == 0) return 0;
    if ((p.revents & POLLIN) == 0) return -1;  // hang-up or error without data
    ssize_t got;
    do {
        got = ::read(fd_, buffer, static_cast<size_t>(count));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}

int TermiosSerialDevice::write(const uint8_t* buffer, int count) {
    if (fd_ < 0 || count < 0) return -1;
    int done = 0;
    // Loops over partial writes, resuming at buffer + done until all count bytes are accepted; a
    // signal restarts the same chunk.
    while (done < count) {
        const ssize_t n = ::write(fd_, buffer + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<int>(n);
    }
    int rc;
    do {
        // tcdrain waits until the queued output has been transmitted, so a returned count means
        // the bytes have left the port, not just the buffer.
        rc = ::tcdrain(fd_);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? done : -1;
}

bool TermiosSerialDevice::purge() { return fd_ >= 0 && ::tcflush(fd_, TCIOFLUSH) == 0; }

int TermiosSerialDevice::inputWaiting() {
    int waiting = 0;
    return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &waiting) == 0 ? waiting : 0;
}

bool TermiosSerialDevice::clearErrors() {
    if (fd_ < 0) return false;
    // Resumes output that a flow-control stop may have held.
    return ::tcflow(fd_, TCOON) == 0 || notSupported(errno);
}

bool TermiosSerialDevice::clearBreak() {
    if (fd_ < 0) return false;
    return ::ioctl(fd_, TIOCCBRK) == 0 || notSupported(errno);
}

LineSignal TermiosSerialDevice::setModemLine(int line, bool on) {
    if (fd_ < 0) return LineSignal::Failed;
    int bits = line;
    if (retryingIoctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return LineSignal::Done;
    return notSupported(errno) ? LineSignal::NotAvailable : LineSignal::Failed;
}

LineSignal TermiosSerialDevice::setDtr(bool on) {
    const LineSignal result = setModemLine(TIOCM_DTR, on);
    // The remembered state follows only calls that did not fail, and getSettings reports it when
    // the modem lines cannot be read.
    if (result != LineSignal::Failed) dtr_ = on;
    return result;
}

LineSignal TermiosSerialDevice::setRts(bool on) {
    const LineSignal result = setModemLine(TIOCM_RTS, on);
    if (result != LineSignal::Failed) rts_ = on;
    return result;
}

LineSignal TermiosSerialDevice::modemStatus(int& bits) {
    // bits is zeroed before any check, so every failure leaves it at 0.
    bits = 0;
    if (fd_ < 0) return LineSignal::Failed;
    int lines = 0;
    if (retryingIoctl(fd_, TIOCMGET, &lines) != 0) return notSupported(errno) ? LineSignal::NotAvailable : LineSignal::Failed;
    if ((lines & TIOCM_CTS) != 0) bits |= kModemCts;
    if ((lines & TIOCM_DSR) != 0) bits |= kModemDsr;
    if ((lines & TIOCM_RNG) != 0) bits |= kModemRing;
    if ((lines & TIOCM_CAR) != 0) bits |= kModemCarrier;
    return LineSignal::Done;
}

}  // namespace platform
