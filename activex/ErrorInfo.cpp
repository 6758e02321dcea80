/*
 * Implements an error object that carries an interface identifier and two strings. Beside it is a
 * per-thread slot that owns one reference to the thread's current error object. ReportError builds
 * an object, stores it in the slot and drops its creation reference, so the slot alone keeps the
 * object alive. It stays alive until Take hands that reference to a caller or Set replaces it.
 */
#include "activex/ErrorInfo.h"

#include "activex/OleConversion.h"
#include "activex/Registration.h"

namespace {
// Raw pointer: a thread-local with a destructor would pin the library in memory.
thread_local IErrorInfo* threadErrorInfo = nullptr;
}  // namespace

TErrorInfo::TErrorInfo(const GUID& iid, BSTR source, BSTR description)
    : iid_(iid), source_(std::move(source)), description_(std::move(description)) {}

HRESULT TErrorInfo::QueryInterface(const GUID& riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
        *ppvObject = static_cast<IErrorInfo*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

uint32_t TErrorInfo::AddRef() { return refs_.add(); }

uint32_t TErrorInfo::Release() {
    const uint32_t left = refs_.release();
    // Deletion happens only here, when the count that TRefCount started at one reaches zero.
    // Destroying module_ then gives back this object's lock on the library.
    if (left == 0) delete this;
    return left;
}

HRESULT TErrorInfo::GetGUID(GUID* pGUID) {
    if (!pGUID) return E_POINTER;
    *pGUID = iid_;
    return S_OK;
}

HRESULT TErrorInfo::GetSource(BSTR* pBstrSource) {
    if (!pBstrSource) return E_POINTER;
    *pBstrSource = source_;
    return S_OK;
}

HRESULT TErrorInfo::GetDescription(BSTR* pBstrDescription) {
    if (!pBstrDescription) return E_POINTER;
    *pBstrDescription = description_;
    return S_OK;
}

HRESULT TErrorInfo::GetHelpFile(BSTR* pBstrHelpFile) {
    if (!pBstrHelpFile) return E_POINTER;
    *pBstrHelpFile = BSTR();
    return S_OK;
}

HRESULT TErrorInfo::GetHelpContext(uint32_t* pdwHelpContext) {
    if (!pdwHelpContext) return E_POINTER;
    *pdwHelpContext = 0;
    return S_OK;
}

IErrorInfo* TakeThreadErrorInfo() {
    // The slot's reference moves to the caller without an AddRef, so the caller must Release it.
    IErrorInfo* info = threadErrorInfo;
    threadErrorInfo = nullptr;
    return info;
}

IErrorInfo* PeekThreadErrorInfo() {
    if (threadErrorInfo) threadErrorInfo->AddRef();
    return threadErrorInfo;
}

void SetThreadErrorInfo(IErrorInfo* info) {
    // The AddRef comes before the old object is released, so setting the same object again never
    // drops its count to zero in between.
    if (info) info->AddRef();
    IErrorInfo* old = threadErrorInfo;
    threadErrorInfo = info;
    if (old) old->Release();
}

HRESULT ReportError(const GUID& iid, const std::string& message) {
    auto* info = new TErrorInfo(iid, FromAnsi(RegisteredProgId()), FromAnsi(message));
    SetThreadErrorInfo(info);
    // Count trace: new gives 1, SetThreadErrorInfo raises it to 2, and this Release leaves 1,
    // owned by the thread slot.
    info->Release();
    return DISP_E_EXCEPTION;
}
