// Connecting a product: the baud-rate scan, the identification record, the
// product model built from the .prm and .map files, and the radio module.
#include <algorithm>
#include <cctype>

#include "activex/device/CorrectionArea.h"
#include "activex/device/Orvex.h"
#include "activex/device/ProductParameters.h"
#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"

namespace {

// Speeds of the scan, from the fastest down.
constexpr int32_t ScanSpeeds[] = {19200, 9600, 2400, 1200, 300};
constexpr int64_t ScanPauseMs = 10;
constexpr int32_t RadioModuleSpeed = 2400;
constexpr int32_t TestAddress = 254;

bool IsHexText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The value bytes of the first data record of the last answer, as hexadecimal text.
std::string FirstRecordHex(const TOrvex& bus) {
    return bus.GetDR_DataRecordNumber() > 0 ? bus.GetDR_DataHex(0) : std::string();
}

// The identification record: product type, metrological and applicative
// versions, test version (18-digit records only), state, fabrication number.
// Every other length uses the 16-digit layout; what lies beyond is not read.
struct TIdentification {
    int32_t ProductType;
    std::string MetrologicalVersion;
    std::string ApplicativeVersion;
    std::string TestVersion;
    int32_t ProductState;
    std::string FabricationNumber;
};

TIdentification ParseIdentification(const std::string& record) {
    const bool withTest = record.size() == 18;
    const size_t used = withTest ? 18 : 16;
    if (record.size() < used || !IsHexText(record.substr(0, used)))
        throw EConvertError("'" + record + "' is not a valid identification record");
    const size_t state = withTest ? 8 : 6;
    return TIdentification{HexToByte(record.substr(0, 2)),
                           record.substr(2, 2),
                           record.substr(4, 2),
                           withTest ? record.substr(6, 2) : "00",
                           HexToByte(record.substr(state, 2)),
                           ReverseDWordHex(record.substr(state + 2, 8))};
}

}  // namespace

TConnectStatus TOrvex::Connect(int32_t PrimaryAddress) {
    const TCallLock lock = LockCalls();
    if (Connected) return CONNECT_OK;
    if (PrimaryAddress < 0 || PrimaryAddress > 254 || (PrimaryAddress >= 251 && PrimaryAddress <= 253))
        return CONNECT_PRIMARYADDRESS_PARAM_ERROR;
    if (Impl->LinkKind == LINK_NONE) return CONNECT_NO_CONNECTION_AVAILABLE;
    SetFrameAddress(PrimaryAddress);

    bool found = false;
    if (Impl->LinkKind == LINK_MODEM) {
        found = RequestInformationFrame();
    } else {
        // Down from the link speed; a speed above it is never tried.
        const int32_t* speed = std::find(std::begin(ScanSpeeds), std::end(ScanSpeeds), Impl->LinkSpeed);
        for (; !found && speed != std::end(ScanSpeeds); ++speed) {
            found = TryIdentification(*speed);
            platform::sleepMs(ScanPauseMs);
        }
    }
    if (!found) {
        COM_ClosePort();
        return CONNECT_NO_ANSWER;
    }

    const TIdentification id = ParseIdentification(FirstRecordHex(*this));
    Connect_Speed = GetCOM_Speed();
    Connect_CustomerNumber = GetHEADER_DeviceID();
    Connect_Generation = std::to_string(GetHEADER_Generation());
    Connect_ProductType = id.ProductType;
    Connect_MetrologicalVersion = id.MetrologicalVersion;
    Connect_ApplicativeVersion = id.ApplicativeVersion;
    Connect_TestVersion = id.TestVersion;
    Connect_ProductState = id.ProductState;
    Connect_FabricationNumber = id.FabricationNumber;

    // The model is built aside and kept only whole: a missing or broken file
    // leaves nothing behind. A map error outweighs a parameter error.
    TOrvexVariables* context = Impl->Context.get();
    std::unique_ptr<TProductParameters> parameters;
    try {
        parameters = std::make_unique<TProductParameters>(id.MetrologicalVersion, id.ApplicativeVersion,
                                                          id.ProductType, MapFolder);
    } catch (const EConvertError& e) {
        Log(Variables().s_Logger, LogCategory::Errors, std::string("Connect : ") + e.what());
        parameters.reset();
    }
    std::unique_ptr<TRAM> ram;
    std::unique_ptr<TEEPROM> eeprom;
    try {
        ram = std::make_unique<TRAM>(id.MetrologicalVersion, id.ApplicativeVersion, id.ProductType, MapFolder,
                                          RAMCheckWriting, context);
        eeprom = std::make_unique<TEEPROM>(id.MetrologicalVersion, id.ApplicativeVersion, id.ProductType,
                                                MapFolder, EEPCheckWriting, context);
    } catch (const EConvertError& e) {
        Log(Variables().s_Logger, LogCategory::Errors, std::string("Connect : ") + e.what());
        return CONNECT_MAP_ERROR;
    }
    if (ram->MapNotFound || eeprom->MapNotFound) return CONNECT_MAP_ERROR;
    if (!parameters || parameters->FileNotFound) return CONNECT_PARAM_FILE_ERROR;

    // The stand-alone grid lies where the parameters say.
    if (TArea* grid = ram->GetArea(StandAloneCorrectionAreaName))
        grid->StartAddress = parameters->StandAloneCorrectionGrid;
    context->Parameters = std::move(parameters);
    Impl->Ram = std::move(ram);
    Impl->Eeprom = std::move(eeprom);
    Connected = true;
    return CONNECT_OK;
}

bool TOrvex::Disconnect() {
    // The download thread uses the maps and parameters freed below.
    const std::lock_guard downloads(Impl->DownloadMutex);
    Impl->StopDownload();
    const TCallLock lock = LockCalls();
    Impl->DLArea.reset();
    if (!Connected) return true;
    Impl->Ram.reset();
    Impl->Eeprom.reset();
    Impl->Context->Parameters.reset();
    Connected = false;
    return true;
}

bool TOrvex::TryIdentification(int32_t speed) {
    const TCallLock lock = LockCalls();
    SetCOM_Speed(speed);
    if (COM_ReconfigurePort() != CONFIGUREPORT_SUCCESS) return false;
    return RequestInformationFrame();
}

bool TOrvex::RequestInformationFrame() {
    const TCallLock lock = LockCalls();
    if (!BLV_InformationFrame()) return false;
    return WaitForResult(*Impl->Context) == ANSWER_DATA;
}

// ------------------------------------------------------------ radio module

TConnectStatus TOrvex::WRX_Connect() {
    const TCallLock lock = LockCalls();
    if (Connected) return CONNECT_OK;
    if (Impl->LinkKind == LINK_NONE) return CONNECT_NO_CONNECTION_AVAILABLE;
    SetFrameAddress(TestAddress);
    if (!TryIdentification(RadioModuleSpeed)) {
        COM_ClosePort();
        return CONNECT_NO_ANSWER;
    }
    const std::string record = FirstRecordHex(*this);
    if (record.size() < 6 || !IsHexText(record.substr(0, 6)))
        throw EConvertError("'" + record + "' is not a valid identification record");
    Connect_Speed = GetCOM_Speed();
    Connect_CustomerNumber = GetHEADER_DeviceID();
    Connect_Generation = std::to_string(GetHEADER_Generation());
    Connect_ProductType = HexToByte(record.substr(0, 2));
    Connect_MetrologicalVersion = record.substr(2, 2);
    Connect_ApplicativeVersion = record.substr(4, 2);
    Connected = true;
    return CONNECT_OK;
}

bool TOrvex::WRX_Read() {
    const TCallLock lock = LockCalls();
    if (!APP_SendLongFrame(CommandCField, "A70100", TExpectedAnswer::Data) || WaitForResult(*Impl->Context) != ANSWER_DATA)
        return false;
    const std::string record = FirstRecordHex(*this);
    if (record.size() < 20 || !IsHexText(record.substr(0, 20))) return false;
    int32_t* const settings[] = {&WRX_CustomerConfig, &WRX_WeekDays1,    &WRX_WeekDays2,     &WRX_OpenHour1,
                                 &WRX_OpenHour2,      &WRX_CloseHour1,   &WRX_CloseHour2,    &WRX_WakeUpLength1,
                                 &WRX_WakeUpLength2,  &WRX_Tail};
    for (size_t i = 0; i < std::size(settings); ++i) *settings[i] = HexToByte(record.substr(2 * i, 2));
    return true;
}

bool TOrvex::WRX_Write() {
    const TCallLock lock = LockCalls();
    // One byte a setting: only the low eight bits of each value travel.
    std::string data = "A90100";
    for (int32_t value : {WRX_CustomerConfig, WRX_WeekDays1, WRX_WeekDays2, WRX_OpenHour1, WRX_OpenHour2,
                          WRX_CloseHour1, WRX_CloseHour2, WRX_WakeUpLength1, WRX_WakeUpLength2, WRX_Tail})
        data += ByteToHex(value & 0xFF);
    return SendCommand(data);
}

bool TOrvex::WRX_Command(int32_t Command, int32_t Param) {
    const TCallLock lock = LockCalls();
    // The command is one byte and the parameter two, low byte first.
    const std::string data = "A500" + ByteToHex(Command & 0xFF) + WordToHexSwapped(Param & 0xFFFF);
    return SendCommand(data);
}
