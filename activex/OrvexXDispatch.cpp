/*
 * Maps script-style late-bound calls onto the typed IOrvexX interface through one static table,
 * kEntries, which pairs each dispatch id and name with its kind (method, property get or property
 * put), its exact argument count and a handler lambda. A caller first turns a member name into an
 * id with OrvexXIDsOfNames, then calls InvokeOrvexX with that id and the call flags. InvokeOrvexX
 * picks the matching entry, checks the argument count and wraps the DISPPARAMS in a TDispatchArgs.
 * The handler converts each positional argument with a type check, calls the IOrvexX member, and
 * TDispatchArgs::Out packs the out-value into the result VARIANT through the ToVariant overloads.
 * The table is never modified after static initialisation, so both entry points only read it.
 */
#include "activex/OrvexXDispatch.h"

#include <type_traits>
#include <vector>

namespace {

// ToVariant is an overload set chosen by TDispatchArgs::Out from the static type of each handler's
// out-value. Handlers in the table declare out-values of type int32_t, VARIANT_BOOL, float, DATE,
// BSTR, VARIANT and several T-prefixed types, so each of those must resolve to one overload here.
// Plain 32-bit integer results such as COM_Port or ERRORLOG_Count become I4 variants.
VARIANT ToVariant(int32_t v) { return VARIANT::I4(v); }
// The comparison against zero makes every nonzero VARIANT_BOOL the same boolean, so an interface
// member that reports true as 1 and one that reports it as -1 give the script identical results.
// Visible, Disconnect, Pause and most TEST_ and TESTBENCH_ results take this path.
VARIANT ToVariant(VARIANT_BOOL v) { return VARIANT::Bool(v != 0); }
// Float results stay single precision as R4 variants rather than being widened. TEST_AverageTin
// and TEST_AverageTout are the table's float results.
VARIANT ToVariant(float v) { return VARIANT::R4(v); }
// DATE results get their own Date variant so the script receives a date-typed value instead of a
// bare number. The ERRORLOG_DateTime, ERRORLOG_ErrorFlag and ERRORLOG_ErrorMask handlers declare
// DATE out-values and land here.
VARIANT ToVariant(DATE v) { return VARIANT::Date(v); }
// String results such as Connect_Generation, GetAreaDump or the HEADER_ and DR_ string members are
// handed to VARIANT::Str with the BSTR the interface member filled in. If the member returned S_OK
// without setting it, the value-initialised BSTR from the handler is what gets passed.
VARIANT ToVariant(const BSTR& v) { return VARIANT::Str(v); }
// Members that already produce a VARIANT, such as ReadVariable, GetVariableValue,
// DATALOG_GetRecordValue and TESTBENCH_ReadResult, have their result returned unchanged with no
// conversion.
VARIANT ToVariant(const VARIANT& v) { return v; }
// The enable_if restricts this template to enum types. Without it the template would be an exact
// match for any argument type with no better overload, for example a short, and would quietly wrap
// it as I4. With it, only enum results are caught, while int32_t and the other listed types still
// go to their non-template overloads.
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
VARIANT ToVariant(E v) {
    // The enum's value is cast to int32_t, so an enum result reaches the script as an ordinary I4
    // number. For example, a TConnectStatus enumerator whose value is 2 arrives as the integer 2,
    // and the script sees no enum name.
    return VARIANT::I4(static_cast<int32_t>(v));
}

// Lists the variant types that Long and Bool accept. VT_BOOL counts as an integer, so a script
// boolean can feed a Long parameter and an integer can feed a Bool parameter. Types not listed
// here, such as VT_I8, VT_UI4 or VT_R8, are rejected with a type mismatch rather than converted.
// For example, 3.0 passed as a double to Connect's single Long argument makes the call fail with
// DISP_E_TYPEMISMATCH instead of being rounded to 3.
bool IsInteger(VARTYPE vt) {
    return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_UI1 || vt == VT_UI2 || vt == VT_BOOL;
}

// Folds only the ASCII letters A to Z. For example, u'Q' (0x51) becomes 0x51 - 0x41 + 0x61 = 0x71,
// which is u'q'. Accented or other non-ASCII characters pass through unchanged, so name matching
// is case-insensitive for ASCII names only.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Compares the caller's UTF-16 name a with a table name b that is stored as narrow char. Both must
// be zero-terminated, because the loop has no length limit.
bool SameName(const char16_t* a, const char* b) {
    // The loop stops at the first terminator in either string. Each narrow byte goes through
    // unsigned char before widening, so a byte of 0x80 or above maps to 0x0080 to 0x00FF instead
    // of being sign-extended to a large char16_t value that could never compare equal.
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(static_cast<char16_t>(static_cast<unsigned char>(*b)))) return false;
    // Both strings must end at the same position, so a prefix does not match. For example,
    // u"visible" matches "Visible", but u"VisibleX" stops with *a still 'X' and returns false, and
    // so does u"Vis".
    return *a == 0 && *b == 0;
}

// Positions of IOrvexX in slot order.
const std::vector<TDispatchEntry> kEntries = {
    {5, "Visible", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.get_Visible(&v), r, v); }},
    {5, "Visible", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Bool(0); if (a.Failed()) return a.Error(); return x.put_Visible(a0); }},
    {1, "COM_Port", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_COM_Port(&v), r, v); }},
    {2, "COM_Speed", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_COM_Speed(&v), r, v); }},
    {3, "COM_DTROption", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_COM_DTROption(&v), r, v); }},
    {3, "COM_DTROption", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_COM_DTROption(a0); }},
    {4, "COM_RTSOption", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_COM_RTSOption(&v), r, v); }},
    {4, "COM_RTSOption", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_COM_RTSOption(a0); }},
    {6, "SetRTS", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.SetRTS(&v), r, v); }},
    {7, "ResetRTS", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.ResetRTS(&v), r, v); }},
    {8, "SetDTR", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.SetDTR(&v), r, v); }},
    {9, "ResetDTR", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.ResetDTR(&v), r, v); }},
    {10, "Connect_Speed", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_Connect_Speed(&v), r, v); }},
    {11, "Connect_Generation", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_Connect_Generation(&v), r, v); }},
    {12, "Connect_ProductType", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { TProductType v{}; return a.Out(x.get_Connect_ProductType(&v), r, v); }},
    {13, "Connect_MetrologicalVersion", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_Connect_MetrologicalVersion(&v), r, v); }},
    {14, "Connect_ApplicativeVersion", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_Connect_ApplicativeVersion(&v), r, v); }},
    {15, "Connect_ProductState", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_Connect_ProductState(&v), r, v); }},
    {16, "Connect_FabricationNumber", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_Connect_FabricationNumber(&v), r, v); }},
    {17, "Connect_CustomerNumber", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_Connect_CustomerNumber(&v), r, v); }},
    {18, "Connect", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); TConnectStatus v{}; return a.Out(x.Connect(a0, &v), r, v); }},
    {19, "Disconnect", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.Disconnect(&v), r, v); }},
    {26, "MapFolder", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_MapFolder(&v), r, v); }},
    {26, "MapFolder", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); if (a.Failed()) return a.Error(); return x.put_MapFolder(a0); }},
    {27, "ReadVariable", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); const auto a2 = a.Str(2); if (a.Failed()) return a.Error(); VARIANT v{}; return a.Out(x.ReadVariable(static_cast<TMemoryType>(a0), a1, a2, &v), r, v); }},
    {28, "RAMAnywhereReading", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.RAMAnywhereReading(a0, a1, &v), r, v); }},
    {29, "EEPAnywhereReading", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.EEPAnywhereReading(a0, a1, &v), r, v); }},
    {30, "ReadArea", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); TReadStatus v{}; return a.Out(x.ReadArea(static_cast<TMemoryType>(a0), a1, &v), r, v); }},
    {31, "GetVariableValue", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); const auto a2 = a.Str(2); if (a.Failed()) return a.Error(); VARIANT v{}; return a.Out(x.GetVariableValue(static_cast<TMemoryType>(a0), a1, a2, &v), r, v); }},
    {32, "GetErrorDescription", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.GetErrorDescription(static_cast<TErrorType>(a0), a1, &v), r, v); }},
    {33, "TestAreaChecksum", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); TTestAreaChecksum v{}; return a.Out(x.TestAreaChecksum(static_cast<TMemoryType>(a0), a1, &v), r, v); }},
    {34, "SetVariableValue", DISPATCH_METHOD, 4, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); const auto a2 = a.Str(2); const auto a3 = a.Variant(3); if (a.Failed()) return a.Error(); TSetVariableValue v{}; return a.Out(x.SetVariableValue(static_cast<TMemoryType>(a0), a1, a2, a3, &v), r, v); }},
    {35, "WriteArea", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); TWriteArea v{}; return a.Out(x.WriteArea(static_cast<TMemoryType>(a0), a1, &v), r, v); }},
    {36, "RAMCheckWriting", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.get_RAMCheckWriting(&v), r, v); }},
    {36, "RAMCheckWriting", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Bool(0); if (a.Failed()) return a.Error(); return x.put_RAMCheckWriting(a0); }},
    {37, "EEPCheckWriting", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.get_EEPCheckWriting(&v), r, v); }},
    {37, "EEPCheckWriting", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Bool(0); if (a.Failed()) return a.Error(); return x.put_EEPCheckWriting(a0); }},
    {38, "GetAreaVariableList", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.GetAreaVariableList(static_cast<TMemoryType>(a0), a1, &v), r, v); }},
    {39, "WriteVariable", DISPATCH_METHOD, 4, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); const auto a2 = a.Str(2); const auto a3 = a.Variant(3); if (a.Failed()) return a.Error(); TWriteVariable v{}; return a.Out(x.WriteVariable(static_cast<TMemoryType>(a0), a1, a2, a3, &v), r, v); }},
    {40, "ResetValues", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.ResetValues(a0, &v), r, v); }},
    {41, "ManufacturerCommands", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.ManufacturerCommands(static_cast<TManufacturerCommands>(a0), a1, &v), r, v); }},
    {42, "DefaultConfigEEP", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); TDefaultConfEEP v{}; return a.Out(x.DefaultConfigEEP(a0, &v), r, v); }},
    {43, "PoxArea", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.PoxArea(static_cast<TMemoryType>(a0), a1, &v), r, v); }},
    {44, "MBUS_SetBaudrate", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MBUS_SetBaudrate(static_cast<TBaudrate>(a0), &v), r, v); }},
    {45, "RAMAnywhereWriting", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.RAMAnywhereWriting(a0, a1, &v), r, v); }},
    {46, "EEPAnywhereWriting", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.EEPAnywhereWriting(a0, a1, &v), r, v); }},
    {47, "EncodeT0", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.EncodeT0(a0, &v), r, v); }},
    {48, "DecodeT0", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.DecodeT0(a0, &v), r, v); }},
    {49, "ReadContiguousRAM", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); const auto a1 = a.Str(1); const auto a2 = a.Str(2); if (a.Failed()) return a.Error(); TReadContiguousRAM v{}; return a.Out(x.ReadContiguousRAM(a0, a1, a2, &v), r, v); }},
    {50, "Pause", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.Pause(&v), r, v); }},
    {51, "Resume", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.Resume(&v), r, v); }},
    {52, "SetVariableValueText", DISPATCH_METHOD, 4, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); const auto a2 = a.Str(2); const auto a3 = a.Str(3); if (a.Failed()) return a.Error(); TSetVariableValue v{}; return a.Out(x.SetVariableValueText(static_cast<TMemoryType>(a0), a1, a2, a3, &v), r, v); }},
    {53, "TEST_RunMode", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_RunMode(&v), r, v); }},
    {54, "TEST_BackgroundMode", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_BackgroundMode(&v), r, v); }},
    {55, "TEST_FullDisplay", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_FullDisplay(&v), r, v); }},
    {56, "TEST_NoDisplay", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_NoDisplay(&v), r, v); }},
    {57, "TEST_OddDisplay", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_OddDisplay(&v), r, v); }},
    {58, "TEST_EvenDisplay", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_EvenDisplay(&v), r, v); }},
    {59, "TEST_EEPROMLow", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_EEPROMLow(&v), r, v); }},
    {60, "TEST_EEPROMHigh", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_EEPROMHigh(&v), r, v); }},
    {61, "TEST_Temperature", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); TTestTemperature v{}; return a.Out(x.TEST_Temperature(a0, &v), r, v); }},
    {63, "TEST_GExp", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { TTestGExp v{}; return a.Out(x.TEST_GExp(&v), r, v); }},
    {64, "TEST_AverageTin", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { float v{}; return a.Out(x.TEST_AverageTin(&v), r, v); }},
    {65, "TEST_AverageTout", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { float v{}; return a.Out(x.TEST_AverageTout(&v), r, v); }},
    {66, "Optical", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.get_Optical(&v), r, v); }},
    {66, "Optical", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Bool(0); if (a.Failed()) return a.Error(); return x.put_Optical(a0); }},
    {62, "TEST_CRC", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_CRC(&v), r, v); }},
    {67, "VTrigCommandDelayMs", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_VTrigCommandDelayMs(&v), r, v); }},
    {67, "VTrigCommandDelayMs", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_VTrigCommandDelayMs(a0); }},
    {68, "T0CommandDelayMs", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_T0CommandDelayMs(&v), r, v); }},
    {68, "T0CommandDelayMs", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_T0CommandDelayMs(a0); }},
    {69, "TempCommandDelayMs", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_TempCommandDelayMs(&v), r, v); }},
    {69, "TempCommandDelayMs", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_TempCommandDelayMs(a0); }},
    {20, "CORR_TempCount", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_TempCount(&v), r, v); }},
    {20, "CORR_TempCount", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_CORR_TempCount(a0); }},
    {21, "CORR_QCount", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_QCount(&v), r, v); }},
    {21, "CORR_QCount", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_CORR_QCount(a0); }},
    {70, "CORR_ChecksumState", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_ChecksumState(&v), r, v); }},
    {22, "CORR_SetTempValues", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.CORR_SetTempValues(a0, a1, &v), r, v); }},
    {23, "CORR_GetTempValues", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.CORR_GetTempValues(a0, &v), r, v); }},
    {24, "CORR_SetQValues", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.CORR_SetQValues(a0, a1, &v), r, v); }},
    {71, "CORR_GetQValues", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.CORR_GetQValues(a0, &v), r, v); }},
    {72, "CORR_SetCorrectionValues", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); const auto a2 = a.Long(2); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.CORR_SetCorrectionValues(a0, a1, a2, &v), r, v); }},
    {73, "CORR_GetCorrectionValues", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.CORR_GetCorrectionValues(a0, a1, &v), r, v); }},
    {74, "CreateModemConnection", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); const auto a2 = a.Str(2); if (a.Failed()) return a.Error(); TModemConnection v{}; return a.Out(x.CreateModemConnection(a0, a1, a2, &v), r, v); }},
    {75, "CreateDirectConnection", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); TDirectConnection v{}; return a.Out(x.CreateDirectConnection(a0, a1, &v), r, v); }},
    {76, "TerminateModemConnection", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { TTerminateModemConnection v{}; return a.Out(x.TerminateModemConnection(&v), r, v); }},
    {79, "TerminateDirectConnection", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TerminateDirectConnection(&v), r, v); }},
    {77, "MODEM_DialCommand", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_MODEM_DialCommand(&v), r, v); }},
    {77, "MODEM_DialCommand", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); if (a.Failed()) return a.Error(); return x.put_MODEM_DialCommand(a0); }},
    {78, "MODEM_HangupCommand", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_MODEM_HangupCommand(&v), r, v); }},
    {78, "MODEM_HangupCommand", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); if (a.Failed()) return a.Error(); return x.put_MODEM_HangupCommand(a0); }},
    {80, "MODEM_CommandModeCommand", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_MODEM_CommandModeCommand(&v), r, v); }},
    {80, "MODEM_CommandModeCommand", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); if (a.Failed()) return a.Error(); return x.put_MODEM_CommandModeCommand(a0); }},
    {81, "MODEM_ConnectTimeout", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_MODEM_ConnectTimeout(&v), r, v); }},
    {81, "MODEM_ConnectTimeout", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_MODEM_ConnectTimeout(a0); }},
    {83, "CreateModemListeningConnection", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.CreateModemListeningConnection(a0, a1, &v), r, v); }},
    {82, "StopModemListeningConnection", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.StopModemListeningConnection(&v), r, v); }},
    {84, "IsModemListeningConnectionEstablished", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.IsModemListeningConnectionEstablished(&v), r, v); }},
    {85, "TEST_StartClock", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_StartClock(&v), r, v); }},
    {86, "TEST_StopClock", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_StopClock(&v), r, v); }},
    {87, "TEST_Microcomm", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_Microcomm(&v), r, v); }},
    {88, "TEST_RepetitionConnector", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_RepetitionConnector(&v), r, v); }},
    {89, "TEST_OptionBoard", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.TEST_OptionBoard(&v), r, v); }},
    {90, "TEST_ADC", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.TEST_ADC(&v), r, v); }},
    {91, "TEST_CreateManufacturerFlashBData", DISPATCH_METHOD, 8, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); const auto a1 = a.Date(1); const auto a2 = a.Long(2); const auto a3 = a.Long(3); const auto a4 = a.Str(4); const auto a5 = a.Str(5); const auto a6 = a.Long(6); const auto a7 = a.Str(7); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.TEST_CreateManufacturerFlashBData(a0, a1, a2, a3, a4, a5, static_cast<TCardType>(a6), a7, &v), r, v); }},
    {93, "TEST_StoreManufacturerData", DISPATCH_METHOD, 8, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); const auto a1 = a.Date(1); const auto a2 = a.Long(2); const auto a3 = a.Long(3); const auto a4 = a.Str(4); const auto a5 = a.Str(5); const auto a6 = a.Long(6); const auto a7 = a.Str(7); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.TEST_StoreManufacturerData(a0, a1, a2, a3, a4, a5, static_cast<TCardType>(a6), a7, &v), r, v); }},
    {96, "GetActivexPath", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.GetActivexPath(&v), r, v); }},
    {98, "TEST_ConfigureDeviceSpecific", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_ConfigureDeviceSpecific(&v), r, v); }},
    {99, "TEST_BP1", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { TTestBP v{}; return a.Out(x.TEST_BP1(&v), r, v); }},
    {100, "TEST_BP2", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { TTestBP v{}; return a.Out(x.TEST_BP2(&v), r, v); }},
    {108, "INTF_ChangeOutput", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.INTF_ChangeOutput(static_cast<TINTFOutput>(a0), static_cast<TINTFOutputLevel>(a1), &v), r, v); }},
    {109, "INTF_Command", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.INTF_Command(static_cast<TINTFCommand>(a0), a1, &v), r, v); }},
    {97, "TEST_Set3V", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_Set3V(&v), r, v); }},
    {95, "ReadStatus", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_ReadStatus(&v), r, v); }},
    {25, "GetAreaDump", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.GetAreaDump(static_cast<TMemoryType>(a0), a1, &v), r, v); }},
    {92, "LOG_StartLog", DISPATCH_METHOD, 4, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); const auto a2 = a.Str(2); const auto a3 = a.Str(3); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.LOG_StartLog(static_cast<TOrvexRootKey>(a0), a1, a2, a3, &v), r, v); }},
    {101, "Connect_TestVersion", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_Connect_TestVersion(&v), r, v); }},
    {102, "CORR_MainGridNumber", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_MainGridNumber(&v), r, v); }},
    {102, "CORR_MainGridNumber", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_CORR_MainGridNumber(a0); }},
    {103, "CORR_SecondaryGridNumber", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_SecondaryGridNumber(&v), r, v); }},
    {103, "CORR_SecondaryGridNumber", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_CORR_SecondaryGridNumber(a0); }},
    {104, "HEADER_C_Field_Hex", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_HEADER_C_Field_Hex(&v), r, v); }},
    {105, "HEADER_A_Field", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_HEADER_A_Field(&v), r, v); }},
    {106, "HEADER_CI_Field_Hex", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_HEADER_CI_Field_Hex(&v), r, v); }},
    {107, "HEADER_DeviceID", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_HEADER_DeviceID(&v), r, v); }},
    {110, "HEADER_ManufacturerID_Hex", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_HEADER_ManufacturerID_Hex(&v), r, v); }},
    {111, "HEADER_ManufacturerName", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_HEADER_ManufacturerName(&v), r, v); }},
    {112, "HEADER_Generation", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_HEADER_Generation(&v), r, v); }},
    {113, "HEADER_Medium", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_HEADER_Medium(&v), r, v); }},
    {114, "HEADER_MediumName", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_HEADER_MediumName(&v), r, v); }},
    {115, "HEADER_TransmissionCount", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_HEADER_TransmissionCount(&v), r, v); }},
    {116, "HEADER_Status", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_HEADER_Status(&v), r, v); }},
    {117, "HEADER_Signature", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_HEADER_Signature(&v), r, v); }},
    {118, "DR_DIFHex", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_DIFHex(a0, &v), r, v); }},
    {119, "DR_Function", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.DR_Function(a0, &v), r, v); }},
    {120, "DR_FunctionStr", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_FunctionStr(a0, &v), r, v); }},
    {121, "DR_DataField", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.DR_DataField(a0, &v), r, v); }},
    {122, "DR_DataFieldStr", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_DataFieldStr(a0, &v), r, v); }},
    {123, "DR_VIFHex", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_VIFHex(a0, &v), r, v); }},
    {124, "DR_DataHex", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_DataHex(a0, &v), r, v); }},
    {125, "DR_SecondaryVIFHex", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_SecondaryVIFHex(a0, &v), r, v); }},
    {126, "DR_VIFStr", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_VIFStr(a0, &v), r, v); }},
    {127, "DR_StorageNumber", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_StorageNumber(a0, &v), r, v); }},
    {128, "DR_Subunit", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.DR_Subunit(a0, &v), r, v); }},
    {129, "DR_Tariff", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.DR_Tariff(a0, &v), r, v); }},
    {130, "DR_DataValue", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_DataValue(a0, &v), r, v); }},
    {131, "DR_UnitStr", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); BSTR v{}; return a.Out(x.DR_UnitStr(a0, &v), r, v); }},
    {132, "DR_DataRecordNumber", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_DR_DataRecordNumber(&v), r, v); }},
    {133, "MBUS_SelectFrame", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); TOrvexReceiveError v{}; return a.Out(x.MBUS_SelectFrame(static_cast<TMBusFrames>(a0), &v), r, v); }},
    {134, "MBUS_REQUD2", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { TOrvexReceiveError v{}; return a.Out(x.MBUS_REQUD2(&v), r, v); }},
    {135, "MBUS_CompleteIdentification", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MBUS_CompleteIdentification(a0, a1, &v), r, v); }},
    {136, "MBUS_PartialIdentification", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MBUS_PartialIdentification(a0, &v), r, v); }},
    {137, "MBUS_SetDateTime", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Date(0); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MBUS_SetDateTime(a0, &v), r, v); }},
    {138, "MBUS_SetPrimaryAdress", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MBUS_SetPrimaryAdress(a0, &v), r, v); }},
    {139, "TEST_STDPulsesStart", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_STDPulsesStart(&v), r, v); }},
    {140, "TEST_AsyncMicrocomm", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_AsyncMicrocomm(&v), r, v); }},
    {141, "TEST_STDPulsesStop", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.TEST_STDPulsesStop(&v), r, v); }},
    {142, "INTF_StandAlone_Command", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); const auto a2 = a.Long(2); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.INTF_StandAlone_Command(static_cast<TINTFStandAloneCommand>(a0), static_cast<TINTFStandAloneCommandCode>(a1), a2, &v), r, v); }},
    {143, "CORR_SA_TempCount", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_SA_TempCount(&v), r, v); }},
    {143, "CORR_SA_TempCount", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_CORR_SA_TempCount(a0); }},
    {144, "CORR_SA_QCount", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_SA_QCount(&v), r, v); }},
    {144, "CORR_SA_QCount", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_CORR_SA_QCount(a0); }},
    {145, "CORR_SA_ChecksumState", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_SA_ChecksumState(&v), r, v); }},
    {146, "CORR_SA_SetTempValues", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.CORR_SA_SetTempValues(a0, a1, &v), r, v); }},
    {147, "CORR_SA_GetTempValues", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.CORR_SA_GetTempValues(a0, &v), r, v); }},
    {148, "CORR_SA_SetQValues", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.CORR_SA_SetQValues(a0, a1, &v), r, v); }},
    {149, "CORR_SA_GetQValues", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.CORR_SA_GetQValues(a0, &v), r, v); }},
    {150, "CORR_SA_SetCorrectionValues", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); const auto a2 = a.Long(2); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.CORR_SA_SetCorrectionValues(a0, a1, a2, &v), r, v); }},
    {151, "CORR_SA_GetCorrectionValues", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); int32_t v{}; return a.Out(x.CORR_SA_GetCorrectionValues(a0, a1, &v), r, v); }},
    {152, "CORR_SA_MainGridNumber", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_SA_MainGridNumber(&v), r, v); }},
    {152, "CORR_SA_MainGridNumber", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_CORR_SA_MainGridNumber(a0); }},
    {153, "CORR_SA_SecondaryGridNumber", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_CORR_SA_SecondaryGridNumber(&v), r, v); }},
    {153, "CORR_SA_SecondaryGridNumber", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_CORR_SA_SecondaryGridNumber(a0); }},
    {154, "TEST_GExpStandAlone", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { TTestGExp v{}; return a.Out(x.TEST_GExpStandAlone(&v), r, v); }},
    {155, "TEST_Reset3V", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TEST_Reset3V(&v), r, v); }},
    {156, "MBUS_Retries", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_MBUS_Retries(&v), r, v); }},
    {156, "MBUS_Retries", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_MBUS_Retries(a0); }},
    {157, "MBUS_DataloggingConfig", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MBUS_DataloggingConfig(a0, a1, &v), r, v); }},
    {158, "DATALOG_Download", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.DATALOG_Download(a0, a1, &v), r, v); }},
    {159, "DATALOG_DownloadStatus", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.DATALOG_DownloadStatus(&v), r, v); }},
    {160, "DATALOG_SetConfig", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.DATALOG_SetConfig(a0); }},
    {161, "DATALOG_GetRecordValue", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT v{}; return a.Out(x.DATALOG_GetRecordValue(a0, a1, &v), r, v); }},
    {162, "DATALOG_AbortDownload", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { return x.DATALOG_AbortDownload(); }},
    {94, "MODEM_SetAlertPhoneNumber", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MODEM_SetAlertPhoneNumber(static_cast<TModemCountryCode>(a0), a1, &v), r, v); }},
    {163, "MODEM_SetPhoneNumber", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Str(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MODEM_SetPhoneNumber(static_cast<TModemCountryCode>(a0), a1, &v), r, v); }},
    {164, "MODEM_SetCallDate", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Date(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MODEM_SetCallDate(static_cast<TModemCallActivation>(a0), a1, &v), r, v); }},
    {165, "ERRORLOG_Get", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.ERRORLOG_Get(&v), r, v); }},
    {166, "ERRORLOG_DateTime", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); DATE v{}; return a.Out(x.ERRORLOG_DateTime(a0, &v), r, v); }},
    {167, "ERRORLOG_ErrorFlag", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); DATE v{}; return a.Out(x.ERRORLOG_ErrorFlag(a0, &v), r, v); }},
    {168, "ERRORLOG_ErrorMask", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); DATE v{}; return a.Out(x.ERRORLOG_ErrorMask(a0, &v), r, v); }},
    {169, "ERRORLOG_Count", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_ERRORLOG_Count(&v), r, v); }},
    {170, "ModemListen", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.ModemListen(&v), r, v); }},
    {171, "ModemSendHangUpCommand", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.ModemSendHangUpCommand(&v), r, v); }},
    {172, "MBUS_SetPeakIntegTime", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MBUS_SetPeakIntegTime(a0, &v), r, v); }},
    {173, "MBUS_SetTariffThresholds", DISPATCH_METHOD, 4, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Float(1); const auto a2 = a.Long(2); const auto a3 = a.Float(3); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.MBUS_SetTariffThresholds(static_cast<TTariffMode>(a0), a1, static_cast<TTariffMode>(a2), a3, &v), r, v); }},
    {174, "MODEM_InitString", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_MODEM_InitString(&v), r, v); }},
    {174, "MODEM_InitString", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); if (a.Failed()) return a.Error(); return x.put_MODEM_InitString(a0); }},
    {175, "MBUS_VIFMainUnits", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_MBUS_VIFMainUnits(&v), r, v); }},
    {175, "MBUS_VIFMainUnits", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_MBUS_VIFMainUnits(a0); }},
    {177, "TESTBENCH_TemperatureTest", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); const auto a2 = a.Long(2); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.TESTBENCH_TemperatureTest(static_cast<TTemperatureMode>(a0), static_cast<TTempDiff>(a1), static_cast<TTempOut>(a2), &v), r, v); }},
    {178, "TESTBENCH_BatteryLevelTest", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TESTBENCH_BatteryLevelTest(&v), r, v); }},
    {179, "TESTBENCH_KdTTest", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TESTBENCH_KdTTest(&v), r, v); }},
    {180, "TESTBENCH_VolumeStart", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TESTBENCH_VolumeStart(&v), r, v); }},
    {181, "TESTBENCH_VolumeStop", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TESTBENCH_VolumeStop(&v), r, v); }},
    {182, "TESTBENCH_VolumeReset", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TESTBENCH_VolumeReset(&v), r, v); }},
    {183, "TESTBENCH_UltraxConfigRead", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.TESTBENCH_UltraxConfigRead(&v), r, v); }},
    {184, "TESTBENCH_ReadResult", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); VARIANT v{}; return a.Out(x.TESTBENCH_ReadResult(static_cast<TResultType>(a0), &v), r, v); }},
    {176, "TESTBENCH_TriggerAndReadTemp", DISPATCH_METHOD, 3, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.FloatRef(0); const auto a1 = a.FloatRef(1); const auto a2 = a.FloatRef(2); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.TESTBENCH_TriggerAndReadTemp(a0, a1, a2, &v), r, v); }},
    {185, "KT400_Set_ComIO_Config1", DISPATCH_METHOD, 20, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); const auto a2 = a.Long(2); const auto a3 = a.Long(3); const auto a4 = a.Long(4); const auto a5 = a.Long(5); const auto a6 = a.Long(6); const auto a7 = a.Long(7); const auto a8 = a.Long(8); const auto a9 = a.Long(9); const auto a10 = a.Long(10); const auto a11 = a.Long(11); const auto a12 = a.Long(12); const auto a13 = a.Long(13); const auto a14 = a.Str(14); const auto a15 = a.Long(15); const auto a16 = a.Long(16); const auto a17 = a.Long(17); const auto a18 = a.Long(18); const auto a19 = a.Long(19); if (a.Failed()) return a.Error(); return x.KT400_Set_ComIO_Config1(static_cast<TRelayType>(a0), static_cast<TRelayTypeMode>(a1), static_cast<TRelayType>(a2), static_cast<TRelayTypeMode>(a3), static_cast<TAnalogType>(a4), static_cast<TAnalogTypeMode>(a5), static_cast<TAnalogType>(a6), static_cast<TAnalogTypeMode>(a7), static_cast<TAnalogType>(a8), static_cast<TAnalogTypeMode>(a9), static_cast<TAnalogType>(a10), static_cast<TAnalogTypeMode>(a11), static_cast<TCommProtocol>(a12), static_cast<TWMConfig>(a13), a14, static_cast<TFormatCharLength>(a15), a16, static_cast<TFormatParity>(a17), static_cast<TFormatParityEn>(a18), a19); }},
    {186, "KT400_Set_ComIO_Config2", DISPATCH_METHOD, 16, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Float(0); const auto a1 = a.Float(1); const auto a2 = a.Float(2); const auto a3 = a.Float(3); const auto a4 = a.Float(4); const auto a5 = a.Float(5); const auto a6 = a.Float(6); const auto a7 = a.Float(7); const auto a8 = a.Float(8); const auto a9 = a.Float(9); const auto a10 = a.Long(10); const auto a11 = a.Long(11); const auto a12 = a.Str(12); const auto a13 = a.Str(13); const auto a14 = a.Long(14); const auto a15 = a.Long(15); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.KT400_Set_ComIO_Config2(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, static_cast<TWMPulseWeight>(a10), static_cast<TWMPulseWeight>(a11), a12, a13, static_cast<TBaudrate>(a14), a15, &v), r, v); }},
    {187, "USB", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.get_USB(&v), r, v); }},
    {187, "USB", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Bool(0); if (a.Failed()) return a.Error(); return x.put_USB(a0); }},
    {188, "ActivexPath", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_ActivexPath(&v), r, v); }},
    {201, "LanguageFile", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { BSTR v{}; return a.Out(x.get_LanguageFile(&v), r, v); }},
    {201, "LanguageFile", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Str(0); if (a.Failed()) return a.Error(); return x.put_LanguageFile(a0); }},
    {202, "WRX_Connect", DISPATCH_METHOD, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); TConnectStatus v{}; return a.Out(x.WRX_Connect(a0, &v), r, v); }},
    {203, "WRX_Write", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.WRX_Write(&v), r, v); }},
    {204, "WRX_Read", DISPATCH_METHOD, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { VARIANT_BOOL v{}; return a.Out(x.WRX_Read(&v), r, v); }},
    {205, "WRX_CustomerConfig", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_CustomerConfig(&v), r, v); }},
    {205, "WRX_CustomerConfig", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_CustomerConfig(a0); }},
    {206, "WRX_WeekDays1", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_WeekDays1(&v), r, v); }},
    {206, "WRX_WeekDays1", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_WeekDays1(a0); }},
    {207, "WRX_WeekDays2", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_WeekDays2(&v), r, v); }},
    {207, "WRX_WeekDays2", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_WeekDays2(a0); }},
    {208, "WRX_OpenHour1", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_OpenHour1(&v), r, v); }},
    {208, "WRX_OpenHour1", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_OpenHour1(a0); }},
    {209, "WRX_OpenHour2", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_OpenHour2(&v), r, v); }},
    {209, "WRX_OpenHour2", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_OpenHour2(a0); }},
    {210, "WRX_CloseHour1", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_CloseHour1(&v), r, v); }},
    {210, "WRX_CloseHour1", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_CloseHour1(a0); }},
    {211, "WRX_CloseHour2", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_CloseHour2(&v), r, v); }},
    {211, "WRX_CloseHour2", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_CloseHour2(a0); }},
    {212, "WRX_WakeUpLength1", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_WakeUpLength1(&v), r, v); }},
    {212, "WRX_WakeUpLength1", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_WakeUpLength1(a0); }},
    {213, "WRX_WakeUpLength2", DISPATCH_PROPERTYGET, 0, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { int32_t v{}; return a.Out(x.get_WRX_WakeUpLength2(&v), r, v); }},
    {213, "WRX_WakeUpLength2", DISPATCH_PROPERTYPUT, 1, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); if (a.Failed()) return a.Error(); return x.put_WRX_WakeUpLength2(a0); }},
    {214, "WRX_Command", DISPATCH_METHOD, 2, [](IOrvexX& x, TDispatchArgs& a, VARIANT* r) -> HRESULT { const auto a0 = a.Long(0); const auto a1 = a.Long(1); if (a.Failed()) return a.Error(); VARIANT_BOOL v{}; return a.Out(x.WRX_Command(static_cast<TWRXCommands>(a0), a1, &v), r, v); }},
};

}  // namespace

// DISPPARAMS stores arguments in reverse order, so the handler's logical index 0 (the first
// argument as written by the script) is the last element of rgvarg. With cArgs = 3, index 0 reads
// rgvarg[2] and index 2 reads rgvarg[0]. There is no bounds check here: the caller must keep index
// below cArgs. InvokeOrvexX ensures this by requiring cArgs to equal the entry's argument count
// before any handler runs.
const VARIANT* TDispatchArgs::At(uint32_t index) const { return &params_.rgvarg[params_.cArgs - 1 - index]; }

// Records a conversion failure for the argument at a logical index. The handler keeps converting
// its other arguments and only checks Failed() once afterwards.
void TDispatchArgs::Mismatch(uint32_t index) {
    // Only the first mismatch is kept. A handler converts every argument before checking Failed(),
    // so later bad arguments must not overwrite the position of the first one.
    if (Failed()) return;
    // Every converter reports the same error code, which the handler returns through Error() once
    // it sees Failed().
    error_ = DISP_E_TYPEMISMATCH;
    // The stored position is converted back to rgvarg order, the form that InvokeOrvexX passes out
    // through argErr. For example, with cArgs = 4 a mismatch at logical index 3 (the last script
    // argument) is reported as 0.
    errorArgument_ = params_.cArgs - 1 - index;
}

// Reads a 32-bit integer argument for both plain Long parameters and the many enum parameters that
// handlers later static_cast, such as TMemoryType or TBaudrate. The cast does not check the range,
// so any integer the script sends reaches the interface member.
int32_t TDispatchArgs::Long(uint32_t index) {
    const VARIANT* v = At(index);
    // Every accepted integer type, including VT_BOOL, is read through the lVal member.
    if (IsInteger(v->vt)) return v->lVal;
    Mismatch(index);
    // Zero is only a placeholder after a mismatch. Every handler checks Failed() before calling
    // into IOrvexX, so this value never reaches the interface.
    return 0;
}

// Accepts only VT_BOOL's neighbour VT_BSTR, with no coercion, so a number passed where a string is
// expected fails. For example, passing 12 to MapFolder's put makes the call fail instead of
// turning 12 into text.
BSTR TDispatchArgs::Str(uint32_t index) {
    const VARIANT* v = At(index);
    // Returns the caller's BSTR pointer as it stands. The handler passes it straight into the
    // interface member while the caller's DISPPARAMS still owns it.
    if (v->vt == VT_BSTR) return v->bstrVal;
    Mismatch(index);
    // An empty BSTR value is returned only so the handler has something to hold. The Failed()
    // check keeps it from being passed on.
    return BSTR();
}

// Performs no type check and never records a mismatch, so any variant type, including empty,
// reaches SetVariableValue and WriteVariable. Those members must handle whatever type arrives.
VARIANT TDispatchArgs::Variant(uint32_t index) { return *At(index); }

// Converts the accepted integer types to a VARIANT_BOOL for the property puts Visible,
// RAMCheckWriting, EEPCheckWriting, Optical and USB.
VARIANT_BOOL TDispatchArgs::Bool(uint32_t index) {
    const VARIANT* v = At(index);
    // The result is normalised to 1 or 0. For example, an lVal of 5 or of -1 gives 1, so the
    // interface sees one true value whatever the script sent.
    if (IsInteger(v->vt)) return v->lVal != 0 ? 1 : 0;
    Mismatch(index);
    return 0;
}

// Reads date parameters for TEST_CreateManufacturerFlashBData, TEST_StoreManufacturerData,
// MBUS_SetDateTime and MODEM_SetCallDate.
DATE TDispatchArgs::Date(uint32_t index) {
    const VARIANT* v = At(index);
    // VT_R8 is accepted along with VT_DATE, because both keep their value in dblVal. A script that
    // computes a date as a plain double can therefore pass it without converting it first. Integer
    // variants are rejected.
    if (v->vt == VT_DATE || v->vt == VT_R8) return v->dblVal;
    Mismatch(index);
    return 0;
}

// Reads single-precision parameters, such as the thresholds of MBUS_SetTariffThresholds and the
// first ten arguments of KT400_Set_ComIO_Config2.
float TDispatchArgs::Float(uint32_t index) {
    const VARIANT* v = At(index);
    // An R4 value is returned as it stands.
    if (v->vt == VT_R4) return v->fltVal;
    // An R8 value is narrowed to float, so precision beyond single precision is lost. For example,
    // 0.1 as a double becomes the nearest float, about 0.100000001. Integer variants are not
    // accepted: a script passing the literal 5 as VT_I4 to one of these parameters gets a type
    // mismatch.
    if (v->vt == VT_R8) return static_cast<float>(v->dblVal);
    Mismatch(index);
    return 0;
}

// Returns a pointer into the caller's own float storage so the interface member can write values
// back. TESTBENCH_TriggerAndReadTemp uses it for its three arguments.
float* TDispatchArgs::FloatRef(uint32_t index) {
    const VARIANT* v = At(index);
    // Requires exactly VT_R4 with VT_BYREF and a non-null reference. A float passed by value
    // (VT_R4 alone) or a by-reference double does not satisfy the check and is recorded as a
    // mismatch, so the member never receives a null or wrongly typed pointer.
    if (v->vt == (VT_R4 | VT_BYREF) && v->byref) return static_cast<float*>(v->byref);
    Mismatch(index);
    return nullptr;
}

// Shared by every handler that has an out-value. The handler passes the interface member's
// HRESULT, the caller's result slot and the local that the member filled in.
template <class T>
HRESULT TDispatchArgs::Out(HRESULT hr, VARIANT* result, const T& value) {
    // The result is written only on S_OK. Any other code, including other success codes, leaves
    // *result untouched, and a null result pointer from a caller that does not want a value is
    // skipped. In every case the member's HRESULT is passed back unchanged.
    if (hr == S_OK && result) *result = ToVariant(value);
    return hr;
}

// Resolves a member name to its dispatch id so that a later InvokeOrvexX call can find the entry.
// Only names[0], the member name, is looked up against the table.
HRESULT OrvexXIDsOfNames(const char16_t* const* names, uint32_t count, DISPID* ids) {
    // Null name or id arrays are rejected before anything is written.
    if (!names || !ids) return E_POINTER;
    // With zero names there is nothing to resolve, so the function succeeds without touching ids.
    if (count == 0) return S_OK;
    HRESULT hr = S_OK;
    // Starts from DISPID_UNKNOWN so that a null name, or a name with no match in the table, leaves
    // that marker in place.
    ids[0] = DISPID_UNKNOWN;
    // A null first name skips the search and leaves ids[0] as DISPID_UNKNOWN.
    if (names[0]) {
        // A linear scan in table order where the first match wins. A property's get and put
        // entries share both name and id, so whichever comes first gives the same id.
        for (const TDispatchEntry& e : kEntries) {
            // Matching is ASCII case-insensitive through SameName, so u"connect_speed" resolves to
            // the id of Connect_Speed.
            if (SameName(names[0], e.name)) {
                ids[0] = e.id;
                break;
            }
        }
    }
    // An unmatched member name makes the whole call report DISP_E_UNKNOWNNAME, while the remaining
    // outputs are still filled in below.
    if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    // Names after the first would be parameter names. No entry has named parameters, so each of
    // them gets DISPID_UNKNOWN and the call returns DISP_E_UNKNOWNNAME even when the member name
    // resolved. For example, count = 2 with u"Connect" yields ids[0] = 18, ids[1] = DISPID_UNKNOWN
    // and DISP_E_UNKNOWNNAME.
    for (uint32_t i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Finds the table entry for id and flags, checks the argument count, runs the entry's handler and
// returns its HRESULT. On a conversion failure it also reports which argument failed through
// argErr.
HRESULT InvokeOrvexX(IOrvexX& target, DISPID id, uint16_t flags, const DISPPARAMS* params, VARIANT* result,
                     uint32_t* argErr) {
    // A static object is zero-initialised, so this holds cArgs = 0 and no argument array. It
    // stands in for a null params pointer.
    static const DISPPARAMS noArguments;
    // A null params is treated as a call with no arguments, so zero-argument members such as Pause
    // still work. Members that take arguments then fail the count check.
    if (!params) params = &noArguments;
    // Any call that has the PROPERTYPUT bit set is handled only as a put, whatever other bits are
    // present.
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    const TDispatchEntry* entry = nullptr;
    // Searches by id in table order. The get and put entries of a property share an id, so the
    // kind test below chooses between them.
    for (const TDispatchEntry& e : kEntries) {
        if (e.id != id) continue;
        // A put matches only a PROPERTYPUT entry. Any other call matches a method or property-get
        // entry as long as the flags include METHOD or PROPERTYGET, so a property get can be
        // invoked as a method and the other way round. For example, id 5 with DISPATCH_PROPERTYGET
        // selects the Visible get entry, while id 5 with DISPATCH_PROPERTYPUT selects the put
        // entry.
        if (put ? e.kind == DISPATCH_PROPERTYPUT
                : e.kind != DISPATCH_PROPERTYPUT && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0) {
            entry = &e;
            break;
        }
    }
    // Reached when the id is not in the table, when a put targets a read-only property such as
    // Connect_Speed, or when the flags include neither PROPERTYPUT nor METHOD nor PROPERTYGET.
    if (!entry) return DISP_E_MEMBERNOTFOUND;
    // The argument count must match exactly; there are no optional arguments. For example,
    // ReadVariable requires 3, so a call with 2 stops here before any conversion. This check is
    // also what keeps every At() index below cArgs, because handlers only read indices from 0 to
    // the count minus one.
    if (params->cArgs != entry->argumentCount) return DISP_E_BADPARAMCOUNT;
    // The TDispatchArgs is created fresh for each call, so no mismatch state carries over between
    // calls.
    TDispatchArgs args(*params);
    // The handler converts the arguments, calls the IOrvexX member and, where the member has an
    // out-value, fills result through Out.
    const HRESULT hr = entry->invoke(target, args, result);
    // argErr is written only when a conversion failed and the caller supplied a pointer. It
    // receives the rgvarg-order position that Mismatch recorded for the first bad argument.
    if (args.Failed() && argErr) *argErr = args.ErrorArgument();
    // The handler's HRESULT is returned as it stands. That is the recorded conversion error, the
    // interface member's own code, or the code of a put or a void-style member.
    return hr;
}
