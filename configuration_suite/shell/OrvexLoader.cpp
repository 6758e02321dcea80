/*
 * Loads the control's library named by its class registration and asks the library's factory for
 * IOrvexX. Every failure is logged and yields the shared null control, and it also sets a flag
 * that changes how ControlErrorText words E_FAIL. The error-object reader taken from the same
 * library lets ControlErrorText prefer the control's own description of a DISP_E_EXCEPTION
 * failure.
 */
#include "configuration_suite/shell/OrvexLoader.h"

#include <dlfcn.h>

#include <atomic>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/NullOrvexX.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "platform/Registry.h"

namespace {

// The loaded library's error-object reader; null until a control is loaded.
std::atomic<GetErrorInfoFunc> ErrorInfoReader{nullptr};
// The control could not be made: the null control's failures say why.
std::atomic<bool> LoadFailed{false};

std::shared_ptr<IOrvexX> Failed(const std::string& reason) {
    Log(AdvLog, LogCategory::Errors, "LoadOrvexControl: " + reason);
    // Read by ControlErrorText: from now on E_FAIL answers with string 12022 instead of the
    // generic text.
    LoadFailed = true;
    return NullOrvexControl();
}

}  // namespace

QString GuidToString(const GUID& g) {
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                             g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                             g.Data4[7]);
}

std::shared_ptr<IOrvexX> NullOrvexControl() {
    static TNullOrvexX control;
    // The object is static, so the deleter does nothing and no copy of this pointer ever frees it.
    return std::shared_ptr<IOrvexX>(&control, [](IOrvexX*) {});
}

std::shared_ptr<IOrvexX> LoadOrvexControl() {
    platform::Registry registry(platform::RegistryRoot::ClassesRoot);
    const std::string key = "CLSID\\" + GuidToString(CLSID_OrvexX).toStdString() + "\\InprocServer32";
    std::string path;
    // The path is the key's default (unnamed) value; a key that cannot be opened, a failed read or
    // an empty path all count as not registered.
    if (!registry.openKey(key, false) || registry.readString("", path) != platform::RegistryRead::Ok || path.empty())
        return Failed("the control is not registered (" + key + ")");
    // RTLD_NOW makes unresolved symbols fail here rather than on a later call; the handle is never
    // closed, so the code stays mapped as long as the pointer lives.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return Failed(dlerror());
    auto factory = reinterpret_cast<DllGetClassObjectFunc>(dlsym(library, "DllGetClassObject"));
    if (factory == nullptr) return Failed(dlerror());
    // Stays null when the library has no GetErrorInfo; ControlErrorText then falls back to the
    // result code.
    ErrorInfoReader = reinterpret_cast<GetErrorInfoFunc>(dlsym(library, "GetErrorInfo"));
    void* object = nullptr;
    const HRESULT result = factory(&CLSID_OrvexX, &IID_IOrvexX, &object);
    if (FAILED(result) || object == nullptr)
        return Failed("DllGetClassObject answered " + ControlErrorText(result).toStdString());
    Log(AdvLog, LogCategory::Processing, "LoadOrvexControl: control created from " + path);
    return std::shared_ptr<IOrvexX>(static_cast<IOrvexX*>(object), [](IOrvexX* control) { control->Release(); });
}

QString ControlErrorText(HRESULT result) {
    // Only DISP_E_EXCEPTION consults the error object, and an empty description also falls through
    // to the code's text.
    if (GetErrorInfoFunc reader = ErrorInfoReader.load(); reader != nullptr && result == DISP_E_EXCEPTION) {
        IErrorInfo* info = nullptr;
        if (reader(0, &info) == S_OK && info != nullptr) {
            BSTR description;
            const bool described = SUCCEEDED(info->GetDescription(&description));
            info->Release();
            if (described && description.length() > 0) return FromBstr(description);
        }
    }
    switch (result) {
        case E_FAIL: return LoadFailed ? LoadStr(12022) : QStringLiteral("Unspecified error");
        case E_NOTIMPL: return QStringLiteral("Not implemented");
        case E_POINTER: return QStringLiteral("Invalid pointer");
        default:
            // Any other code is shown as eight upper-case hex digits, e.g. 5 gives "Error
            // 0x00000005".
            return QStringLiteral("Error 0x") + QString::number(quint32(result), 16).toUpper().rightJustified(8, QLatin1Char('0'));
    }
}
