// Commands of the test bench product: bench words (A5) and result reads (A7).
#include "activex/device/CommandData.h"
#include "activex/device/Orvex.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"

namespace {

// Bench words and the time the bench needs after acknowledging them.
constexpr uint16_t BenchBatteryLevel = 16;
constexpr uint16_t BenchKdT = 32;
constexpr uint16_t BenchVolumeStart = 64;
constexpr uint16_t BenchVolumeStop = 128;
constexpr uint16_t BenchVolumeReset = 256;
constexpr uint16_t BenchUltraxConfigRead = 512;

// Maps a bench word to its settling pause in ms. Only the battery, KdT and config-read words wait
// (60, 10000 and 1000 ms). The volume words and any other word get 0, so there is no pause.
int64_t BenchWaitMs(uint16_t word) {
    switch (word) {
    case BenchBatteryLevel: return 60;
    case BenchKdT: return 10000;
    case BenchUltraxConfigRead: return 1000;
    default: return 0;
    }
}

// Characters of a battery result: the float, then the level byte.
constexpr size_t BatteryFloatChars = 8;
constexpr size_t BatteryLevelChars = 2;

}  // namespace

// Holds the call lock across both the send and the sleep, so no other call can reach the bench
// while it settles. A failed send returns false without waiting. A sent KdT word sleeps 10000 ms
// before returning true.
bool TOrvex::TestBenchCommand(uint16_t word, uint8_t b, uint8_t c) {
    const TCallLock lock = LockCalls();
    if (!SendCommand("A5" + WordToHexSwapped(word) + ByteToHex(b) + ByteToHex(c))) return false;
    platform::sleepMs(BenchWaitMs(word));
    return true;
}

bool TOrvex::TESTBENCH_TemperatureTest(int32_t TempMode, int32_t TempDiff, int32_t TempOut) {
    // TempMode goes out as the bench word itself. A mode of 32 therefore also gets KdT's 10000 ms
    // wait.
    if (!FitsBits(TempMode, 16) || !FitsBits(TempDiff, 8) || !FitsBits(TempOut, 8)) return false;
    return TestBenchCommand(static_cast<uint16_t>(TempMode), static_cast<uint8_t>(TempDiff),
                            static_cast<uint8_t>(TempOut));
}

bool TOrvex::TESTBENCH_BatteryLevelTest() { return TestBenchCommand(BenchBatteryLevel, 0, 0); }

bool TOrvex::TESTBENCH_KdTTest() { return TestBenchCommand(BenchKdT, 0, 0); }

bool TOrvex::TESTBENCH_VolumeStart() { return TestBenchCommand(BenchVolumeStart, 0, 0); }

bool TOrvex::TESTBENCH_VolumeStop() { return TestBenchCommand(BenchVolumeStop, 0, 0); }

bool TOrvex::TESTBENCH_VolumeReset() { return TestBenchCommand(BenchVolumeReset, 0, 0); }

bool TOrvex::TESTBENCH_UltraxConfigRead() { return TestBenchCommand(BenchUltraxConfigRead, 0, 0); }

TVariant TOrvex::TESTBENCH_ReadResult(int32_t ResultType) {
    const TCallLock lock = LockCalls();
    // Answers from the level kept by the last RESULT_BATTERY read, with no exchange on the line.
    if (ResultType == RESULT_BATTERYLEVEL) return TVariant::UI1(BatteryLevel);
    // Every failure from here on returns I4 0.
    if (!FitsBits(ResultType, 8)) return TVariant::I4(0);
    // A refused hand-over would leave the previous answer's record as this result.
    if (!APP_SendLongFrame(CommandCField, "A7" + ByteToHex(ResultType), TExpectedAnswer::Data)) return TVariant::I4(0);
    if (WaitForResult(*Impl->Context) != ANSWER_DATA) return TVariant::I4(0);
    const std::string hex = GetDR_DataHex(0);
    // A battery answer holds 8 hex characters of float, then 2 of level byte. An answer shorter
    // than 10 characters sets the kept level to 0 but still decodes the float from what there is.
    if (ResultType == RESULT_BATTERY) {
        BatteryLevel = hex.size() >= BatteryFloatChars + BatteryLevelChars
                           ? HexToByte(hex.substr(BatteryFloatChars, BatteryLevelChars))
                           : 0;
        return TVariant::R4(HexToSingle(hex.substr(0, BatteryFloatChars)));
    }
    // Every other result type comes back as a decimal string made from the swapped hex.
    return TVariant::BStr(SwappedHexToDecimal(hex));
}

bool TOrvex::TESTBENCH_TriggerAndReadTemp(float& Tin, float& Tout, float& TDiff) {
    const TCallLock lock = LockCalls();
    // Outputs are zeroed first, so any false return leaves them at 0.
    Tin = Tout = TDiff = 0;
    if (!ManufacturerCommands(MANUF_TRIGGER_TEMP_ACQ, 0)) return false;
    // One read covers the Momentary range from Temp_Tin to Temp_dT, after the triggered
    // acquisition.
    if (ReadContiguousRAM("Momentary", "Temp_Tin", "Temp_dT") != READCONTIGUOUS_SUCCESS) return false;
    Tin = static_cast<float>(GetVariableValue(MEM_RAM, "Momentary", "Temp_Tin").asDouble());
    Tout = static_cast<float>(GetVariableValue(MEM_RAM, "Momentary", "Temp_Tout").asDouble());
    TDiff = static_cast<float>(GetVariableValue(MEM_RAM, "Momentary", "Temp_dT").asDouble());
    return true;
}
