#pragma once
// A serial line over a termios device (a real port or a pseudo-terminal).
#include <termios.h>

#include <string>

#include "platform/SerialDevice.h"

namespace platform {

// The termios speed code of a baud rate; false when termios has none.
bool baudrateToSpeed(int baudrate, speed_t& speed);
// The baud rate of a termios speed code; 0 when unknown.
int speedToBaudrate(speed_t speed);

class TermiosSerialDevice : public SerialDevice {
public:
    TermiosSerialDevice() = default;
    ~TermiosSerialDevice() override;
    TermiosSerialDevice(const TermiosSerialDevice&) = delete;
    TermiosSerialDevice& operator=(const TermiosSerialDevice&) = delete;

    bool open(const std::string& path) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    std::string path() const override { return path_; }

    bool getSettings(LineSettings& settings) override;
    bool setSettings(const LineSettings& settings) override;
    bool setReadTimeout(int milliseconds) override;

    int read(uint8_t* buffer, int count) override;
    int write(const uint8_t* buffer, int count) override;
    bool purge() override;
    int inputWaiting() override;
    bool clearErrors() override;
    bool clearBreak() override;

    LineSignal setDtr(bool on) override;
    LineSignal setRts(bool on) override;
    LineSignal modemStatus(int& bits) override;

private:
    LineSignal setModemLine(int line, bool on);

    int fd_ = -1;
    std::string path_;
    int readTimeoutMs_ = 0;
    // Last requested states, reported when the device has no modem lines.
    bool dtr_ = false;
    bool rts_ = false;
};

}  // namespace platform
