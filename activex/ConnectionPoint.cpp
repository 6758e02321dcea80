/*
 * Keeps the sinks of one outgoing interface. Each sink is held as the iid_ interface that Advise
 * obtained from it and is paired with a cookie. Reference counting goes to the container, so this
 * point lives exactly as long as its container. ForEachSink and Clear copy or swap the list while
 * holding the mutex, and call into sinks only after unlocking it.
 */
#include "activex/ConnectionPoint.h"

TConnectionPoint::TConnectionPoint(IConnectionPointContainer& container, const GUID& iid, size_t limit)
    : container_(container), iid_(iid), limit_(limit) {}

TConnectionPoint::~TConnectionPoint() { Clear(); }

HRESULT TConnectionPoint::QueryInterface(const GUID& riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppvObject = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

// The point has no count of its own, so a reference handed out through this interface keeps the
// whole container alive.
uint32_t TConnectionPoint::AddRef() { return container_.AddRef(); }

uint32_t TConnectionPoint::Release() { return container_.Release(); }

HRESULT TConnectionPoint::GetConnectionInterface(GUID* pIID) {
    if (!pIID) return E_POINTER;
    *pIID = iid_;
    return S_OK;
}

HRESULT TConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC) return E_POINTER;
    container_.AddRef();
    *ppCPC = &container_;
    return S_OK;
}

HRESULT TConnectionPoint::Advise(IUnknown* pUnkSink, uint32_t* pdwCookie) {
    // Every failure path leaves *pdwCookie at 0 once it is written below. Cookies start at 1, so 0
    // never names a connection.
    if (!pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink) return E_POINTER;
    void* sink = nullptr;
    // The reference this QueryInterface adds is the one stored in sinks_. It is given back by
    // Unadvise, by Clear, or just below when the limit is reached.
    if (FAILED(pUnkSink->QueryInterface(iid_, &sink))) return CONNECT_E_CANNOTCONNECT;
    {
        std::lock_guard lock(mutex_);
        if (sinks_.size() < limit_) {
            *pdwCookie = ++lastCookie_;
            sinks_.push_back({*pdwCookie, static_cast<IUnknown*>(sink)});
            return S_OK;
        }
    }
    static_cast<IUnknown*>(sink)->Release();
    return CONNECT_E_ADVISELIMIT;
}

HRESULT TConnectionPoint::Unadvise(uint32_t dwCookie) {
    IUnknown* sink = nullptr;
    {
        std::lock_guard lock(mutex_);
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if (it->cookie == dwCookie) {
                sink = it->sink;
                sinks_.erase(it);
                break;
            }
        }
    }
    if (!sink) return CONNECT_E_NOCONNECTION;
    // Released after the lock is dropped, because a sink's final Release may call back into this
    // point.
    sink->Release();
    return S_OK;
}

HRESULT TConnectionPoint::EnumConnections(void** ppEnum) {
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

void TConnectionPoint::ForEachSink(const std::function<void(IUnknown*)>& call) {
    std::vector<IUnknown*> snapshot;
    {
        std::lock_guard lock(mutex_);
        for (const TSink& s : sinks_) {
            s.sink->AddRef();
            snapshot.push_back(s.sink);
        }
    }
    // A sink unadvised while the loop runs is still called, because the snapshot holds its own
    // reference.
    for (IUnknown* sink : snapshot) {
        call(sink);
        sink->Release();
    }
}

void TConnectionPoint::Clear() {
    std::vector<TSink> sinks;
    {
        std::lock_guard lock(mutex_);
        sinks.swap(sinks_);
    }
    for (const TSink& s : sinks) s.sink->Release();
}
