/*
 * Gives the product drivers their shared calls to the control: typed getters and setters on the
 * control's image, and area transfers through the application object. Each call turns the
 * control's status code into a bool, in which only the success code counts as true. Every area
 * transfer passes AreaPauseMs as its pause.
 */
#include "configuration_suite/calibration/CalibProduct.h"

#include <cmath>

#include "configuration_suite/shell/OrvexClass.h"

namespace {

constexpr int AreaPauseMs = 1000;

}  // namespace

TCalibProduct::TCalibProduct(const TApplicationVariables* variables, TOrvexClass* orvexClass)
    : Intf(variables), OrvexClass(orvexClass) {}

TCalibProduct::~TCalibProduct() = default;

// Only stores the flag for the window to read; it never fails.
bool TCalibProduct::SetLockAfterCalibration(bool lock) {
    LockAfterCalibration = lock;
    return true;
}

VARIANT TCalibProduct::GetVariable(TMemoryType memory, const QString& area, const QString& variable) {
    return Intf.GetVariableValue(memory, area, variable);
}

int32_t TCalibProduct::GetInteger(TMemoryType memory, const QString& area, const QString& variable) {
    return VariantToInt(GetVariable(memory, area, variable));
}

float TCalibProduct::GetFloat(TMemoryType memory, const QString& area, const QString& variable) {
    return VariantToFloat(GetVariable(memory, area, variable));
}

// Parses text with toLongLong, which gives 0 for text it cannot parse. A double is rounded half
// away from zero, so 2.5 gives 3. Any other type passes through the 32-bit VariantToInt.
int64_t TCalibProduct::GetInt64(TMemoryType memory, const QString& area, const QString& variable) {
    const VARIANT value = GetVariable(memory, area, variable);
    if (value.vt == VT_BSTR) return FromBstr(value.bstrVal).toLongLong();
    if (value.vt == VT_R8) return std::llround(value.dblVal);
    return VariantToInt(value);
}

bool TCalibProduct::SetVariable(TMemoryType memory, const QString& area, const QString& variable,
                                const VARIANT& value) {
    // Any status other than SETVALUE_OK, including partial acceptance codes, reads as false.
    return Intf.SetVariableValue(memory, area, variable, value) == SETVALUE_OK;
}

bool TCalibProduct::ReadArea(TMemoryType memory, const QString& area) {
    return OrvexClass->ReadArea(memory, area, AreaPauseMs) == READSTATUS_OK;
}

bool TCalibProduct::WriteArea(TMemoryType memory, const QString& area) {
    return OrvexClass->WriteArea(memory, area, AreaPauseMs) == WRITEAREA_OK;
}

bool TCalibProduct::ManufacturerCommand(TManufacturerCommands command, int32_t pulses) {
    return Intf.ManufacturerCommands(command, pulses);
}

bool TCalibProduct::StandAloneCommand(TINTFStandAloneCommand command, TINTFStandAloneCommandCode code,
                                      int32_t parameter) {
    return Intf.INTF_StandAlone_Command(command, code, parameter);
}

// Only READCONTIGUOUS_SUCCESS counts; the span's bounds are variable names inside the one area.
bool TCalibProduct::ReadContiguousRAM(const QString& area, const QString& from, const QString& to) {
    return Intf.ReadContiguousRAM(area, from, to) == READCONTIGUOUS_SUCCESS;
}
