// Production tests of a connected calculator: test conditions put into its
// RAM (request masks and queues of area General, single bits of raw RAM
// bytes, display patterns), the outcome read back and judged; and the
// manufacturing data block.
#include <cmath>
#include <limits>
#include <optional>

#include "activex/device/CommandData.h"
#include "activex/device/Orvex.h"
#include "activex/device/ProductParameters.h"
#include "mbus/ConversionTools.h"
#include "platform/Clock.h"

namespace {

// Area names used by the request-mask and queue helpers and by the device-specific and
// manufacturing code.
constexpr const char* General = "General";
constexpr const char* ManufacturingArea = "Manufacturing";
constexpr const char* DeviceSpecificArea = "DeviceSpecific";

// Raw RAM bytes and their bits.
constexpr int32_t RamStandardPulses = 24;  // whole byte: standard-pulse counter
// Byte addresses for RAMAnywhereReading and RAMAnywhereWriting; each bit constant below an address
// is a mask within that byte.
constexpr int32_t RamSupply = 29;
constexpr int32_t Supply3VBit = 0x04;
constexpr int32_t RamInputs = 32;
constexpr int32_t RepetitionInBit = 0x08;
constexpr int32_t Button1Bit = 0x40;  // set while not pushed
constexpr int32_t RamPorts = 33;
constexpr int32_t RepetitionOutBit = 0x10;
constexpr int32_t Supply3VHoldBit = 0x80;
// ClockBit is changed in both RamControl and RamClock by TEST_StartClock and TEST_StopClock.
constexpr int32_t RamControl = 34;
constexpr int32_t RepetitionEnableBit = 0x08;
constexpr int32_t RepetitionReleaseBit = 0x10;
constexpr int32_t ClockBit = 0x20;
constexpr int32_t RamClock = 38;
constexpr int32_t RamButton2 = 40;
constexpr int32_t Button2Bit = 0x02;  // set while not pushed
constexpr int32_t RamModes = 53;
constexpr int32_t OptionBoardBit = 0x02;
constexpr int32_t RunModeBit = 0x10;
constexpr int32_t RamDisplay = 147;

// 32 hex digits are 16 bytes, matching EEPROMTestPatternBytes; the read-back is compared as text.
constexpr const char* EEPROMTestPattern = "ABCDEF1234567890ABCDEF1234567890";
constexpr int32_t EEPROMTestPatternBytes = 16;
// The display patterns are 30 hex digits (15 bytes) written from RamDisplay on; RunModePattern is
// 32 digits (16 bytes).
constexpr const char* FullDisplayPattern = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
constexpr const char* NoDisplayPattern = "000000000000000000000000000000";
constexpr const char* EvenDisplayPattern = "7F77000000FE00FE00FE00FF01FF00";
constexpr const char* OddDisplayPattern = "8088FFFFFF01FF01FF00FF00FF00FF";
constexpr const char* RunModePattern = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";

// Requests of area General's masks and queues, and the error bits they report in.
constexpr int32_t GExpRequest = 0x0001;
// OptionDetectRequest and MicrocommRequest share 0x0100 but act on different variables: the
// acquisition-phase mask and the output-A-phase mask and queue.
constexpr int32_t TemperatureAcquisitionRequest = 0x0010;
constexpr int32_t TemperatureComputationRequest = 0x0002;
// Unlike the request bits, this bit is set in the mask, not cleared.
constexpr int32_t OptionDetectMaskBit = 0x0080;
constexpr int32_t OptionDetectRequest = 0x0100;
constexpr int32_t AdcRequest = 0x2000;
constexpr int32_t MicrocommRequest = 0x0100;
constexpr int32_t MicrocommErrorBit = 0x0400;
constexpr int32_t AsyncMicrocommRequest = 0x1000;
constexpr int32_t AsyncMicrocommErrorBit = 0x0800;
// Written to OptionDetect_Count before each option-board detection.
constexpr int32_t OptionDetectCount = 7;

// Pauses in milliseconds between queueing a request and reading its outcome.
constexpr int64_t AsyncMicrocommWaitMs = 600;
constexpr int64_t OptionBoardWaitMs = 4000;
constexpr int64_t AcquisitionWaitMs = 500;

// A measured T passes strictly between these.
constexpr double GExpLowerBound = 24000;
constexpr double GExpUpperBound = 32000;

// The RAM byte at the address; none when the read failed.
std::optional<int32_t> ReadRamByte(TOrvex& orvex, int32_t address) {
    // One byte is requested, so a good answer is exactly two hex digits; an answer of any other
    // length counts as a failed read.
    const std::string hex = orvex.RAMAnywhereReading(address, 1);
    if (hex.size() != 2) return std::nullopt;
    return HexToByte(hex);
}

// Byte update: the RAM byte read, `set` bits set and `clear` bits cleared,
// written back; false, with nothing written, when the read failed.
bool UpdateRamByte(TOrvex& orvex, int32_t address, int32_t set, int32_t clear) {
    const std::optional<int32_t> value = ReadRamByte(orvex, address);
    if (!value) return false;
    // Example: byte 0x35 with set 0x80 and clear 0x04 gives 0xB5 & ~0x04 = 0xB1; & 0xFF drops the
    // high bits that ~clear brings in.
    return orvex.RAMAnywhereWriting(address, ByteToHex((*value | set) & ~clear & 0xFF));
}

// A variable read from the meter; none when the read did not succeed.
std::optional<TVariant> ReadChecked(TOrvex& orvex, int32_t memory, const std::string& area,
                                    const std::string& variable) {
    // The returned value is trusted only when GetReadStatus reports READSTATUS_OK for this lookup.
    TVariant value = orvex.ReadVariable(memory, area, variable);
    if (orvex.GetReadStatus() != READSTATUS_OK) return std::nullopt;
    return value;
}

// Variable update of area General: read, bits changed, written back. A read
// that fails writes nothing, so the other bits of a mask or queue stay.
bool UpdateVariable(TOrvex& orvex, const std::string& variable, int32_t set, int32_t clear) {
    const std::optional<TVariant> value = ReadChecked(orvex, MEM_RAM, General, variable);
    if (!value) return false;
    // Example: mask 0x2113 with clear 0x2000 becomes 0x0113, and its other bits stay as they were.
    const int32_t changed = (value->asInt() | set) & ~clear;
    return orvex.WriteVariable(MEM_RAM, General, variable, TVariant::I4(changed)) == WRITEVARIABLE_OK;
}

// TEST_GExp's judgement of the measured T.
TTestGExp JudgeGExp(double t) {
    // TEST_GExp zeroes T before queueing, so a T still at 0 means no measurement replaced it.
    if (t == 0) return TEST_GEXP_NO_GEXP_DONE;
    // The bounds are exclusive: exactly 24000 or 32000 is out of bounds.
    if (t <= GExpLowerBound || t >= GExpUpperBound) return TEST_GEXP_VALUE_OUT_OF_BOUNDS;
    return TEST_GEXP_OK;
}

// Sum in single precision over the count; a quiet NaN without samples.
float AverageOf(const std::vector<float>& samples) {
    // Gives NaN when TEST_Temperature has not run, TempCount was zero or less, or the run failed
    // before its first sample.
    if (samples.empty()) return std::numeric_limits<float>::quiet_NaN();
    float sum = 0;
    for (float sample : samples) sum += sample;
    return sum / static_cast<float>(samples.size());
}

}  // namespace

// ------------------------------------------------------------ memory tests

bool TOrvex::TestEEPROMAt(int32_t address) {
    // The test pattern goes to the EEPROM address and is read back from the same place.
    if (!EEPAnywhereWriting(address, EEPROMTestPattern)) return false;
    // An empty read-back is a failure even after an acknowledged write.
    return EEPAnywhereReading(address, EEPROMTestPatternBytes) == EEPROMTestPattern;
}

bool TOrvex::TEST_BackgroundMode() {
    const TCallLock lock = LockCalls();
    return ManufacturerCommands(MANUF_BACKGROUND_MODE, 0);
}

bool TOrvex::TEST_EEPROMHigh() {
    const TCallLock lock = LockCalls();
    // Without product parameters, the EEPROM address is unknown and the test fails without
    // touching the meter.
    const TProductParameters* parameters = Impl->Context->Parameters.get();
    return parameters != nullptr && TestEEPROMAt(parameters->EEPROM_High);
}

bool TOrvex::TEST_EEPROMLow() {
    const TCallLock lock = LockCalls();
    const TProductParameters* parameters = Impl->Context->Parameters.get();
    return parameters != nullptr && TestEEPROMAt(parameters->EEPROM_Low);
}

bool TOrvex::TEST_FullDisplay() {
    const TCallLock lock = LockCalls();
    return RAMAnywhereWriting(RamDisplay, FullDisplayPattern);
}

bool TOrvex::TEST_NoDisplay() {
    const TCallLock lock = LockCalls();
    return RAMAnywhereWriting(RamDisplay, NoDisplayPattern);
}

bool TOrvex::TEST_EvenDisplay() {
    const TCallLock lock = LockCalls();
    return RAMAnywhereWriting(RamDisplay, EvenDisplayPattern);
}

bool TOrvex::TEST_OddDisplay() {
    const TCallLock lock = LockCalls();
    return RAMAnywhereWriting(RamDisplay, OddDisplayPattern);
}

bool TOrvex::TEST_RunMode() {
    const TCallLock lock = LockCalls();
    // Steps run in order (clock mode, display pattern, run-mode bit) and stop at the first
    // failure; earlier steps are not undone.
    if (WriteVariable(MEM_RAM, "Test", "ClockMode", TVariant::I4(CLOCKMODE_RUN)) != WRITEVARIABLE_OK) return false;
    if (!RAMAnywhereWriting(RamDisplay, RunModePattern)) return false;
    return UpdateRamByte(*this, RamModes, RunModeBit, 0);
}

bool TOrvex::TEST_CRC() {
    const TCallLock lock = LockCalls();
    const TProductParameters* parameters = Impl->Context->Parameters.get();
    if (parameters == nullptr) return false;
    const std::optional<TVariant> errors = ReadChecked(*this, MEM_RAM, General, "Error_Internal");
    // Passes only when Error_Internal was read and none of the Mask_CRC bits (0x0200 by default)
    // is set.
    return errors && (errors->asInt() & parameters->Mask_CRC) == 0;
}

// -------------------------------------------------------------- bit tests

bool TOrvex::TEST_StartClock() {
    const TCallLock lock = LockCalls();
    // The second byte is changed only when the first update succeeded.
    return UpdateRamByte(*this, RamControl, ClockBit, 0) && UpdateRamByte(*this, RamClock, ClockBit, 0);
}

bool TOrvex::TEST_StopClock() {
    const TCallLock lock = LockCalls();
    return UpdateRamByte(*this, RamControl, 0, ClockBit) && UpdateRamByte(*this, RamClock, 0, ClockBit);
}

bool TOrvex::TEST_Set3V() {
    const TCallLock lock = LockCalls();
    return UpdateRamByte(*this, RamSupply, Supply3VBit, 0);
}

bool TOrvex::TEST_Reset3V() {
    const TCallLock lock = LockCalls();
    // Resetting clears the hold bit in RamPorts as well as the supply bit that TEST_Set3V sets.
    return UpdateRamByte(*this, RamSupply, 0, Supply3VBit) && UpdateRamByte(*this, RamPorts, 0, Supply3VHoldBit);
}

bool TOrvex::TEST_RepetitionConnector() {
    const TCallLock lock = LockCalls();
    // Loop test: the enable bit is cleared, the output is driven high and the input must read
    // high, then the output is driven low and the input must read low, then the release bit is
    // cleared.
    if (!UpdateRamByte(*this, RamControl, 0, RepetitionEnableBit)) return false;
    if (!UpdateRamByte(*this, RamPorts, RepetitionOutBit, 0)) return false;
    const std::optional<int32_t> high = ReadRamByte(*this, RamInputs);
    if (!high || (*high & RepetitionInBit) == 0) return false;
    if (!UpdateRamByte(*this, RamPorts, 0, RepetitionOutBit)) return false;
    const std::optional<int32_t> low = ReadRamByte(*this, RamInputs);
    // The result is kept aside so that the release step still runs when the low read-back failed.
    const bool result = low && (*low & RepetitionInBit) == 0;
    if (!UpdateRamByte(*this, RamControl, 0, RepetitionReleaseBit)) return false;
    return result;
}

TTestBP TOrvex::TEST_BP1() {
    const TCallLock lock = LockCalls();
    const std::optional<int32_t> inputs = ReadRamByte(*this, RamInputs);
    if (!inputs) return TEST_BP_ERROR;
    // The bit is set while the button is not pushed, so a clear bit means pushed.
    return (*inputs & Button1Bit) != 0 ? TEST_BP_NOT_PUSHED : TEST_BP_PUSHED;
}

TTestBP TOrvex::TEST_BP2() {
    const TCallLock lock = LockCalls();
    const std::optional<int32_t> inputs = ReadRamByte(*this, RamButton2);
    if (!inputs) return TEST_BP_ERROR;
    return (*inputs & Button2Bit) != 0 ? TEST_BP_NOT_PUSHED : TEST_BP_PUSHED;
}

bool TOrvex::TEST_STDPulsesStart() {
    const TCallLock lock = LockCalls();
    const std::optional<int32_t> count = ReadRamByte(*this, RamStandardPulses);
    if (!count) return false;
    // The start count is kept on the object for TEST_STDPulsesStop.
    StdPulsesStart = *count;
    return true;
}

int32_t TOrvex::TEST_STDPulsesStop() {
    const TCallLock lock = LockCalls();
    const std::optional<int32_t> count = ReadRamByte(*this, RamStandardPulses);
    // A failed read gives 0, like no pulses. Example of a wrap: start 250 and now 4 gives 4 + 256
    // - 250 = 10.
    if (!count) return 0;
    // The counter is one byte: it may have wrapped once.
    return *count < StdPulsesStart ? *count + 256 - StdPulsesStart : *count - StdPulsesStart;
}

// ------------------------------------------------- request mask and queue

bool TOrvex::TEST_Microcomm() {
    const TCallLock lock = LockCalls();
    // The request is unmasked first, then queued, then its error bit is read right away, with no
    // pause.
    if (!UpdateVariable(*this, "RequestMaskOutputAPhase", 0, MicrocommRequest)) return false;
    if (!UpdateVariable(*this, "RequestQueueOutputAPhase", MicrocommRequest, 0)) return false;
    const std::optional<TVariant> errors = ReadChecked(*this, MEM_RAM, General, "Error_External");
    return errors && (errors->asInt() & MicrocommErrorBit) == 0;
}

bool TOrvex::TEST_AsyncMicrocomm() {
    const TCallLock lock = LockCalls();
    if (!UpdateVariable(*this, "RequestMaskComputingPhase", 0, AsyncMicrocommRequest)) return false;
    if (!UpdateVariable(*this, "RequestQueueComputingPhase", AsyncMicrocommRequest, 0)) return false;
    // Unlike TEST_Microcomm, the computing-phase request gets 600 ms to run before Error_External
    // is read.
    platform::sleepMs(AsyncMicrocommWaitMs);
    const std::optional<TVariant> errors = ReadChecked(*this, MEM_RAM, General, "Error_External");
    return errors && (errors->asInt() & AsyncMicrocommErrorBit) == 0;
}

int32_t TOrvex::TEST_OptionBoard() {
    const TCallLock lock = LockCalls();
    // Sets the detect-mask bit 0x0080 here; the 0x0100 request bit of the same variable is cleared
    // below.
    if (!UpdateVariable(*this, "RequestMaskAcquisitionPhase", OptionDetectMaskBit, 0)) return 0;
    // The option-board bit stays cleared during detection and is set again at the end.
    if (!UpdateRamByte(*this, RamModes, 0, OptionBoardBit)) return 0;
    if (WriteVariable(MEM_RAM, General, "OptionDetect_Count", TVariant::I4(OptionDetectCount)) != WRITEVARIABLE_OK)
        return 0;
    if (WriteVariable(MEM_RAM, General, "OptionDetect_CurrentValue", TVariant::I4(0)) != WRITEVARIABLE_OK) return 0;
    if (!UpdateVariable(*this, "RequestMaskAcquisitionPhase", 0, OptionDetectRequest)) return 0;
    platform::sleepMs(OptionBoardWaitMs);
    const std::optional<TVariant> value = ReadChecked(*this, MEM_RAM, General, "OptionDetect_CurrentValue");
    if (!value) return 0;
    // The detected value is returned only if the option-board bit could be restored, so 0 covers
    // every failure.
    return UpdateRamByte(*this, RamModes, OptionBoardBit, 0) ? value->asInt() : 0;
}

int32_t TOrvex::TEST_ADC() {
    const TCallLock lock = LockCalls();
    if (!UpdateVariable(*this, "RequestMaskAcquisitionPhase", 0, AdcRequest)) return 0;
    if (!UpdateVariable(*this, "RequestQueueAcquisitionPhase", AdcRequest, 0)) return 0;
    platform::sleepMs(AcquisitionWaitMs);
    const std::optional<TVariant> value = ReadChecked(*this, MEM_RAM, "Test", "ADC_Value");
    // 0 is returned both on failure and for a real reading of 0.
    return value ? value->asInt() : 0;
}

TTestGExp TOrvex::TEST_GExp() {
    const TCallLock lock = LockCalls();
    // Each stage has its own result code, so the caller can tell the unmask, send and read
    // failures apart.
    if (!UpdateVariable(*this, "RequestMaskAcquisitionPhase", 0, GExpRequest)) return TEST_GEXP_UNMASK_REQUEST_FAILED;
    // Zeroing T lets JudgeGExp tell a missing measurement (0) from a stale one.
    WriteVariable(MEM_RAM, "FlowData", "T", TVariant::R4(0.0f));  // its result is not looked at
    if (!UpdateVariable(*this, "RequestQueueAcquisitionPhase", GExpRequest, 0)) return TEST_GEXP_SEND_REQUEST_FAILED;
    platform::sleepMs(AcquisitionWaitMs);
    const std::optional<TVariant> t = ReadChecked(*this, MEM_RAM, "FlowData", "T");
    return t ? JudgeGExp(t->asDouble()) : TEST_GEXP_COMM_ERROR;
}

TTestGExp TOrvex::TEST_GExpStandAlone() {
    const TCallLock lock = LockCalls();
    // The stand-alone RAM read runs first; the values below are read after it.
    if (!INTF_StandAlone_Command(INTF_SA_READRAM, 0, 0)) return TEST_GEXP_COMM_ERROR;
    ReadVariable(MEM_RAM, "StandAlone_Status", "STD_Status");  // read, not judged
    const std::optional<TVariant> t = ReadChecked(*this, MEM_RAM, "StandAlone", "T");
    return t ? JudgeGExp(t->asDouble()) : TEST_GEXP_COMM_ERROR;
}

// ---------------------------------------------------- device-specific data

bool TOrvex::TEST_ConfigureDeviceSpecific() {
    const TCallLock lock = LockCalls();
    TArea* deviceSpecific = FindArea(MEM_EEPROM, DeviceSpecificArea);
    const TProductParameters* parameters = Impl->Context->Parameters.get();
    if (deviceSpecific == nullptr || parameters == nullptr) return false;
    // Defaults come first; the variables below are then zeroed over them, and the area is written
    // once all values are set.
    deviceSpecific->ApplyDefaults();
    const auto clear = [this](const char* variable) {
        return SetVariableValue(MEM_EEPROM, DeviceSpecificArea, variable, TVariant::I4(0)) == SETVALUE_OK;
    };
    if (!clear("Temp_PeriodT") || !clear("RdcFilter_Threshold")) return false;
    // Flow variables and correction-grid counts are zeroed only for compact removable and
    // water-meter products.
    const bool withFlow = parameters->ProductType == PRODUCTTYPE_COMPACT_REMOVABLE ||
                          parameters->ProductType == PRODUCTTYPE_WATERMETER;
    if (withFlow) {
        for (const char* variable :
             {"Flow_PeriodGExp", "Flow_PeriodInSignalAmpl", "Flow_PeriodVSon", "Flow_PeriodQus", "Flow_Qp_Calculator"})
            if (!clear(variable)) return false;
        SetCORR_MainGridNumber(0);
        SetCORR_SecondaryGridNumber(0);
        SetCORR_TempCount(0);
        SetCORR_QCount(0);
    }
    // Each further write is attempted only while result is still true.
    bool result = WriteArea(MEM_EEPROM, DeviceSpecificArea) == WRITEAREA_OK;
    if (withFlow) {
        result = result && WriteArea(MEM_EEPROM, "DeviceSpecificCorrection") == WRITEAREA_OK;
        TArea* flash = FindArea(MEM_RAM, "DeviceSpecificFlash");
        result = result && flash != nullptr && flash->WriteDefaults() == DEFAULTCONF_OK;
    }
    return result;
}

// ------------------------------------------------------------ temperatures

TTestTemperature TOrvex::TEST_Temperature(int32_t TempCount) {
    const TCallLock lock = LockCalls();
    // Samples are cleared first, so the averages reflect only this run; a run that fails midway
    // keeps the samples taken so far.
    Impl->InletSamples.clear();
    Impl->OutletSamples.clear();
    if (!UpdateVariable(*this, "RequestMaskAcquisitionPhase", 0, TemperatureAcquisitionRequest))
        return TEST_TEMPERATURE_UNMASK_TEMP_ACQ_ERROR;
    if (!UpdateVariable(*this, "RequestMaskComputingPhase", 0, TemperatureComputationRequest))
        return TEST_TEMPERATURE_UNMASK_TEMP_COMPUTATION_ERROR;
    // The unlock state holds for all samples and goes back to NPRO only after the loop has
    // finished.
    if (WriteVariable(MEM_RAM, General, "State_Current", TVariant::I4(PRODUCTSTATE_TEST_UNLOCK)) != WRITEVARIABLE_OK)
        return TEST_TEMPERATURE_TEST_MODE_ERROR;
    // A TempCount of zero or less takes no samples and goes straight back to NPRO.
    for (int32_t i = 0; i < TempCount; ++i) {
        if (!ManufacturerCommands(MANUF_TRIGGER_TEMP_ACQ, 0)) return TEST_TEMPERATURE_TRIGGER_ERROR;
        // One read covers Temp_Tin through Temp_Tout; both values are then taken from
        // GetVariableValue.
        if (ReadContiguousRAM("Momentary", "Temp_Tin", "Temp_Tout") != READCONTIGUOUS_SUCCESS)
            return TEST_TEMPERATURE_MEMORY_READING_ERROR;
        Impl->InletSamples.push_back(static_cast<float>(GetVariableValue(MEM_RAM, "Momentary", "Temp_Tin").asDouble()));
        Impl->OutletSamples.push_back(
            static_cast<float>(GetVariableValue(MEM_RAM, "Momentary", "Temp_Tout").asDouble()));
    }
    if (WriteVariable(MEM_RAM, General, "State_Current", TVariant::I4(PRODUCTSTATE_NPRO)) != WRITEVARIABLE_OK)
        return TEST_TEMPERATURE_RETURN_NPRO_MODE_ERROR;
    return TEST_TEMPERATURE_OK;
}

float TOrvex::TEST_AverageTin() const {
    const TCallLock lock = LockCalls();
    return AverageOf(Impl->InletSamples);
}

float TOrvex::TEST_AverageTout() const {
    const TCallLock lock = LockCalls();
    return AverageOf(Impl->OutletSamples);
}

// ------------------------------------------------------- manufacturing data

bool TOrvex::SetManufacturingVariables(const std::string& SerialNumber, TDateTime DateTime,
                                       int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion,
                                       const std::string& HardwareVersionPart1,
                                       const std::string& HardwareVersionPart2, int32_t CardType,
                                       const std::string& SubcontractingRef) {
    // Both versions are stored as UI1, so each must fit 8 bits before the cast to uint8_t.
    if (!FitsBits(MetroSoftwareVersion, 8) || !FitsBits(AppliSoftwareVersion, 8)) return false;
    const std::pair<const char*, TVariant> values[] = {
        {"SerialNumber", TVariant::BStr(SerialNumber)},
        {"DateTime", TVariant::Date(DateTime)},
        {"MetroSoftwareVersion", TVariant::UI1(static_cast<uint8_t>(MetroSoftwareVersion))},
        {"AppliSoftwareVersion", TVariant::UI1(static_cast<uint8_t>(AppliSoftwareVersion))},
        {"HardwareVersionPart1", TVariant::BStr(HardwareVersionPart1)},
        {"HardwareVersionPart2", TVariant::BStr(HardwareVersionPart2)},
        {"CardType", TVariant::I4(CardType)},
        {"SubcontractingRef", TVariant::BStr(SubcontractingRef)},
    };
    // Values are set in the table's order; the first failure stops, and the values already set
    // stay.
    for (const auto& [variable, value] : values)
        if (SetVariableValue(MEM_EEPROM, ManufacturingArea, variable, value) != SETVALUE_OK) return false;
    return true;
}

std::string TOrvex::TEST_CreateManufacturerFlashBData(const std::string& SerialNumber, TDateTime DateTime,
                                                      int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion,
                                                      const std::string& HardwareVersionPart1,
                                                      const std::string& HardwareVersionPart2, int32_t CardType,
                                                      const std::string& SubcontractingRef) {
    const TCallLock lock = LockCalls();
    if (!SetManufacturingVariables(SerialNumber, DateTime, MetroSoftwareVersion, AppliSoftwareVersion,
                                   HardwareVersionPart1, HardwareVersionPart2, CardType, SubcontractingRef))
        return "";
    // Builds the data only: after the checksum is updated, the area dump is returned without being
    // written to the meter.
    TArea* area = FindArea(MEM_EEPROM, ManufacturingArea);
    // The checksum is updated after all values are set, so the dump matches them.
    area->UpdateChecksum();
    return area->GetDump();
}

bool TOrvex::TEST_StoreManufacturerData(const std::string& SerialNumber, TDateTime DateTime,
                                        int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion,
                                        const std::string& HardwareVersionPart1,
                                        const std::string& HardwareVersionPart2, int32_t CardType,
                                        const std::string& SubcontractingRef) {
    const TCallLock lock = LockCalls();
    if (!SetManufacturingVariables(SerialNumber, DateTime, MetroSoftwareVersion, AppliSoftwareVersion,
                                   HardwareVersionPart1, HardwareVersionPart2, CardType, SubcontractingRef))
        return false;
    // Unlike TEST_CreateManufacturerFlashBData, this writes the area to the meter's EEPROM.
    return WriteArea(MEM_EEPROM, ManufacturingArea) == WRITEAREA_OK;
}
