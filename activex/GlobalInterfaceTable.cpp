/*
 * Maps cookies to interface pointers in one static instance guarded by one mutex. Register stores
 * the reference that QueryInterface adds, Revoke releases it, and Get answers a new reference by
 * querying the stored pointer again.
 */
#include "activex/GlobalInterfaceTable.h"

TGlobalInterfaceTable& TGlobalInterfaceTable::Instance() {
    static TGlobalInterfaceTable table;
    return table;
}

HRESULT TGlobalInterfaceTable::RegisterInterfaceInGlobal(IUnknown* unknown, const GUID& riid, uint32_t* pdwCookie) {
    if (!pdwCookie) return E_POINTER;
    if (!unknown) return E_INVALIDARG;
    void* held = nullptr;
    // A failed query is returned unchanged. No cookie is allocated and *pdwCookie is left as it
    // was.
    if (const HRESULT hr = unknown->QueryInterface(riid, &held); FAILED(hr)) return hr;
    std::lock_guard lock(mutex_);
    *pdwCookie = ++lastCookie_;
    entries_[*pdwCookie] = static_cast<IUnknown*>(held);
    return S_OK;
}

HRESULT TGlobalInterfaceTable::RevokeInterfaceFromGlobal(uint32_t dwCookie) {
    IUnknown* held = nullptr;
    {
        std::lock_guard lock(mutex_);
        const auto entry = entries_.find(dwCookie);
        if (entry == entries_.end()) return E_INVALIDARG;
        held = entry->second;
        entries_.erase(entry);
    }
    // Released outside the lock, so the object's teardown cannot re-enter the table while the
    // mutex is held.
    held->Release();
    return S_OK;
}

HRESULT TGlobalInterfaceTable::GetInterfaceFromGlobal(uint32_t dwCookie, const GUID& riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    std::lock_guard lock(mutex_);
    const auto entry = entries_.find(dwCookie);
    if (entry == entries_.end()) return E_INVALIDARG;
    return entry->second->QueryInterface(riid, ppv);
}
