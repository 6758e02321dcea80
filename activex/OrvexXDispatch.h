#pragma once
// IOrvexX through IDispatch: each accessor's dispatch identifier and name,
// and Invoke, which converts the variant arguments and calls the accessor's
// slot on any IOrvexX.
#include <cstdint>

#include "activex/IOrvexX.h"

// The arguments of one Invoke, read in declaration order (index 0 is the
// first). A reader that meets a variant of another type records
// DISP_E_TYPEMISMATCH and the argument's index.
class TDispatchArgs {
public:
    explicit TDispatchArgs(const DISPPARAMS& params) : params_(params) {}

    int32_t Long(uint32_t index);
    BSTR Str(uint32_t index);
    VARIANT Variant(uint32_t index);
    VARIANT_BOOL Bool(uint32_t index);
    DATE Date(uint32_t index);
    float Float(uint32_t index);
    float* FloatRef(uint32_t index);

    bool Failed() const { return error_ != S_OK; }
    HRESULT Error() const { return error_; }
    uint32_t ErrorArgument() const { return errorArgument_; }

    // Stores a slot's out value in *result (when there is one) after success.
    template <class T>
    HRESULT Out(HRESULT hr, VARIANT* result, const T& value);

private:
    const VARIANT* At(uint32_t index) const;
    void Mismatch(uint32_t index);

    const DISPPARAMS& params_;
    HRESULT error_ = S_OK;
    uint32_t errorArgument_ = 0;
};

// One accessor of IOrvexX as Invoke reaches it.
struct TDispatchEntry {
    DISPID id;
    const char* name;
    uint16_t kind;  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    uint32_t argumentCount;
    HRESULT (*invoke)(IOrvexX& target, TDispatchArgs& args, VARIANT* result);
};

// The identifiers of member names, compared without case; only the first
// name (the member's) is known: DISP_E_UNKNOWNNAME for the others.
HRESULT OrvexXIDsOfNames(const char16_t* const* names, uint32_t count, DISPID* ids);

// Calls the accessor of `id` that `flags` asks for: a put with
// DISPATCH_PROPERTYPUT, else the method or the get. DISP_E_MEMBERNOTFOUND for
// an unknown identifier or accessor, DISP_E_BADPARAMCOUNT for a wrong number
// of arguments, DISP_E_TYPEMISMATCH (with *argErr) for an argument of another
// type; otherwise the slot's own result.
HRESULT InvokeOrvexX(IOrvexX& target, DISPID id, uint16_t flags, const DISPPARAMS* params, VARIANT* result,
                     uint32_t* argErr);
