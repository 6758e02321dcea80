#pragma once
// Error objects and the thread's current error object, as a member that
// caught an exception leaves them for its caller.
#include <string>

#include "activex/ComObject.h"
#include "activex/OleTypes.h"

class TErrorInfo final : public IErrorInfo {
public:
    TErrorInfo(const GUID& iid, BSTR source, BSTR description);

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetGUID(GUID* pGUID) override;
    HRESULT GetSource(BSTR* pBstrSource) override;
    HRESULT GetDescription(BSTR* pBstrDescription) override;
    HRESULT GetHelpFile(BSTR* pBstrHelpFile) override;
    HRESULT GetHelpContext(uint32_t* pdwHelpContext) override;

private:
    ~TErrorInfo() = default;

    TRefCount refs_;
    TModuleLock module_;
    const GUID iid_;
    const BSTR source_;
    const BSTR description_;
};

// The calling thread's error object. Take hands over its reference and clears
// it (null when there is none); Set adds a reference to the new one and
// releases the old one.
IErrorInfo* TakeThreadErrorInfo();
void SetThreadErrorInfo(IErrorInfo* info);
// A new reference to the current error object without clearing it; null when none.
IErrorInfo* PeekThreadErrorInfo();

// Makes an error object for the interface with the registered ProgID of the
// control's class as source (empty when not registered) and the 8-bit
// message as description, sets it as the thread's error object and returns
// DISP_E_EXCEPTION.
HRESULT ReportError(const GUID& iid, const std::string& message);
