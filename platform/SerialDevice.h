#pragma once
// A serial line as the communication library needs it. The termios
// implementation drives real ports and pseudo-terminals; tests replace the
// factory with scripted or simulated lines.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Codes as the serial layer stores them: parity 0 none, 1 odd, 2 even, 3 mark,
// 4 space; stop bits 0 one, 1 one and a half, 2 two.
struct LineSettings {
    int baudrate = 9600;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
    bool dtr = false;
    bool rts = false;
};

// Outcome of a line-signal call: pseudo-terminals have no modem lines.
enum class LineSignal { Done, NotAvailable, Failed };

// Modem status bits as GetSerialInputsState reports them.
constexpr int kModemCts = 0x10;
constexpr int kModemDsr = 0x20;
constexpr int kModemRing = 0x40;
constexpr int kModemCarrier = 0x80;

class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Opens the device exclusively; false when missing, busy or refused.
    virtual bool open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual std::string path() const = 0;

    virtual bool getSettings(LineSettings& settings) = 0;
    // False when the device can't take the settings (a baud rate it has no code for).
    virtual bool setSettings(const LineSettings& settings) = 0;
    // Each read waits at most this long for its first byte.
    virtual bool setReadTimeout(int milliseconds) = 0;

    // Reads up to `count` bytes; waits at most the read time-out. Returns the
    // bytes read (0 when the line stayed silent) or -1 on an error.
    virtual int read(uint8_t* buffer, int count) = 0;
    // Writes all bytes and waits until they left; returns the bytes written or -1.
    virtual int write(const uint8_t* buffer, int count) = 0;
    // Drops what is queued in both directions.
    virtual bool purge() = 0;
    // The bytes received and not read yet; 0 where the device can't tell.
    virtual int inputWaiting() { return 0; }
    virtual bool clearErrors() = 0;
    virtual bool clearBreak() = 0;

    virtual LineSignal setDtr(bool on) = 0;
    virtual LineSignal setRts(bool on) = 0;
    // The modem status bits (kModem*).
    virtual LineSignal modemStatus(int& bits) = 0;
};

using SerialDeviceFactory = std::function<std::unique_ptr<SerialDevice>()>;

// A new device of the kind in force (termios unless a test installed a factory).
std::unique_ptr<SerialDevice> createSerialDevice();
// nullptr factory restores termios.
void setSerialDeviceFactory(SerialDeviceFactory factory);
std::unique_ptr<SerialDevice> createTermiosDevice();

// Device path of COM port n: the registry value "COM<n>" under
// HKEY_CURRENT_USER "\Software\Belvion\SerialPorts" when present, else
// "/dev/ttyUSB<n-1>".
std::string comPortPath(int portNumber);
// Maps COM port n to a device path; an empty path removes the mapping.
void setComPortPath(int portNumber, const std::string& path);

}  // namespace platform
