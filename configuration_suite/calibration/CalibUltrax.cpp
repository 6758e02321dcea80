/*
 * Implements the calibration driver for the interface product by reading and setting named
 * variables of two RAM areas: the device image, which holds the flow coefficients, offset,
 * periods, lock state and serial number, and the stand-alone counters of the offset measure.
 * Changes go to the image first; WriteAndCommit sends the image to the board's RAM and then asks
 * the board to copy everything to flash.
 */
#include "configuration_suite/calibration/CalibUltrax.h"

#include "configuration_suite/shell/OrvexClass.h"

namespace {

const QString Image = QStringLiteral("StandAlone_DeviceSpecific");
const QString Counters = QStringLiteral("StandAlone");
const QString PeriodNames[] = {QStringLiteral("Flow_PeriodGExp"), QStringLiteral("Flow_PeriodVSon"),
                               QStringLiteral("Flow_PeriodSignalAmpl"), QStringLiteral("Flow_PeriodQus")};

}  // namespace

bool TCalibUltrax::StartOffsetMeasure() { return StandAloneCommand(INTF_SA_COMMAND, INTF_SA_USOFFSET, 100); }

int TCalibUltrax::GetOffsetMeasureProgress() {
    // The counters from DeltaT0PhaseMeasureNbDone through DeltaT0CumulCarre are read in one block;
    // 255 stands for a failed read.
    if (!ReadContiguousRAM(Counters, QStringLiteral("DeltaT0PhaseMeasureNbDone"), QStringLiteral("DeltaT0CumulCarre")))
        return 255;
    return GetInteger(MEM_RAM, Counters, QStringLiteral("DeltaT0PhaseMeasureNbDone"));
}

void TCalibUltrax::GetOffsetMeasureResult(int32_t& cumul, int64_t& cumulSquares) {
    cumul = GetInteger(MEM_RAM, Counters, QStringLiteral("DeltaT0Cumul"));
    cumulSquares = GetInt64(MEM_RAM, Counters, QStringLiteral("DeltaT0CumulCarre"));
}

bool TCalibUltrax::SetFlowOffset(float offset) {
    // The variable holds half the offset, as a double: an offset of 40 is stored as 20.
    return SetVariable(MEM_RAM, Image, QStringLiteral("Flow_Offset"), VARIANT::R8(offset * 0.5)) &&
           WriteArea(MEM_RAM, Image) && StandAloneCommand(INTF_SA_WRITEALLFLASH, INTF_SA_NO_COMMAND_CODE, 0);
}

bool TCalibUltrax::GetFlowCoefficients() {
    K = GetFloat(MEM_RAM, Image, QStringLiteral("Flow_K"));
    CLQ = GetFloat(MEM_RAM, Image, QStringLiteral("Flow_CurveLowQ"));
    return true;
}

bool TCalibUltrax::WriteAndCommit() {
    return WriteArea(MEM_RAM, Image) &&
           OrvexClass->StandAloneCommand(INTF_SA_WRITEALLFLASH, INTF_SA_NO_COMMAND_CODE, 0, false);
}

bool TCalibUltrax::SetFlowCoefficients(bool final) {
    // The areas are read back first so that the commit sends the board's current values besides K
    // and CLQ; a final call stops after changing the image and leaves it for
    // SetSamplingPeriods(true) to send.
    if (!OrvexClass->ReadStandAloneAreas() ||
        !SetVariable(MEM_RAM, Image, QStringLiteral("Flow_K"), VARIANT::R4(K)) ||
        !SetVariable(MEM_RAM, Image, QStringLiteral("Flow_CurveLowQ"), VARIANT::R4(CLQ)))
        return false;
    return final || WriteAndCommit();
}

bool TCalibUltrax::GetSamplingPeriods() {
    for (size_t i = 0; i < Periods.size(); ++i) Periods[i] = GetInteger(MEM_RAM, Image, PeriodNames[i]);
    Serial = VariantToText(GetVariable(MEM_RAM, Image, QStringLiteral("SerialNumber")));
    return true;
}

bool TCalibUltrax::SetSamplingPeriods(bool final) {
    // A final write skips the read so that the K and CLQ just set in the image go to the board
    // with the periods.
    if (!final && !OrvexClass->ReadStandAloneAreas()) return false;
    for (size_t i = 0; i < Periods.size(); ++i)
        if (!SetVariable(MEM_RAM, Image, PeriodNames[i], VARIANT::I4(Periods[i]))) return false;
    const int32_t lockValue = final && LockAfterCalibration ? LOCKED : UNLOCKED;
    if (!SetVariable(MEM_RAM, Image, QStringLiteral("State_LockedState"), VARIANT::I4(lockValue)) ||
        !WriteAndCommit())
        return false;
    // Recorded only after the commit succeeded, so after a failed write Lock still sends the state
    // itself.
    if (lockValue == LOCKED) LockedByPeriodWrite = true;
    return true;
}

bool TCalibUltrax::GetQp() {
    Qp = GetInteger(MEM_RAM, Image, QStringLiteral("Flow_Qp"));
    return true;
}

TCalibLockState TCalibUltrax::GetLockState() {
    switch (OrvexClass->CheckProductConfigurable()) {
        // A result of 0 leads to the unlocked state only when the areas also load; 2 gives the
        // locked meter; any other value is a communication error. This driver never reports
        // CalibCalculatorLocked.
        case 0: return OrvexClass->ReadStandAloneAreas() ? CalibUnlocked : CalibCommunicationError;
        case 2: return CalibFlowmeterLocked;
        default: return CalibCommunicationError;
    }
}

int32_t TCalibUltrax::GetFlowOffset() { return GetInteger(MEM_RAM, Image, QStringLiteral("Flow_Offset")); }

bool TCalibUltrax::SendAfterRestart() { return StandAloneCommand(INTF_SA_COMMAND, INTF_SA_HFOUT_START, 0); }

bool TCalibUltrax::Lock() {
    if (LockedByPeriodWrite) return true;
    return SetVariable(MEM_RAM, Image, QStringLiteral("State_LockedState"), VARIANT::I4(LOCKED)) && WriteAndCommit();
}

bool TCalibUltrax::Restart() { return StandAloneCommand(INTF_SA_COMMAND, INTF_SA_RESET, 0); }

bool TCalibUltrax::Unlock() { return true; }
