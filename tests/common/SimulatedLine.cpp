/*
 * Joins the product to a simulated peer over a pseudo-terminal and keeps the two in step on the
 * platform clock. SimulatedLine counts the bytes each side wrote and read, and it holds the modem
 * signals. SimulatedSerialDevice wraps a termios port. When a read finds nothing, the device first
 * waits in real time for the peer to catch up, then moves the platform clock to the peer's next
 * move and lets the peer make it. Writes, purges and status reads run a move that is already due.
 * ScopedSimulatedSerial maps a COM port number to the line's device path and installs the device
 * factory.
 */
#include "tests/common/SimulatedLine.h"

#include "platform/Clock.h"

namespace ovtest {

namespace {

// Each look at the pseudo-terminal waits at most this long (real time).
constexpr int kPollMs = 2;
// A peer that has not caught up within this (real) time is not waited for any longer.
constexpr auto kCatchUpLimit = std::chrono::seconds(5);

// Lets the platform clock run up to `target`.
void sleepUntil(std::chrono::steady_clock::time_point target) {
    // Rounds up, so a target 2.3 ms away sleeps 3 ms and the clock ends at or past it; a target
    // already reached sleeps not at all.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(target - platform::steadyNow());
    if (left.count() > 0) platform::sleepMs(left.count());
}

}  // namespace

// ------------------------------------------------------------------ SimulatedLine

SimulatedLine::SimulatedLine() = default;

void SimulatedLine::attachPeer(LinePeer* peer) {
    std::lock_guard lock(mutex_);
    peer_ = peer;
}

void SimulatedLine::detachPeer(LinePeer* peer) {
    std::lock_guard lock(mutex_);
    // Only the peer that is attached can detach, so an older peer does not drop a newer one.
    if (peer_ == peer) peer_ = nullptr;
}

void SimulatedLine::peerConsumed(size_t count) {
    std::lock_guard lock(mutex_);
    peerConsumed_ += count;
}

void SimulatedLine::peerSent(size_t count) {
    std::lock_guard lock(mutex_);
    peerSent_ += count;
}

void SimulatedLine::setCarrier(bool on) {
    std::lock_guard lock(mutex_);
    carrier_ = on;
}

void SimulatedLine::setRing(bool on) {
    std::lock_guard lock(mutex_);
    ring_ = on;
}

bool SimulatedLine::dtr() const {
    std::lock_guard lock(mutex_);
    return dtr_;
}

bool SimulatedLine::carrier() const {
    std::lock_guard lock(mutex_);
    return carrier_;
}

bool SimulatedLine::ring() const {
    std::lock_guard lock(mutex_);
    return ring_;
}

int SimulatedLine::statusReads() const {
    std::lock_guard lock(mutex_);
    return statusReads_;
}

void SimulatedLine::productWrote(size_t count) {
    std::lock_guard lock(mutex_);
    productWritten_ += count;
}

void SimulatedLine::productRead(size_t count) {
    std::lock_guard lock(mutex_);
    productRead_ += count;
}

void SimulatedLine::setDtr(bool on) {
    std::lock_guard lock(mutex_);
    dtr_ = on;
}

int SimulatedLine::modemStatus() {
    std::lock_guard lock(mutex_);
    ++statusReads_;
    // Each status read is counted for the tests, and carrier and ring map to their kModem bits.
    return (carrier_ ? platform::kModemCarrier : 0) | (ring_ ? platform::kModemRing : 0);
}

LinePeer* SimulatedLine::peer() const {
    std::lock_guard lock(mutex_);
    return peer_;
}

bool SimulatedLine::caughtUp() const {
    std::lock_guard lock(mutex_);
    // Bytes that reached the line before the peer was attached are taken by it too.
    return (peer_ == nullptr || peerConsumed_ >= productWritten_) && productRead_ >= peerSent_;
}

// ---------------------------------------------------------- SimulatedSerialDevice

SimulatedSerialDevice::SimulatedSerialDevice(std::shared_ptr<SimulatedLine> line) : line_(std::move(line)) {}

SimulatedSerialDevice::~SimulatedSerialDevice() { close(); }

bool SimulatedSerialDevice::open(const std::string& path) {
    close();
    // Each port read then waits at most kPollMs of real time; the product's own time-out is kept
    // apart in readTimeoutMs_.
    if (!port_.open(path) || !port_.setReadTimeout(kPollMs)) {
        port_.close();
        return false;
    }
    // What the peer sent while the port was closed is gone, as on a real port.
    dropInput();
    return true;
}

void SimulatedSerialDevice::close() {
    if (!port_.isOpen()) return;
    port_.close();
    // Closing drops DTR on the shared line, so the peer sees DTR low once the product lets go.
    line_->setDtr(false);
    rts_ = false;
}

bool SimulatedSerialDevice::getSettings(platform::LineSettings& settings) {
    if (!port_.getSettings(settings)) return false;
    settings.dtr = line_->dtr();
    settings.rts = rts_;
    return true;
}

bool SimulatedSerialDevice::setSettings(const platform::LineSettings& settings) {
    if (!port_.setSettings(settings)) return false;
    line_->setDtr(settings.dtr);
    rts_ = settings.rts;
    return true;
}

bool SimulatedSerialDevice::setReadTimeout(int milliseconds) {
    if (!port_.isOpen() || milliseconds < 0) return false;
    readTimeoutMs_ = milliseconds;
    return true;
}

int SimulatedSerialDevice::read(uint8_t* buffer, int count) {
    if (!port_.isOpen() || count < 0) return -1;
    if (count == 0) return 0;
    // The deadline is on the platform clock, which may be stepped, while giveUp is real time, so a
    // peer that lags cannot hold up a read past five real seconds per step.
    const auto deadline = platform::steadyNow() + std::chrono::milliseconds(readTimeoutMs_);
    auto giveUp = std::chrono::steady_clock::now() + kCatchUpLimit;
    for (;;) {
        const int n = port_.read(buffer, count);
        if (n > 0) line_->productRead(static_cast<size_t>(n));
        if (n != 0) return n;
        // While bytes are still in flight in either direction, the loop keeps polling rather than
        // moving the clock, so time does not pass over data the product has not seen.
        if (!line_->caughtUp() && std::chrono::steady_clock::now() < giveUp) continue;
        // The peer is quiet: let the clock run to its next move or to the time-out.
        LinePeer* peer = line_->peer();
        const auto move = peer != nullptr ? peer->nextMove() : std::nullopt;
        // With no peer, or no move before the deadline, the clock runs to the time-out and the
        // read returns 0. Otherwise the clock goes only as far as the move, the peer acts, and the
        // loop reads again with a fresh catch-up limit.
        if (!move || *move > deadline) {
            sleepUntil(deadline);
            return 0;
        }
        sleepUntil(*move);
        peer->move();
        giveUp = std::chrono::steady_clock::now() + kCatchUpLimit;
    }
}

int SimulatedSerialDevice::write(const uint8_t* buffer, int count) {
    if (!port_.isOpen() || count < 0) return -1;
    // A peer move that is already due runs before the product's bytes go out, so the peer acts in
    // clock order.
    runDueMoves();
    // Counted before the write, so a following read waits for the peer to take these bytes.
    line_->productWrote(static_cast<size_t>(count));
    return port_.write(buffer, count);
}

bool SimulatedSerialDevice::purge() {
    if (!port_.isOpen()) return false;
    runDueMoves();
    // Reads and counts what was in flight, so the tallies stay balanced before the port drops its
    // buffers.
    dropInput();
    return port_.purge();
}

int SimulatedSerialDevice::inputWaiting() { return port_.inputWaiting(); }

void SimulatedSerialDevice::dropInput() {
    uint8_t scrap[256];
    const auto giveUp = std::chrono::steady_clock::now() + kCatchUpLimit;
    for (;;) {
        const int n = port_.read(scrap, static_cast<int>(sizeof scrap));
        if (n > 0) {
            line_->productRead(static_cast<size_t>(n));
            continue;
        }
        // Stops on a port error, once both sides have caught up, or when the real-time limit has
        // passed.
        if (n < 0 || line_->caughtUp() || std::chrono::steady_clock::now() >= giveUp) return;
    }
}

void SimulatedSerialDevice::runDueMoves() {
    LinePeer* peer = line_->peer();
    if (peer == nullptr) return;
    const auto move = peer->nextMove();
    if (move && *move <= platform::steadyNow()) peer->move();
}

platform::LineSignal SimulatedSerialDevice::setDtr(bool on) {
    if (!port_.isOpen()) return platform::LineSignal::Failed;
    line_->setDtr(on);
    return platform::LineSignal::Done;
}

platform::LineSignal SimulatedSerialDevice::setRts(bool on) {
    if (!port_.isOpen()) return platform::LineSignal::Failed;
    rts_ = on;
    return platform::LineSignal::Done;
}

platform::LineSignal SimulatedSerialDevice::modemStatus(int& bits) {
    bits = 0;
    if (!port_.isOpen()) return platform::LineSignal::Failed;
    runDueMoves();
    bits = line_->modemStatus();
    return platform::LineSignal::Done;
}

// ---------------------------------------------------------- ScopedSimulatedSerial

ScopedSimulatedSerial::ScopedSimulatedSerial(int comPort)
    : comPort_(comPort), line_(std::make_shared<SimulatedLine>()) {
    // The COM port number resolves to the pseudo-terminal's path while the scope lives; the
    // destructor maps it back to an empty path.
    platform::setComPortPath(comPort_, line_->devicePath());
    std::shared_ptr<SimulatedLine> line = line_;
    platform::setSerialDeviceFactory([line] { return std::make_unique<SimulatedSerialDevice>(line); });
}

ScopedSimulatedSerial::~ScopedSimulatedSerial() {
    platform::setSerialDeviceFactory(nullptr);
    platform::setComPortPath(comPort_, "");
}

}  // namespace ovtest
