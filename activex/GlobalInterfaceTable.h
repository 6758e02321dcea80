#pragma once
// The process's table of interface pointers by cookie, through which a
// thread reaches an interface that another thread created. Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>

#include "activex/OleTypes.h"

class TGlobalInterfaceTable {
public:
    static TGlobalInterfaceTable& Instance();

    // Keeps a reference to the interface riid of `unknown` under a new cookie.
    HRESULT RegisterInterfaceInGlobal(IUnknown* unknown, const GUID& riid, uint32_t* pdwCookie);
    // Releases the table's reference; E_INVALIDARG for an unknown cookie.
    HRESULT RevokeInterfaceFromGlobal(uint32_t dwCookie);
    // A new reference to the interface riid of the registered object.
    HRESULT GetInterfaceFromGlobal(uint32_t dwCookie, const GUID& riid, void** ppv);

private:
    std::mutex mutex_;
    std::map<uint32_t, IUnknown*> entries_;
    uint32_t lastCookie_ = 0;
};
