// The control class: lifetime, interfaces, error report, dispatch, events and
// the members with logic of their own (Visible, ActivexPath).
#include "activex/OrvexXImpl.h"

#include "activex/ErrorInfo.h"
#include "activex/LibraryPath.h"
#include "activex/OleConversion.h"
#include "activex/OrvexXDispatch.h"

namespace {

// Message passed to ReportError when Guarded catches something that is not a std::exception.
constexpr const char* kUnknownException = "Unknown exception in the control";
// The largest size_t value, given as the sink limit of the property-notify point, while the event
// point gets OrvexXMaxEventSinks.
constexpr size_t kNoSinkLimit = size_t(-1);

}  // namespace

TOrvexXImpl::TOrvexXImpl()
    : events_(*this, IID_IOrvexXEvents, OrvexXMaxEventSinks),
      propertyNotify_(*this, IID_IPropertyNotifySink, kNoSinkLimit),
      orvex_(std::make_unique<TOrvex>()) {
    // The button's callbacks capture this, so the destructor sets them back to null before the
    // object goes away.
    button_.OnClick = [this] { FireOnClick(); };
    button_.OnKeyPress = [this](char& key) { FireOnKeyPress(key); };
}

// The order of teardown is to release orvex_ first, then drop every connected sink, then detach
// the button's callbacks.
TOrvexXImpl::~TOrvexXImpl() {
    orvex_.reset();
    events_.Clear();
    propertyNotify_.Clear();
    button_.OnClick = nullptr;
    button_.OnKeyPress = nullptr;
}

HRESULT TOrvexXImpl::QueryInterface(const GUID& riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    // IUnknown, IDispatch and IOrvexX all yield the same IOrvexX pointer, so one object compares
    // equal through any of the three.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IOrvexX) {
        *ppvObject = static_cast<IOrvexX*>(this);
    } else if (riid == IID_ISupportErrorInfo) {
        *ppvObject = static_cast<ISupportErrorInfo*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
        *ppvObject = static_cast<IConnectionPointContainer*>(this);
    } else {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    // A successful query hands out a counted reference that the caller must Release.
    AddRef();
    return S_OK;
}

uint32_t TOrvexXImpl::AddRef() { return refs_.add(); }

uint32_t TOrvexXImpl::Release() {
    // The count is kept in a local because refs_ no longer exists after delete this.
    const uint32_t left = refs_.release();
    if (left == 0) delete this;
    return left;
}

HRESULT TOrvexXImpl::GetTypeInfoCount(uint32_t* pctinfo) {
    // No type information is offered, so clients must go through GetIDsOfNames and Invoke; the
    // count is still set to 0 for callers that read it.
    if (pctinfo) *pctinfo = 0;
    return E_NOTIMPL;
}

HRESULT TOrvexXImpl::GetTypeInfo(uint32_t, uint32_t, void** ppTInfo) {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT TOrvexXImpl::GetIDsOfNames(const GUID&, const char16_t* const* rgszNames, uint32_t cNames, uint32_t,
                                   DISPID* rgDispId) {
    return OrvexXIDsOfNames(rgszNames, cNames, rgDispId);
}

HRESULT TOrvexXImpl::Invoke(DISPID dispIdMember, const GUID&, uint32_t, uint16_t wFlags, DISPPARAMS* pDispParams,
                            VARIANT* pVarResult, EXCEPINFO* pExcepInfo, uint32_t* puArgErr) {
    const HRESULT hr = InvokeOrvexX(*this, dispIdMember, wFlags, pDispParams, pVarResult, puArgErr);
    // Only DISP_E_EXCEPTION fills EXCEPINFO. It is reset first, then given the source and
    // description of the thread's current error object, if there is one.
    if (hr == DISP_E_EXCEPTION && pExcepInfo) {
        *pExcepInfo = EXCEPINFO();
        pExcepInfo->scode = hr;
        if (IErrorInfo* info = PeekThreadErrorInfo()) {
            info->GetSource(&pExcepInfo->bstrSource);
            info->GetDescription(&pExcepInfo->bstrDescription);
            info->Release();
        }
    }
    return hr;
}

// Only IOrvexX reports failures through error info; any other interface gets S_FALSE.
HRESULT TOrvexXImpl::InterfaceSupportsErrorInfo(const GUID& riid) { return riid == IID_IOrvexX ? S_OK : S_FALSE; }

HRESULT TOrvexXImpl::EnumConnectionPoints(void** ppEnum) {
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT TOrvexXImpl::FindConnectionPoint(const GUID& riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    // The embedded connection points are returned with one added reference each.
    if (riid == IID_IOrvexXEvents) *ppCP = &events_;
    else if (riid == IID_IPropertyNotifySink) *ppCP = &propertyNotify_;
    else return CONNECT_E_NOCONNECTION;
    (*ppCP)->AddRef();
    return S_OK;
}

// Runs body while holding orvex_'s call lock, inside Guarded. The lock is released at scope end
// even when body throws, and the exception becomes an HRESULT.
HRESULT TOrvexXImpl::Action(const std::function<void()>& body) {
    return Guarded([&] {
        const TOrvex::TCallLock lock = orvex_->LockCalls();
        body();
    });
}

// Returns S_OK if step finishes; any exception becomes the result of ReportError.
HRESULT TOrvexXImpl::Guarded(const std::function<void()>& step) {
    try {
        step();
        return S_OK;
    } catch (const std::exception& e) {
        return ReportError(IID_IOrvexX, e.what());
    } catch (...) {
        return ReportError(IID_IOrvexX, kUnknownException);
    }
}

// ------------------------------------------------------------------ events

void TOrvexXImpl::FireOnClick() {
    // OnClick takes no arguments, and every sink's Invoke result is ignored.
    events_.ForEachSink([](IUnknown* sink) {
        DISPPARAMS none;
        static_cast<IDispatch*>(sink)->Invoke(DISPID_OrvexX_OnClick, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr,
                                              nullptr, nullptr);
    });
}

void TOrvexXImpl::FireOnKeyPress(char& key) {
    // Sign-extends through int8_t, so char 0xE9 reaches the sinks as -23 in a by-reference VT_I2
    // that each sink may rewrite.
    int16_t value = static_cast<int8_t>(key);
    events_.ForEachSink([&value](IUnknown* sink) {
        VARIANT argument = VARIANT::ByRef(VT_I2, &value);
        DISPPARAMS params;
        params.rgvarg = &argument;
        params.cArgs = 1;
        static_cast<IDispatch*>(sink)->Invoke(DISPID_OrvexX_OnKeyPress, IID_NULL, 0, DISPATCH_METHOD, &params,
                                              nullptr, nullptr, nullptr);
    });
    // Keeps only the low byte: a sink writing 321 (0x141) gives key 0x41, and -23 gives back 0xE9.
    key = static_cast<char>(value & 0xFF);
}

// ------------------------------------------------- members of their own

HRESULT TOrvexXImpl::get_Visible(VARIANT_BOOL* Value) {
    // Reads button_ through UnlockedMember rather than Action, so it does not take orvex_'s call
    // lock.
    return UnlockedMember(Value, [&] { return ToVariantBool(button_.Visible()); });
}

HRESULT TOrvexXImpl::put_Visible(VARIANT_BOOL Value) {
    bool refused = false;
    const HRESULT hr = Guarded([&] {
        propertyNotify_.ForEachSink([&refused](IUnknown* sink) {
            // Once any sink answers S_FALSE, later sinks are not asked.
            if (!refused && static_cast<IPropertyNotifySink*>(sink)->OnRequestEdit(DISPID_Visible) == S_FALSE)
                refused = true;
        });
        // A refusal leaves visibility unchanged and sends no OnChanged.
        if (refused) return;
        button_.SetVisible(Value != 0);
        propertyNotify_.ForEachSink(
            [](IUnknown* sink) { static_cast<IPropertyNotifySink*>(sink)->OnChanged(DISPID_Visible); });
    });
    // A refusal becomes S_FALSE, while an exception's HRESULT passes through as it is.
    return hr == S_OK && refused ? S_FALSE : hr;
}

HRESULT TOrvexXImpl::get_ActivexPath(BSTR* Value) {
    // The library's folder, converted from UTF-8 into the returned BSTR.
    return UnlockedMember(Value, [] { return FromUtf8(LibraryFolder()); });
}
