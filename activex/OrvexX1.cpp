// The entry points of the control library orvexx1, the only symbols it exports.
#include <type_traits>

#include "activex/ErrorInfo.h"
#include "activex/IOrvexX.h"
#include "activex/LibraryPath.h"
#include "activex/OrvexXImpl.h"
#include "activex/Registration.h"

// Gives the entry points C linkage, so their names are not mangled, and default visibility, so
// they stay exported even when the rest of the library hides its symbols.
#define ORVEXX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kUnknownException = "Unknown exception in the control";

// Runs a registration step; an exception is reported with the null interface id.
template <class Step>
HRESULT Registering(Step step) {
    try {
        // A step reports success as a bool. True gives S_OK and false gives E_FAIL, with nothing
        // passed to ReportError in either case.
        return step() ? S_OK : E_FAIL;
    } catch (const std::exception& e) {
        return ReportError(IID_NULL, e.what());
    } catch (...) {
        return ReportError(IID_NULL, kUnknownException);
    }
}

}  // namespace

ORVEXX_EXPORT HRESULT DllGetClassObject(const GUID* rclsid, const GUID* riid, void** ppv) {
    // The out pointer is checked first so that each later failure leaves it null.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!rclsid || !riid) return E_INVALIDARG;
    // Any other class id fails before an object is created.
    if (!(*rclsid == CLSID_OrvexX)) return CLASS_E_CLASSNOTAVAILABLE;
    try {
        auto* control = new TOrvexXImpl();
        const HRESULT hr = control->QueryInterface(*riid, ppv);
        // The QueryInterface result is returned unchanged. Release then drops this function's own
        // reference, leaving the caller with what QueryInterface handed out.
        control->Release();
        return hr;
    } catch (...) {
        // Any throw from construction or from the query is reported as out of memory.
        return E_OUTOFMEMORY;
    }
}

// S_FALSE keeps the host from unloading the library while ModuleInUse reports true.
ORVEXX_EXPORT HRESULT DllCanUnloadNow() { return ModuleInUse() ? S_FALSE : S_OK; }

ORVEXX_EXPORT HRESULT DllRegisterServer() {
    return Registering([] {
        const std::string path = LibraryFilePath();
        // An empty path fails the step before RegisterOrvexX is called.
        return !path.empty() && RegisterOrvexX(path);
    });
}

ORVEXX_EXPORT HRESULT DllUnregisterServer() {
    return Registering([] {
        UnregisterOrvexX();
        // This step returns true whatever UnregisterOrvexX did, so only a throw can make it fail.
        return true;
    });
}

// The first argument is ignored. S_FALSE with a null out pointer means the calling thread has no
// error object.
ORVEXX_EXPORT HRESULT GetErrorInfo(uint32_t, IErrorInfo** ppErrorInfo) {
    if (!ppErrorInfo) return E_POINTER;
    *ppErrorInfo = TakeThreadErrorInfo();
    return *ppErrorInfo ? S_OK : S_FALSE;
}

ORVEXX_EXPORT HRESULT SetErrorInfo(uint32_t, IErrorInfo* pErrorInfo) {
    // The first argument is ignored and the call always returns S_OK.
    SetThreadErrorInfo(pErrorInfo);
    return S_OK;
}

// Compilation stops if an exported signature drifts from the function pointer type declared for
// it.
static_assert(std::is_same_v<decltype(&DllGetClassObject), DllGetClassObjectFunc>);
static_assert(std::is_same_v<decltype(&DllCanUnloadNow), DllCanUnloadNowFunc>);
static_assert(std::is_same_v<decltype(&DllRegisterServer), DllRegisterServerFunc>);
static_assert(std::is_same_v<decltype(&DllUnregisterServer), DllUnregisterServerFunc>);
static_assert(std::is_same_v<decltype(&GetErrorInfo), GetErrorInfoFunc>);
static_assert(std::is_same_v<decltype(&SetErrorInfo), SetErrorInfoFunc>);
