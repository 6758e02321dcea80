#pragma once
// A serial line to a simulated peer: bytes travel over a pseudo-terminal, the
// modem lines (DTR from the product, carrier detect and ring from the peer)
// are shared in memory. The product's reads wait for the peer to have dealt
// with everything it was sent; once the peer is quiet, a read that finds
// nothing costs its time-out on the platform clock (nothing with a
// ManualClock) instead of real time, and lets the clock run up to the next
// move the peer planned on its own (a delayed CONNECT, a ring...).
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/SerialDevice.h"
#include "platform/TermiosSerialDevice.h"
#include "tests/common/PseudoTerminal.h"

namespace ovtest {

// The peer at the far end, as the line sees it.
class LinePeer {
public:
    virtual ~LinePeer() = default;
    // The platform-clock time of the peer's next move of its own accord;
    // none while it only reacts to bytes.
    virtual std::optional<std::chrono::steady_clock::time_point> nextMove() = 0;
    // Makes the moves that are due by the platform clock's now.
    virtual void move() = 0;
};

class SimulatedLine {
public:
    // Creates the pseudo-terminal; throws std::runtime_error when it can't.
    SimulatedLine();
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    // The device path the product opens, and the peer's side of the line.
    const std::string& devicePath() const { return pty_.slavePath(); }
    int peerFd() const { return pty_.masterFd(); }

    // Peer side. Without a peer attached, nobody is waited for.
    void attachPeer(LinePeer* peer);
    void detachPeer(LinePeer* peer);
    // Bytes the peer took from the line and dealt with, and bytes it is
    // about to write to it (counted before the write).
    void peerConsumed(size_t count);
    void peerSent(size_t count);
    void setCarrier(bool on);
    void setRing(bool on);

    // Line state.
    bool dtr() const;
    bool carrier() const;
    bool ring() const;
    // How often the product read the modem status lines.
    int statusReads() const;

private:
    friend class SimulatedSerialDevice;

    // Product side (the device).
    void productWrote(size_t count);
    void productRead(size_t count);
    void setDtr(bool on);
    int modemStatus();
    LinePeer* peer() const;
    // The peer dealt with all it was sent and all it sent has been read.
    bool caughtUp() const;

    PseudoTerminal pty_;
    mutable std::mutex mutex_;
    LinePeer* peer_ = nullptr;
    size_t productWritten_ = 0;
    size_t peerConsumed_ = 0;
    size_t peerSent_ = 0;
    size_t productRead_ = 0;
    bool dtr_ = false;
    bool carrier_ = false;
    bool ring_ = false;
    int statusReads_ = 0;
};

// The product's device on a simulated line: a termios device on the
// pseudo-terminal whose modem lines are the shared ones.
class SimulatedSerialDevice : public platform::SerialDevice {
public:
    explicit SimulatedSerialDevice(std::shared_ptr<SimulatedLine> line);
    ~SimulatedSerialDevice() override;

    bool open(const std::string& path) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    std::string path() const override { return port_.path(); }

    bool getSettings(platform::LineSettings& settings) override;
    bool setSettings(const platform::LineSettings& settings) override;
    bool setReadTimeout(int milliseconds) override;

    int read(uint8_t* buffer, int count) override;
    int write(const uint8_t* buffer, int count) override;
    bool purge() override;
    int inputWaiting() override;
    bool clearErrors() override { return port_.clearErrors(); }
    bool clearBreak() override { return port_.clearBreak(); }

    platform::LineSignal setDtr(bool on) override;
    platform::LineSignal setRts(bool on) override;
    platform::LineSignal modemStatus(int& bits) override;

private:
    // Waits (real time, bounded) until the peer caught up, reading and
    // dropping what it sent.
    void dropInput();
    // Lets the peer make the moves due by now.
    void runDueMoves();

    std::shared_ptr<SimulatedLine> line_;
    platform::TermiosSerialDevice port_;
    int readTimeoutMs_ = 0;
    bool rts_ = false;
};

// Installs devices on one simulated line for a scope and maps COM port
// `comPort` to it; the termios factory and the port's mapping are restored at
// the end.
class ScopedSimulatedSerial {
public:
    explicit ScopedSimulatedSerial(int comPort);
    ~ScopedSimulatedSerial();
    ScopedSimulatedSerial(const ScopedSimulatedSerial&) = delete;
    ScopedSimulatedSerial& operator=(const ScopedSimulatedSerial&) = delete;

    SimulatedLine& line() { return *line_; }

private:
    int comPort_;
    std::shared_ptr<SimulatedLine> line_;
};

}  // namespace ovtest
