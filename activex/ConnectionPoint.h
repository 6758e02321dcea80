#pragma once
// A connection point of the control: the sinks of one outgoing interface,
// guarded by a lock. It lives inside its container and counts references
// with it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "activex/OleTypes.h"

class TConnectionPoint : public IConnectionPoint {
public:
    // A sink must answer `iid` to its QueryInterface; at most `limit` sinks.
    TConnectionPoint(IConnectionPointContainer& container, const GUID& iid, size_t limit);
    ~TConnectionPoint();

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetConnectionInterface(GUID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // CONNECT_E_ADVISELIMIT once `limit` sinks are connected.
    HRESULT Advise(IUnknown* pUnkSink, uint32_t* pdwCookie) override;
    HRESULT Unadvise(uint32_t dwCookie) override;
    HRESULT EnumConnections(void** ppEnum) override;

    // Calls `call` with each sink's `iid` interface in turn, outside the
    // lock, holding a reference to the sink meanwhile.
    void ForEachSink(const std::function<void(IUnknown*)>& call);
    // Releases every sink.
    void Clear();

private:
    struct TSink {
        uint32_t cookie;
        IUnknown* sink;
    };

    IConnectionPointContainer& container_;
    const GUID iid_;
    const size_t limit_;
    std::mutex mutex_;
    std::vector<TSink> sinks_;
    uint32_t lastCookie_ = 0;
};
