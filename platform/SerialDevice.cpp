/*
 * Chooses how serial devices are made and where COM port numbers point: a mutex-guarded factory
 * installed by tests overrides termios, and port paths live in the current user's registry.
 */
#include "platform/SerialDevice.h"

#include <mutex>

#include "platform/Registry.h"
#include "platform/TermiosSerialDevice.h"

namespace platform {

namespace {

constexpr const char* kSerialPortsKey = "\\Software\\Belvion\\SerialPorts";

std::mutex factoryMutex;
SerialDeviceFactory installedFactory;

}  // namespace

std::unique_ptr<SerialDevice> createSerialDevice() {
    SerialDeviceFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        // The factory is copied under the lock and called outside it, so it may itself install
        // another factory without deadlock.
        factory = installedFactory;
    }
    return factory ? factory() : createTermiosDevice();
}

void setSerialDeviceFactory(SerialDeviceFactory factory) {
    std::lock_guard lock(factoryMutex);
    installedFactory = std::move(factory);
}

std::unique_ptr<SerialDevice> createTermiosDevice() { return std::make_unique<TermiosSerialDevice>(); }

std::string comPortPath(int portNumber) {
    Registry registry(RegistryRoot::CurrentUser);
    std::string path;
    // Opened without creating, so a lookup never writes the registry; an empty stored path counts
    // as absent.
    if (registry.openKey(kSerialPortsKey, false) &&
        registry.readString("COM" + std::to_string(portNumber), path) == RegistryRead::Ok && !path.empty())
        return path;
    // Example: COM3 with no mapping gives "/dev/ttyUSB2".
    return "/dev/ttyUSB" + std::to_string(portNumber - 1);
}

void setComPortPath(int portNumber, const std::string& path) {
    Registry registry(RegistryRoot::CurrentUser);
    if (!registry.openKey(kSerialPortsKey, true)) return;
    const std::string name = "COM" + std::to_string(portNumber);
    if (path.empty()) registry.deleteValue(name);
    else registry.writeString(name, path);
}

}  // namespace platform
