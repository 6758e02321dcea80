/*
 * Thin wrappers that turn each control call, an HRESULT plus an out-parameter, into a single
 * return value. A call that does not return S_OK maps to a fixed failure value: an empty VARIANT,
 * SETVALUE_VARIABLE_NOT_FOUND, READCONTIGUOUS_ERROR or false. Strings go through ToBstr.
 */
#pragma once
#include "activex/IOrvexX.h"
#include "configuration_suite/shell/OrvexClass.h"
inline VARIANT OrvexGetVariableValue(IOrvexX& x, TMemoryType m, const QString& a, const QString& v) {
    VARIANT r; if (x.GetVariableValue(m, ToBstr(a), ToBstr(v), &r) != S_OK) return VARIANT{}; return r; }
inline TSetVariableValue OrvexSetVariableValue(IOrvexX& x, TMemoryType m, const QString& a, const QString& v, const VARIANT& n) {
    TSetVariableValue r = SETVALUE_VARIABLE_NOT_FOUND; if (x.SetVariableValue(m, ToBstr(a), ToBstr(v), n, &r) != S_OK) return SETVALUE_VARIABLE_NOT_FOUND; return r; }
inline bool OrvexManufacturerCommands(IOrvexX& x, TManufacturerCommands c, int32_t p) {
    /* True needs both S_OK and a nonzero answer, so a successful call that answers zero also gives
       false. */
    VARIANT_BOOL r = 0; return x.ManufacturerCommands(c, p, &r) == S_OK && r != 0; }
inline bool OrvexINTF_StandAlone_Command(IOrvexX& x, TINTFStandAloneCommand c, TINTFStandAloneCommandCode cc, int32_t p) {
    VARIANT_BOOL r = 0; return x.INTF_StandAlone_Command(c, cc, p, &r) == S_OK && r != 0; }
inline TReadContiguousRAM OrvexReadContiguousRAM(IOrvexX& x, const QString& a, const QString& f, const QString& t) {
    TReadContiguousRAM r = READCONTIGUOUS_ERROR; if (x.ReadContiguousRAM(ToBstr(a), ToBstr(f), ToBstr(t), &r) != S_OK) return READCONTIGUOUS_ERROR; return r; }
