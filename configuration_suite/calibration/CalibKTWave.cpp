/*
 * Drives the flow meter inside the calculator through two areas: the EEPROM settings
 * "DeviceSpecific" and the RAM image of the flow meter's flash "DeviceSpecificFlash". Flash
 * changes follow one order: a maker's command copies the flash into the image, the image is read,
 * variables are set in it, and the image is written back. The EEPROM getters read only the image,
 * so a read of the settings area, as GetLockState makes, must come first.
 */
#include "configuration_suite/calibration/CalibKTWave.h"

namespace {

const QString Settings = QStringLiteral("DeviceSpecific");
const QString Flash = QStringLiteral("DeviceSpecificFlash");
const QString FlowData = QStringLiteral("FlowData");
// Index order matches TPeriods: 0 GExp, 1 VSon, 2 InSignalAmpl, 3 Qus, so Periods[i] always pairs
// with PeriodNames[i].
const QString PeriodNames[] = {QStringLiteral("Flow_PeriodGExp"), QStringLiteral("Flow_PeriodVSon"),
                               QStringLiteral("Flow_PeriodInSignalAmpl"), QStringLiteral("Flow_PeriodQus")};

}  // namespace

bool TCalibKTWave::StartOffsetMeasure() { return ManufacturerCommand(MANUF_TRIGGER_T0, 100); }

// The span read starts at DeltaT0Cumul, so a successful progress poll also brings in the cumul
// that GetOffsetMeasureResult then reads from the image.
int TCalibKTWave::GetOffsetMeasureProgress() {
    if (!ReadContiguousRAM(FlowData, QStringLiteral("DeltaT0Cumul"), QStringLiteral("DeltaT0PhaseMeasureNbDone")))
        return 255;
    return GetInteger(MEM_RAM, FlowData, QStringLiteral("DeltaT0PhaseMeasureNbDone"));
}

void TCalibKTWave::GetOffsetMeasureResult(int32_t& cumul, int64_t& cumulSquares) {
    cumul = GetInteger(MEM_RAM, FlowData, QStringLiteral("DeltaT0Cumul"));
    cumulSquares = GetInt64(MEM_RAM, FlowData, QStringLiteral("DeltaT0CumulCarre"));
}

// Reads the image without the refresh command, then stores half the offset as an 8-byte real; an
// offset of 3.0 is written as 1.5.
bool TCalibKTWave::SetFlowOffset(float offset) {
    return ReadArea(MEM_RAM, Flash) &&
           SetVariable(MEM_RAM, Flash, QStringLiteral("Flow_Offset"), VARIANT::R8(offset * 0.5)) &&
           WriteArea(MEM_RAM, Flash);
}

bool TCalibKTWave::RefreshFlash() {
    return ManufacturerCommand(MANUF_REFRESH_DEVICESPECIFICFLASH, 0) && ReadArea(MEM_RAM, Flash);
}

// K and CLQ change only after a successful refresh; on failure they keep their earlier values.
bool TCalibKTWave::GetFlowCoefficients() {
    if (!RefreshFlash()) return false;
    K = GetFloat(MEM_RAM, Flash, QStringLiteral("Flow_K"));
    CLQ = GetFloat(MEM_RAM, Flash, QStringLiteral("Flow_CurveLowQ"));
    return true;
}

// The flag is ignored. The chain stops at the first failing step, leaving the meter unwritten even
// if K was already set in the image.
bool TCalibKTWave::SetFlowCoefficients(bool) {
    return RefreshFlash() && SetVariable(MEM_RAM, Flash, QStringLiteral("Flow_K"), VARIANT::R4(K)) &&
           SetVariable(MEM_RAM, Flash, QStringLiteral("Flow_CurveLowQ"), VARIANT::R4(CLQ)) &&
           WriteArea(MEM_RAM, Flash);
}

bool TCalibKTWave::GetSamplingPeriods() {
    for (size_t i = 0; i < Periods.size(); ++i) Periods[i] = GetInteger(MEM_EEPROM, Settings, PeriodNames[i]);
    return true;
}

// All four periods are set in the image before a single WriteArea, so a refused value means
// nothing from this call reaches the EEPROM.
bool TCalibKTWave::SetSamplingPeriods(bool) {
    for (size_t i = 0; i < Periods.size(); ++i)
        if (!SetVariable(MEM_EEPROM, Settings, PeriodNames[i], VARIANT::I4(Periods[i]))) return false;
    return WriteArea(MEM_EEPROM, Settings);
}

// Makes no traffic; Qp is only as current as the last read of the settings area.
bool TCalibKTWave::GetQp() {
    Qp = GetInteger(MEM_EEPROM, Settings, QStringLiteral("Flow_Qp_Calculator"));
    return true;
}

// The calculator's lock is checked first, and if it is locked the flash is never touched. Any
// flash value other than UNLOCKED counts as the flow meter locked.
TCalibLockState TCalibKTWave::GetLockState() {
    if (!ReadArea(MEM_EEPROM, Settings)) return CalibCommunicationError;
    if (GetInteger(MEM_EEPROM, Settings, QStringLiteral("State_LockedState")) == LOCKED) return CalibCalculatorLocked;
    if (!RefreshFlash()) return CalibCommunicationError;
    return GetInteger(MEM_RAM, Flash, QStringLiteral("Flow_LockedState")) == UNLOCKED ? CalibUnlocked
                                                                                        : CalibFlowmeterLocked;
}

int32_t TCalibKTWave::GetFlowOffset() {
    if (!ReadArea(MEM_RAM, Flash)) return 0xffff;
    return GetInteger(MEM_RAM, Flash, QStringLiteral("Flow_Offset"));
}

bool TCalibKTWave::SendAfterRestart() { return true; }

// Writes into whatever the image holds from its last read, with no refresh first; Lock and Unlock
// differ only in the state they pass.
bool TCalibKTWave::SetFlowLockedState(int32_t state) {
    return SetVariable(MEM_RAM, Flash, QStringLiteral("Flow_LockedState"), VARIANT::I4(state)) &&
           WriteArea(MEM_RAM, Flash);
}

bool TCalibKTWave::Lock() { return SetFlowLockedState(LOCKED); }

bool TCalibKTWave::Restart() { return ManufacturerCommand(MANUF_RESTART_PRODUCT, 0); }

bool TCalibKTWave::Unlock() { return SetFlowLockedState(UNLOCKED); }
