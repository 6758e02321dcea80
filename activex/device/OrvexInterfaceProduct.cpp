// The interface product's outputs and commands, the stand-alone flow board's
// commands with the wait for the meter's return, and the configuration of the
// communication I/O board.
#include <algorithm>
#include <cctype>
#include <exception>

#include "activex/device/CommandData.h"
#include "activex/device/Orvex.h"
#include "activex/device/ProductParameters.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"

namespace {

// With a poll every 200 ms the wait makes at most about 50 attempts in 10 seconds, fewer when each
// reset's answer takes time.
constexpr int64_t MeterAnswerDeadlineMs = 10000;
constexpr int64_t MeterAnswerPollMs = 200;

// Head of the configuration string that Config1 builds and Config2 completes before sending.
constexpr const char* ComIOCommand = "510F0C";
constexpr size_t KTIdentDigits = 4;
constexpr size_t WMIndexDigits = 8;
// The configuration carries ResponseDelay from this version on.
constexpr int32_t FirstVersionWithResponseDelay = 0x1016;

// Empty text passes, so an empty identifier is accepted and later padded to 0000.
bool AllOf(const std::string& text, int (*test)(int)) {
    return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

// Type and mode of one output in a nibble: the type in bits 0-2, the mode in bit 3.
bool FitsNibble(int32_t type, int32_t mode) { return FitsBits(type, 3) && FitsBits(mode, 1); }
// Example: type 5, mode 1 gives 5 | 8 = 13, hex D.
int32_t Nibble(int32_t type, int32_t mode) { return type | mode << 3; }

// The first output takes the low nibble: type 5 mode 1 with type 2 mode 0 gives 0x2D.
int32_t OutputPair(int32_t type1, int32_t mode1, int32_t type2, int32_t mode2) {
    return Nibble(type1, mode1) | Nibble(type2, mode2) << 4;
}

}  // namespace

// Both values must fit in 16 bits before encoding; any exception while building or sending the
// frame is reported as false.
bool TOrvex::INTF_ChangeOutput(int32_t Output, int32_t Level) {
    const TCallLock lock = LockCalls();
    if (!FitsBits(Output, 16) || !FitsBits(Level, 16)) return false;
    try {
        return SendCommand("A5" + CommandWord(Output) + CommandWord(Level));
    } catch (const std::exception&) {
        return false;
    }
}

// A throw from ManufacturerCommands is reported as false, like a refusal.
bool TOrvex::INTF_Command(int32_t Command, int32_t Param) {
    const TCallLock lock = LockCalls();
    try {
        return ManufacturerCommands(Command, Param);
    } catch (const std::exception&) {
        return false;
    }
}

// Each of the three values must fit the one byte the frame gives it.
bool TOrvex::INTF_StandAlone_Command(int32_t Command, int32_t CommandCode, int32_t CommandParameter) {
    const TCallLock lock = LockCalls();
    if (!FitsBits(Command, 8) || !FitsBits(CommandCode, 8) || !FitsBits(CommandParameter, 8)) return false;
    try {
        if (!SendCommand("A8" + CommandByte(Command) + CommandByte(CommandCode) + CommandByte(CommandParameter)))
            return false;
        // The ultrasonic offset command leaves the meter free at once.
        if ((Command & INTF_SA_COMMAND) && CommandCode == INTF_SA_USOFFSET) return true;
        // Succeeds only when the meter acknowledges before the deadline.
        return WaitForMeterAnswer();
    } catch (const std::exception&) {
        return false;
    }
}

// Sleeps before every attempt, so the first reset goes out after 200 ms, and stops at the first
// ACK. A try begun just before the deadline still runs to its end.
bool TOrvex::WaitForMeterAnswer() {
    const auto deadline = platform::steadyNow() + std::chrono::milliseconds(MeterAnswerDeadlineMs);
    bool answered = false;
    while (!answered && platform::steadyNow() < deadline) {
        platform::sleepMs(MeterAnswerPollMs);
        // Only an application reset that went out can be answered.
        answered = ApplicationReset(DEFAULT_FRAME) && WaitForResult(*Impl->Context) == ANSWER_ACK;
    }
    return answered;
}

// Sends nothing: it stores the first part of the I/O board configuration for Config2. The stored
// text is cleared first, so any rejected argument leaves it empty and the next Config2 returns
// false.
void TOrvex::KT400_Set_ComIO_Config1(int32_t RelayType1, int32_t RelayType1Mode, int32_t RelayType2,
                                     int32_t RelayType2Mode, int32_t AnalogType1, int32_t AnalogType1Mode,
                                     int32_t AnalogType2, int32_t AnalogType2Mode, int32_t AnalogType3,
                                     int32_t AnalogType3Mode, int32_t AnalogType4, int32_t AnalogType4Mode,
                                     int32_t CommProtocol, int32_t WMConfig, const std::string& KTIdent,
                                     int32_t Format_CharLength, int32_t Format_Stop, int32_t Format_Parity,
                                     int32_t Format_ParityEn, int32_t bDisplayProtocolFF) {
    const TCallLock lock = LockCalls();
    std::string& config = Impl->ComIOConfig;
    config.clear();
    // The identifier goes out as it is written: it must be hexadecimal.
    if (!AllOf(KTIdent, isxdigit)) return;
    // The long protocol list codes up to 12 in four bits; the short one in three.
    const bool longList = bDisplayProtocolFF != 0;
    // Every field is range-checked before encoding, so no value spills into a neighbouring bit
    // field.
    const bool fit = FitsNibble(RelayType1, RelayType1Mode) && FitsNibble(RelayType2, RelayType2Mode) &&
                     FitsNibble(AnalogType1, AnalogType1Mode) && FitsNibble(AnalogType2, AnalogType2Mode) &&
                     FitsNibble(AnalogType3, AnalogType3Mode) && FitsNibble(AnalogType4, AnalogType4Mode) &&
                     FitsBits(CommProtocol, longList ? 4 : 3) && FitsBits(WMConfig, 2) &&
                     FitsBits(Format_CharLength, 1) && FitsBits(Format_Stop, 1) && FitsBits(Format_Parity, 1) &&
                     FitsBits(Format_ParityEn, 1);
    if (!fit) return;
    // Pads, then cuts to four digits: "a1" becomes "00A1"; a longer identifier keeps only its
    // first four characters.
    std::string ident = PadLeft(KTIdent, "0", KTIdentDigits).substr(0, KTIdentDigits);
    std::transform(ident.begin(), ident.end(), ident.begin(), [](unsigned char c) { return std::toupper(c); });
    // WMConfig sits above the protocol bits: short list, protocol 5 and WMConfig 2 give 5 | 16 =
    // 21, hex 15; long list, protocol 12 and WMConfig 2 give 12 | 32 = 44, hex 2C.
    const int32_t protocol = CommProtocol | WMConfig << (longList ? 4 : 3);
    // Character length, stop, parity and parity enable take bits 0 to 3.
    const int32_t format = Format_CharLength | Format_Stop << 1 | Format_Parity << 2 | Format_ParityEn << 3;
    config = std::string(ComIOCommand) +
             CommandByte(OutputPair(RelayType1, RelayType1Mode, RelayType2, RelayType2Mode)) +
             CommandByte(OutputPair(AnalogType1, AnalogType1Mode, AnalogType2, AnalogType2Mode)) +
             CommandByte(OutputPair(AnalogType3, AnalogType3Mode, AnalogType4, AnalogType4Mode)) +
             CommandByte(protocol) + ident + CommandByte(format);
}

// Completes and sends the configuration stored by Config1; without that call or without a
// connected product's parameters it returns false.
bool TOrvex::KT400_Set_ComIO_Config2(float RelayTH1, float RelayTH2, float MinValue1, float MaxValue1,
                                     float MinValue2, float MaxValue2, float MinValue3, float MaxValue3,
                                     float MinValue4, float MaxValue4, int32_t WM1_PulseValue,
                                     int32_t WM2_PulseValue, const std::string& WM1Index,
                                     const std::string& WM2Index, int32_t Baudrate, int32_t ResponseDelay) {
    const TCallLock lock = LockCalls();
    const TProductParameters* parameters = Impl->Context->Parameters.get();
    if (Impl->ComIOConfig.empty() || parameters == nullptr) return false;
    // Each index must have one to eight decimal digits.
    for (const std::string& index : {WM1Index, WM2Index})
        if (index.empty() || index.size() > WMIndexDigits || !AllOf(index, isdigit)) return false;
    for (int32_t byte : {WM1_PulseValue, WM2_PulseValue, Baudrate, ResponseDelay})
        if (!FitsBits(byte, 8)) return false;
    // Works on a copy, so the stored first part survives and Config2 can be sent again with other
    // values.
    std::string config = Impl->ComIOConfig;
    for (float value : {RelayTH1, RelayTH2, MinValue1, MaxValue1, MinValue2, MaxValue2, MinValue3, MaxValue3,
                        MinValue4, MaxValue4})
        config += CommandFloat(value);
    config += CommandByte(WM1_PulseValue) + CommandByte(WM2_PulseValue) +
              DecimalToBCDHex(WM1Index, WMIndexDigits) + DecimalToBCDHex(WM2Index, WMIndexDigits) +
              CommandByte(Baudrate);
    // ResponseDelay is range-checked above but appended only from version 0x1016: a product
    // reporting 0x1015 gets a configuration without it.
    if (parameters->GetVersionNumber() >= FirstVersionWithResponseDelay) config += CommandByte(ResponseDelay);
    return SendCommand(config);
}
