#pragma once
// The built control library loaded as a host loads it (dlopen, no control
// library linked in), and the simulated product meter on a pseudo-terminal
// that COM port 7 names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "activex/IOrvexX.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimProductMeter.h"

namespace ovtest {

inline const std::string kSamples = OV_SAMPLE_PRODUCTS_DIR;
inline const std::string kLibrary = OV_ORVEXX1_FILE;
constexpr int kPort = 7;

inline std::u16string U16(const std::string& utf8) { return std::filesystem::path(utf8).u16string(); }
inline std::string Utf8(const BSTR& text) { return std::filesystem::path(text.text()).string(); }

// The library loaded with its entry points.
class Library {
public:
    Library() : handle_(dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) throw std::runtime_error(dlerror());
        getClassObject = Symbol<DllGetClassObjectFunc>("DllGetClassObject");
        canUnloadNow = Symbol<DllCanUnloadNowFunc>("DllCanUnloadNow");
        registerServer = Symbol<DllRegisterServerFunc>("DllRegisterServer");
        unregisterServer = Symbol<DllUnregisterServerFunc>("DllUnregisterServer");
        getErrorInfo = Symbol<GetErrorInfoFunc>("GetErrorInfo");
    }
    ~Library() { Close(); }

    // The control, holding one reference.
    IOrvexX* Create() {
        void* control = nullptr;
        EXPECT_EQ(getClassObject(&CLSID_OrvexX, &IID_IOrvexX, &control), S_OK);
        return static_cast<IOrvexX*>(control);
    }
    void Close() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }

    DllGetClassObjectFunc getClassObject;
    DllCanUnloadNowFunc canUnloadNow;
    DllRegisterServerFunc registerServer;
    DllUnregisterServerFunc unregisterServer;
    GetErrorInfoFunc getErrorInfo;

private:
    template <class F>
    F Symbol(const char* name) {
        auto f = reinterpret_cast<F>(dlsym(handle_, name));
        if (!f) throw std::runtime_error(std::string("no symbol ") + name);
        return f;
    }
    void* handle_;
};

// The product meter on a pseudo-terminal that COM port 7 names.
class Meter {
public:
    explicit Meter(const sim::ProductMeterConfig& config) : meter(config) {
        platform::setComPortPath(kPort, pty.slavePath());
        meter.start(pty.masterFd());
    }
    ~Meter() { meter.stop(); }

    ovtest::PseudoTerminal pty;
    sim::SimProductMeter meter;
};

}  // namespace ovtest
