// Meter commands and M-Bus settings: the command cycle, resets, the maker's
// command word with its waits, default configurations, the test pattern, the
// baud-rate change, the standard writes and the meter settings.
#include <exception>

#include "activex/device/CommandData.h"
#include "activex/device/CorrectionArea.h"
#include "activex/device/Orvex.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"

namespace {

// Waits after the maker's command word.
constexpr int64_t RestartWaitMs = 1000;
// Both the flash-refresh bit and the flowmeter-flash bit use this wait. The waits of all set bits
// add up, so restart plus refresh sleeps 1000 + 800 = 1800 ms.
constexpr int64_t FlashWaitMs = 800;

// Converted by ManufacturerToHex and sent together with MakerVersion only by
// MBUS_CompleteIdentification.
constexpr const char* MakerManufacturer = "QRV";
constexpr const char* MakerVersion = "08";

// The value SwitchMeterTo19200 writes into the Settable baud-rate variable.
constexpr int32_t BaudrateCode19200 = 4;

}  // namespace

// Returns true only when the wait ends with ANSWER_ACK. The reset, datalogging, peak and tariff
// commands reach the product through this method, each with its own "510F" prefix.
bool TOrvex::SendCommand(const std::string& userData) {
    const TCallLock lock = LockCalls();
    // Nothing went out when the worker did not take the request: the answer
    // status is still that of the previous request.
    if (!APP_SendLongFrame(CommandCField, userData, TExpectedAnswer::Acknowledge)) return false;
    return WaitForResult(*Impl->Context) == ANSWER_ACK;
}

bool TOrvex::ResetValues(int32_t ResetParam) {
    const TCallLock lock = LockCalls();
    // The value is rejected unless FitsBits accepts it for 8 bits. Any std::exception thrown while
    // encoding or sending becomes false.
    if (!FitsBits(ResetParam, 8)) return false;
    try {
        return SendCommand("510F07" + CommandByte(ResetParam));
    } catch (const std::exception&) {
        return false;
    }
}

bool TOrvex::ManufacturerCommands(int32_t Command, int32_t NbPulseSimu) {
    const TCallLock lock = LockCalls();
    if (!FitsBits(Command, 16) || !FitsBits(NbPulseSimu, 16)) return false;
    try {
        // The frame is "A5" followed by the command word and then the simulated pulse count, both
        // checked against 16 bits above.
        const std::string data = "A5" + CommandWord(Command) + CommandWord(NbPulseSimu);
        if (!APP_SendLongFrame(CommandCField, data, TExpectedAnswer::Acknowledge)) return false;
        // The acknowledgement is captured before the sleeps, so a slow or missing answer does not
        // skip the waits that follow.
        const bool acknowledged = WaitForResult(*Impl->Context) == ANSWER_ACK;
        // The product needs these waits whether or not it acknowledged.
        if (Command & MANUF_RESTART_PRODUCT) platform::sleepMs(RestartWaitMs);
        if (Command & MANUF_REFRESH_DEVICESPECIFICFLASH) platform::sleepMs(FlashWaitMs);
        // After a flowmeter flash, FlowmeterType is read again from the RAM "Test" area into the
        // context. It becomes 0 when that area is absent.
        if (Command & MANUF_FLASH_FLOWMETER) {
            platform::sleepMs(FlashWaitMs);
            TArea* test = FindArea(MEM_RAM, "Test");
            Impl->Context->FlowmeterType = test != nullptr ? test->ReadVariable("FlowmeterType").asInt() : 0;
        }
        // These three delays can be changed through the setters further down.
        if (Command & MANUF_TRIGGER_T0) platform::sleepMs(T0CommandDelayMs);
        if (Command & MANUF_TRIGGER_VTRIG) platform::sleepMs(VTrigCommandDelayMs);
        if (Command & MANUF_TRIGGER_TEMP_ACQ) platform::sleepMs(TempCommandDelayMs);
        return acknowledged;
    } catch (const std::exception&) {
        return false;
    }
}

// Areas is a bit mask. Steps run in the order of the table: DeviceSpecific, DeviceSpecificFlash,
// Correction, Variable, Settable. The first result that is not OK is returned at once.
TDefaultConfEEP TOrvex::DefaultConfigEEP(int32_t Areas) {
    const TCallLock lock = LockCalls();
    const bool standAloneDs = Areas & DEFAULTCONF_STANDALONE_DEVICESPECIFIC;
    const bool standAloneGrid = Areas & DEFAULTCONF_STANDALONE_CORRECTION;
    struct TStep {
        int32_t bit;
        TArea* area;
    };
    // Every area is looked up before anything is sent.
    const TStep steps[] = {
        {DEFAULTCONF_DEVICESPECIFIC, FindArea(MEM_EEPROM, "DeviceSpecific")},
        {DEFAULTCONF_DEVICESPECIFICFLASH, FindArea(MEM_RAM, "DeviceSpecificFlash")},
        {DEFAULTCONF_CORRECTION, CorrectionGrid(false)},
        {DEFAULTCONF_VARIABLE, FindArea(MEM_EEPROM, "Variable")},
        {DEFAULTCONF_SETTABLE, FindArea(MEM_EEPROM, "Settable")},
    };
    // The stand-alone areas are looked up only when their bits are set, so a null pointer for an
    // unrequested part is expected.
    TCorrectionArea* const saGrid = standAloneGrid ? CorrectionGrid(true) : nullptr;
    TArea* const saDs = standAloneDs ? FindArea(MEM_RAM, "StandAlone_DeviceSpecific") : nullptr;
    // Any requested area that is missing returns the internal error before a single frame is sent.
    for (const TStep& step : steps)
        if ((Areas & step.bit) && step.area == nullptr) return DEFAULTCONF_INTERNAL_ACTIVEX_ERROR;
    if ((standAloneGrid && saGrid == nullptr) || (standAloneDs && saDs == nullptr))
        return DEFAULTCONF_INTERNAL_ACTIVEX_ERROR;

    for (const TStep& step : steps) {
        if (!(Areas & step.bit)) continue;
        // Grid areas take WriteDefaultGrid and the others WriteDefaults, the same split as in
        // WriteArea.
        auto* grid = dynamic_cast<TCorrectionArea*>(step.area);
        const TDefaultConfEEP result = grid != nullptr ? grid->WriteDefaultGrid() : step.area->WriteDefaults();
        if (result != DEFAULTCONF_OK) return result;
    }
    if (!standAloneDs && !standAloneGrid) return DEFAULTCONF_OK;
    // The board's flash is refreshed for the parts that are kept.
    const auto board = [this](int32_t command) { return INTF_StandAlone_Command(command, INTF_SA_NO_COMMAND_CODE, 0); };
    // The maker flash is always read first. For example, with only the stand-alone grid bit set,
    // the board reads the maker and DS flash but skips the grid read. The default grid is then
    // written and WRITEALLFLASH stores it.
    if (!board(INTF_SA_READFLASH_MANUF)) return DEFAULTCONF_COMM_ERROR_WHEN_WRITING;
    if (!standAloneGrid && !board(INTF_SA_READFLASH_GRID)) return DEFAULTCONF_COMM_ERROR_WHEN_WRITING;
    if (!standAloneDs && !board(INTF_SA_READFLASH_DS)) return DEFAULTCONF_COMM_ERROR_WHEN_WRITING;
    if (standAloneGrid) {
        const TDefaultConfEEP result = saGrid->WriteDefaultGrid();
        if (result != DEFAULTCONF_OK) return result;
    }
    if (standAloneDs) {
        const TDefaultConfEEP result = saDs->WriteDefaults();
        if (result != DEFAULTCONF_OK) return result;
    }
    // A failure of the final write-all is reported as a communication error, like the earlier
    // board reads.
    return board(INTF_SA_WRITEALLFLASH) ? DEFAULTCONF_OK : DEFAULTCONF_COMM_ERROR_WHEN_WRITING;
}

bool TOrvex::PoxArea(int32_t Memory, const std::string& AreaName) {
    const TCallLock lock = LockCalls();
    TArea* area = FindArea(Memory, AreaName);
    // Returns false when the area is missing, without calling Pox.
    return area != nullptr && area->Pox();
}

bool TOrvex::MBUS_SetBaudrate(int32_t NewBaudrate) {
    const TCallLock lock = LockCalls();
    int32_t speed = 0;
    // Only the five enum values are accepted; any other value returns false.
    switch (NewBaudrate) {
    case BAUDRATE_9600: speed = 9600; break;
    case BAUDRATE_2400: speed = 2400; break;
    case BAUDRATE_1200: speed = 1200; break;
    case BAUDRATE_300: speed = 300; break;
    case BAUDRATE_19200:
        // The local port moves to 19200 only after the meter has been switched and restarted. If
        // the switch fails, port and meter stay at their current speed.
        if (!SwitchMeterTo19200()) return false;
        SetCOM_Speed(19200);
        return COM_ReconfigurePort() == CONFIGUREPORT_SUCCESS;
    default: return false;
    }
    // The acknowledgement is known before the port moved: the switch is done
    // only when its request has ended.
    if (!SwitchBaudrate(speed) || WaitForActionEnd(*Impl->Context) != EVENTSTATUS_DONE) return false;
    // The answer status is read only after the action has ended with EVENTSTATUS_DONE.
    return GetAnswerStatus() == ANSWER_ACK;
}

// Takes no lock of its own and relies on MBUS_SetBaudrate holding it. It reads the Settable area,
// changes one variable, writes the whole area back, then restarts the product through
// ManufacturerCommands, which includes RestartWaitMs.
bool TOrvex::SwitchMeterTo19200() {
    const TOrvexVariables& context = *Impl->Context;
    TArea* settable = FindArea(MEM_EEPROM, "Settable");
    if (settable == nullptr || context.Parameters == nullptr) return false;
    if (settable->ReadArea() != READSTATUS_OK) return false;
    const int32_t type = context.Parameters->ProductType;
    // Advanced and KT310 products keep the speed in Mbus_Baudrate_1, all others in Mbus_Baudrate.
    const char* variable =
        type == PRODUCTTYPE_ADVANCED || type == PRODUCTTYPE_KT310 ? "Mbus_Baudrate_1" : "Mbus_Baudrate";
    if (SetVariableValue(MEM_EEPROM, "Settable", variable, TVariant::I4(BaudrateCode19200)) != SETVALUE_OK)
        return false;
    if (settable->Write() != WRITEAREA_OK) return false;
    return ManufacturerCommands(MANUF_RESTART_PRODUCT, 0);
}

bool TOrvex::MBUS_PartialIdentification(const std::string& CustomerNumber) {
    const TCallLock lock = LockCalls();
    if (!WriteIdentificationNumber(CustomerNumber)) return false;
    return WaitForResult(*Impl->Context) == ANSWER_ACK;
}

bool TOrvex::MBUS_CompleteIdentification(const std::string& CustomerNumber, const std::string& Medium) {
    const TCallLock lock = LockCalls();
    // The manufacturer text is converted by ManufacturerToHex before it is sent, while the version
    // goes out as written.
    if (!WriteSecondaryAddress(CustomerNumber, ManufacturerToHex(MakerManufacturer), MakerVersion, Medium))
        return false;
    return WaitForResult(*Impl->Context) == ANSWER_ACK;
}

bool TOrvex::MBUS_SetDateTime(TDateTime DateTime) {
    const TCallLock lock = LockCalls();
    if (!SetMeterDateTime(DateTime)) return false;
    return WaitForResult(*Impl->Context) == ANSWER_ACK;
}

bool TOrvex::MBUS_SetPrimaryAdress(int32_t Address) {
    const TCallLock lock = LockCalls();
    if (!WritePrimaryAddress(Address)) return false;
    return WaitForResult(*Impl->Context) == ANSWER_ACK;
}

bool TOrvex::MBUS_DataloggingConfig(int32_t VariableSelection, int32_t PeriodMinut) {
    // SendCommand takes the lock. VariableSelection is sent as a double word with no range check,
    // while the period must fit 16 bits.
    if (!FitsBits(PeriodMinut, 16)) return false;
    return SendCommand("510F08" + CommandDWord(VariableSelection) + CommandWord(PeriodMinut));
}

bool TOrvex::MBUS_SetPeakIntegTime(int32_t PeakIntegTime) {
    if (!FitsBits(PeakIntegTime, 16)) return false;
    return SendCommand("510F02" + CommandWord(PeakIntegTime));
}

bool TOrvex::MBUS_SetTariffThresholds(int32_t Threshold1Type, float Threshold1Value, int32_t Threshold2Type,
                                      float Threshold2Value) {
    if (!FitsBits(Threshold1Type, 8) || !FitsBits(Threshold2Type, 8)) return false;
    // Both type bytes come first, then both float values, each threshold keeping its position.
    return SendCommand("510F03" + CommandByte(Threshold1Type) + CommandByte(Threshold2Type) +
                       CommandFloat(Threshold1Value) + CommandFloat(Threshold2Value));
}

int32_t TOrvex::EncodeT0(int32_t T0_microsecond) {
    // Shifts T0 to bit 13 and sets the fixed bits 0xA00000. For example, 5 becomes 0xA000 |
    // 0xA00000 = 0xA0A000. The unsigned cast keeps the shift defined for negative input.
    return static_cast<int32_t>(static_cast<uint32_t>(T0_microsecond) << 13 | 0xA00000u);
}

int32_t TOrvex::DecodeT0(int32_t Product_T0) {
    // Keeps 8 bits above bit 13, so 0xA0A000 >> 13 = 0x505, and & 0xFF gives 5. A round trip
    // through EncodeT0 therefore returns only values from 0 to 255.
    return static_cast<int32_t>(static_cast<uint32_t>(Product_T0) >> 13 & 0xFF);
}

int32_t TOrvex::GetVTrigCommandDelayMs() const {
    const TCallLock lock = LockCalls();
    // Read and written under the lock because ManufacturerCommands sleeps for these values. The
    // setters accept any value without a check.
    return VTrigCommandDelayMs;
}

void TOrvex::SetVTrigCommandDelayMs(int32_t ms) {
    const TCallLock lock = LockCalls();
    VTrigCommandDelayMs = ms;
}

int32_t TOrvex::GetT0CommandDelayMs() const {
    const TCallLock lock = LockCalls();
    return T0CommandDelayMs;
}

void TOrvex::SetT0CommandDelayMs(int32_t ms) {
    const TCallLock lock = LockCalls();
    T0CommandDelayMs = ms;
}

int32_t TOrvex::GetTempCommandDelayMs() const {
    const TCallLock lock = LockCalls();
    return TempCommandDelayMs;
}

void TOrvex::SetTempCommandDelayMs(int32_t ms) {
    const TCallLock lock = LockCalls();
    TempCommandDelayMs = ms;
}

int32_t TOrvex::GetMBUS_Retries() const {
    const TCallLock lock = LockCalls();
    // The retry count is delegated to the communication layer's GetRetries and SetRetries.
    return GetRetries();
}

void TOrvex::SetMBUS_Retries(int32_t retries) {
    const TCallLock lock = LockCalls();
    SetRetries(retries);
}
