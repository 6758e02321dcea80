#pragma once
// The types that cross the control's boundary, in the shape a host of an
// in-process automation control expects: result codes, identifiers, a UTF-16
// string with a null state (BSTR), a variant, booleans, dates, and the small
// set of base interfaces (IUnknown, IDispatch, error information, connection
// points). Header-only: a host uses them without linking any of the control's
// libraries. Every interface method returns a 32-bit result code and writes
// its out value through a pointer.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

using HRESULT = int32_t;
using DISPID = int32_t;
using VARIANT_BOOL = int16_t;  // in: non-zero is true; out: 1 or 0
using DATE = double;           // OLE date: days since 30 December 1899
using VARTYPE = uint16_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HRESULT(0x8002000Fu);
constexpr HRESULT CONNECT_E_NOCONNECTION = HRESULT(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = HRESULT(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = HRESULT(0x80040202u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
};

inline constexpr GUID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr GUID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr GUID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr GUID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr GUID IID_IPropertyNotifySink = {0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// A UTF-16 string standing for BSTR. A default-constructed string is null and
// reads as empty. A string handed out is the receiver's own copy.
class OleString {
public:
    OleString() = default;
    OleString(std::u16string text) : text_(std::move(text)), null_(false) {}
    OleString(const char16_t* text) : text_(text ? text : u""), null_(text == nullptr) {}

    bool isNull() const { return null_; }
    const std::u16string& text() const { return text_; }
    const char16_t* c_str() const { return text_.c_str(); }
    size_t length() const { return text_.size(); }

    friend bool operator==(const OleString& a, const OleString& b) { return a.text_ == b.text_; }

private:
    std::u16string text_;
    bool null_ = true;
};
using BSTR = OleString;

// Variant type numbers.
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_BYREF = 0x4000,
};

// A variant. Integers (VT_I1, VT_I2, VT_I4, VT_UI1, VT_UI2, VT_ERROR) and
// VT_BOOL (1 or 0) live in lVal, VT_R4 in fltVal, VT_R8 and VT_DATE in dblVal,
// VT_BSTR in bstrVal. With VT_BYREF set, byref is the address of a value of
// the base type (int16_t for VT_I2, int32_t for VT_I4, float, double, BSTR).
struct OleVariant {
    VARTYPE vt = VT_EMPTY;
    int32_t lVal = 0;
    float fltVal = 0;
    double dblVal = 0;
    BSTR bstrVal;
    void* byref = nullptr;

    static OleVariant Int(VARTYPE type, int32_t v) { OleVariant r; r.vt = type; r.lVal = v; return r; }
    static OleVariant I4(int32_t v) { return Int(VT_I4, v); }
    static OleVariant I2(int16_t v) { return Int(VT_I2, v); }
    static OleVariant Bool(bool v) { return Int(VT_BOOL, v ? 1 : 0); }
    static OleVariant R4(float v) { OleVariant r; r.vt = VT_R4; r.fltVal = v; return r; }
    static OleVariant R8(double v) { OleVariant r; r.vt = VT_R8; r.dblVal = v; return r; }
    static OleVariant Date(DATE v) { OleVariant r; r.vt = VT_DATE; r.dblVal = v; return r; }
    static OleVariant Str(BSTR v) { OleVariant r; r.vt = VT_BSTR; r.bstrVal = std::move(v); return r; }
    static OleVariant ByRef(VARTYPE type, void* address) { OleVariant r; r.vt = VARTYPE(type | VT_BYREF); r.byref = address; return r; }
};
using VARIANT = OleVariant;

// Invoke's flags, and the named argument of a property put.
constexpr uint16_t DISPATCH_METHOD = 1;
constexpr uint16_t DISPATCH_PROPERTYGET = 2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_UNKNOWN = -1;

// Arguments of Invoke, the last argument first (rgvarg[0] is the last one).
struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    uint32_t cArgs = 0;
    uint32_t cNamedArgs = 0;
};

struct EXCEPINFO {
    uint16_t wCode = 0;
    BSTR bstrSource;
    BSTR bstrDescription;
    HRESULT scode = 0;
};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const GUID& riid, void** ppvObject) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(uint32_t* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(uint32_t iTInfo, uint32_t lcid, void** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(const GUID& riid, const char16_t* const* rgszNames, uint32_t cNames,
                                  uint32_t lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, const GUID& riid, uint32_t lcid, uint16_t wFlags,
                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                           uint32_t* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};

// The thread's current error object, as the control's GetErrorInfo hands it out.
class IErrorInfo : public IUnknown {
public:
    virtual HRESULT GetGUID(GUID* pGUID) = 0;
    virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
    virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
    virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetHelpContext(uint32_t* pdwHelpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

class ISupportErrorInfo : public IUnknown {
public:
    // S_OK when the interface reports errors through the thread's error object.
    virtual HRESULT InterfaceSupportsErrorInfo(const GUID& riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

class IConnectionPointContainer;

class IConnectionPoint : public IUnknown {
public:
    virtual HRESULT GetConnectionInterface(GUID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, uint32_t* pdwCookie) = 0;
    virtual HRESULT Unadvise(uint32_t dwCookie) = 0;
    virtual HRESULT EnumConnections(void** ppEnum) = 0;  // not implemented

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    virtual HRESULT EnumConnectionPoints(void** ppEnum) = 0;  // not implemented
    virtual HRESULT FindConnectionPoint(const GUID& riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

class IPropertyNotifySink : public IUnknown {
public:
    virtual HRESULT OnChanged(DISPID dispID) = 0;
    // S_OK allows the change, S_FALSE refuses it.
    virtual HRESULT OnRequestEdit(DISPID dispID) = 0;

protected:
    ~IPropertyNotifySink() = default;
};
