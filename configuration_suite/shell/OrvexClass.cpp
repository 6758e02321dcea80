/*
 * Drives a meter session through the control held in OrvexX_. The constructor prepares the control
 * and starts its log. CreateDirectConnection opens the serial link and hands on to OrvexConnect,
 * which stores the product's identity in Variables and sets Variables->Connected; Disconnect,
 * through TerminateDirectConnection, clears it again. In between, the area and variable members
 * read and write the memory map, and the stand-alone members poll a status area until a pending
 * bit clears. The file also holds free helpers that convert between QString, BSTR and VARIANT, map
 * enum values to display strings, and pause while keeping the event loop running.
 */
#include "configuration_suite/shell/OrvexClass.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/OrvexLoader.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"
#include "platform/Clock.h"

namespace {

// Shared by ReadStandAloneStatus, StandAloneCommand and ReadStandAloneAreas, which all read
// STD_Status from this area.
const QString StandAloneStatusArea = QStringLiteral("StandAlone_Status");

// The status bit that stays set while a flash command of the stand-alone
// board is pending; 0 for the commands sent once.
int PendingBit(TINTFStandAloneCommand command) {
    switch (command) {
        case INTF_SA_WRITEALLFLASH: return 0x20;
        case INTF_SA_READRAM: return 0x01;
        case INTF_SA_READFLASH_DS: return 0x02;
        case INTF_SA_READFLASH_MANUF: return 0x04;
        case INTF_SA_READFLASH_GRID: return 0x08;
        default: return 0;
    }
}

QString DirectConnectionText(int result) {
    // DIRECTCONNECTION_SPEED_PARAM_ERROR (0) to DIRECTCONNECTION_DTR_ERROR (9): strings 12003 to 12012.
    return LoadStr(12003 + result);
}

}  // namespace

TOrvexClass::TOrvexClass(TApplicationVariables* variables, std::shared_ptr<IOrvexX> control)
    : Variables(variables), OrvexX_(control ? std::move(control) : NullOrvexControl()) {
    Log(AdvLog, LogCategory::Functions, "TOrvexClass constructor");
    const std::shared_ptr<IOrvexX> x = OrvexX();
    // The VIF main units are put to 0 and the map folder to the program folder before logging
    // starts.
    x->put_MBUS_VIFMainUnits(0);
    x->put_MapFolder(ToBstr(GetProgramFolder()));
    // The control's own log lies beside the suite's, in the private temporary folder.
    VARIANT_BOOL started = 0;
    x->LOG_StartLog(ROOTKEY_HKEY_LOCAL_MACHINE, ToBstr(QStringLiteral("\\Software\\Belvion\\debug\\orvex_activex_ovis")),
                    ToBstr(QString::fromStdString(GetTempDirectory()) + QStringLiteral("OVIS/debug/")),
                    ToBstr(QStringLiteral("activex")), &started);
}

TOrvexClass::~TOrvexClass() {
    Log(AdvLog, LogCategory::Functions, "TOrvexClass destructor");
}

std::shared_ptr<IOrvexX> TOrvexClass::OrvexX() const {
    // Copies the shared pointer under mutex_, so each caller keeps its own reference; a caller
    // that holds the copy for a sequence, as OrvexConnect does, sends every call of it to one
    // object.
    std::lock_guard lock(mutex_);
    return OrvexX_;
}

// Same as the Succeeded helper in TOrvexCalls, except for the TOrvexClass prefix on the Errors
// line.
bool TOrvexClass::Succeeded(HRESULT result, const char* member) const {
    if (SUCCEEDED(result)) return true;
    Log(AdvLog, LogCategory::Errors,
        std::string("TOrvexClass: ") + member + " failed: " + ControlErrorText(result).toStdString());
    return false;
}

void TOrvexClass::SetLanguageFile(const QString& path) {
    OrvexX()->put_LanguageFile(ToBstr(path));
}

void TOrvexClass::ConnectionError(const QString& text, bool show) {
    // Every failure path of the connect members passes through here, so the wait display is hidden
    // even when no message is shown. The text follows a <BR>, which is why callers escape any text
    // that comes from the control.
    Variables->HideWait();
    if (show) Variables->ErrorMessage(LoadStr(12020) + QStringLiteral("<BR>") + text);
}

bool TOrvexClass::CreateDirectConnection(int speed, bool showErrors) {
    Log(AdvLog, LogCategory::Functions, "TOrvexClass::CreateDirectConnection");
    // Preset so a value is defined if the slot never writes one.
    TDirectConnection result = DIRECTCONNECTION_PORT_NOT_OPEN;
    const HRESULT called = OrvexX()->CreateDirectConnection(speed, Variables->UserPreferences->COMPort, &result);
    if (!Succeeded(called, "CreateDirectConnection")) {
        // A failing call shows its error regardless of showErrors.
        ConnectionError(ControlErrorText(called).toHtmlEscaped(), true);
        return false;
    }
    // Any result inside this range is an error; results outside it count as success and go on to
    // Connect.
    if (result >= DIRECTCONNECTION_SPEED_PARAM_ERROR && result <= DIRECTCONNECTION_DTR_ERROR) {
        // Only DIRECTCONNECTION_SPEED_PARAM_ERROR stays silent when showErrors is false; every
        // other error in the range is shown.
        ConnectionError(DirectConnectionText(result), showErrors || result != DIRECTCONNECTION_SPEED_PARAM_ERROR);
        return false;
    }
    return OrvexConnect(speed, showErrors);
}

// The speed is not used here; the connection goes to the primary address from the user
// preferences.
bool TOrvexClass::OrvexConnect(int /*speed*/, bool showErrors) {
    Log(AdvLog, LogCategory::Functions, "TOrvexClass::OrvexConnect");
    const std::shared_ptr<IOrvexX> x = OrvexX();
    TConnectStatus status = CONNECT_NO_ANSWER;
    const HRESULT called = x->Connect(Variables->UserPreferences->PrimaryAddress, &status);
    if (!Succeeded(called, "Connect")) {
        // Unlike CreateDirectConnection, a failing call here honours showErrors.
        ConnectionError(ControlErrorText(called).toHtmlEscaped(), showErrors);
        return false;
    }
    if (status == CONNECT_OK) {
        Log(AdvLog, LogCategory::Functions, "TOrvexClass::OrvexConnect returns true");
        // Each field is read by its own getter. A failing getter is logged and leaves that field
        // at the TProductIdentity default, while the others are still filled. text and number are
        // reused from one getter to the next.
        TProductIdentity identity;
        BSTR text;
        int32_t number = 0;
        TProductType type = PRODUCTTYPE_COMPACT_REMOVABLE;
        if (Succeeded(x->get_Connect_ProductType(&type), "Connect_ProductType")) identity.ProductType = type;
        if (Succeeded(x->get_Connect_MetrologicalVersion(&text), "Connect_MetrologicalVersion"))
            identity.MetrologicalVersion = FromBstr(text);
        if (Succeeded(x->get_Connect_ApplicativeVersion(&text), "Connect_ApplicativeVersion"))
            identity.ApplicativeVersion = FromBstr(text);
        if (Succeeded(x->get_Connect_ProductState(&number), "Connect_ProductState")) identity.ProductState = number;
        if (Succeeded(x->get_Connect_Speed(&number), "Connect_Speed")) identity.Speed = number;
        if (Succeeded(x->get_Connect_FabricationNumber(&text), "Connect_FabricationNumber"))
            identity.FabricationNumber = FromBstr(text);
        // The identity is stored before Connected turns true.
        Variables->ConnectedProduct->SetIdentity(identity);
        Variables->Connected = true;
        return true;
    }
    QString text;
    switch (status) {
        case CONNECT_TIME_PARAM_ERROR: text = LoadStr(12013); break;
        case CONNECT_NO_ANSWER: text = LoadStr(12015); break;
        case CONNECT_MAP_ERROR:
        case CONNECT_PARAM_FILE_ERROR: {
            BSTR metrological, applicative;
            x->get_Connect_MetrologicalVersion(&metrological);
            x->get_Connect_ApplicativeVersion(&applicative);
            // Appends both versions in brackets, escaped, for example "(m-a)." after the map or
            // parameter file message.
            text = LoadStr(status == CONNECT_MAP_ERROR ? 12016 : 12017) + QStringLiteral(" (") +
                   FromBstr(metrological).toHtmlEscaped() + QStringLiteral("-") +
                   FromBstr(applicative).toHtmlEscaped() + QStringLiteral(").");
            break;
        }
        case CONNECT_PRIMARYADDRESS_PARAM_ERROR: text = LoadStr(12014); break;
        case CONNECT_NO_CONNECTION_AVAILABLE: text = LoadStr(12018); break;
        // For any other status, string 12019 is shown with the number appended; status 42, for
        // example, gives " (42).".
        default: text = LoadStr(12019) + QStringLiteral(" (%1).").arg(int(status)); break;
    }
    ConnectionError(text, showErrors);
    return false;
}

bool TOrvexClass::Disconnect() {
    VARIANT_BOOL done = 0;
    // Both the call and a nonzero done are needed. Otherwise false is returned with no message,
    // without terminating the link, and Connected stays as it was.
    if (!Succeeded(OrvexX()->Disconnect(&done), "Disconnect") || done == 0) return false;
    return TerminateDirectConnection();
}

bool TOrvexClass::TerminateDirectConnection() {
    VARIANT_BOOL closed = 0;
    // Connected is cleared only here, and only when the control reports the link closed. A failure
    // shows the plain message and leaves Connected unchanged.
    if (Succeeded(OrvexX()->TerminateDirectConnection(&closed), "TerminateDirectConnection") && closed != 0) {
        Variables->Connected = false;
        return true;
    }
    Variables->PlainErrorMessage(
        QStringLiteral("Error when disconnecting.\nYou should restart the toolbox before connecting to another product."));
    return false;
}

TReadStatus TOrvexClass::ReadArea(TMemoryType memory, const QString& areaName, int pauseMs) {
    TReadStatus status = READSTATUS_COMM_ERROR;
    // Reset after a failure in case the slot wrote to status before failing.
    if (!Succeeded(OrvexX()->ReadArea(memory, ToBstr(areaName), &status), "ReadArea")) status = READSTATUS_COMM_ERROR;
    // The pause runs even after a failure; a pauseMs of 0 or below returns at once.
    PumpingPause(pauseMs);
    return status;
}

TWriteArea TOrvexClass::WriteArea(TMemoryType memory, const QString& areaName, int pauseMs) {
    TWriteArea result = WRITEAREA_COMM_ERROR_WHEN_WRITING;
    if (!Succeeded(OrvexX()->WriteArea(memory, ToBstr(areaName), &result), "WriteArea"))
        result = WRITEAREA_COMM_ERROR_WHEN_WRITING;
    PumpingPause(pauseMs);
    return result;
}

VARIANT TOrvexClass::GetVariableValue(TMemoryType memory, const QString& areaName, const QString& variableName) {
    VARIANT value;
    if (!Succeeded(OrvexX()->GetVariableValue(memory, ToBstr(areaName), ToBstr(variableName), &value),
                   "GetVariableValue"))
        return VARIANT();
    return value;
}

QString TOrvexClass::GetVariableValueAsString(TMemoryType memory, const QString& areaName,
                                              const QString& variableName) {
    return VariantToText(GetVariableValue(memory, areaName, variableName));
}

// Unlike TOrvexCalls::ReadVariable, this drops the read status and keeps only the value, or an
// empty VARIANT when the call fails.
VARIANT TOrvexClass::ReadVariable(TMemoryType memory, const QString& areaName, const QString& variableName) {
    VARIANT value;
    if (!Succeeded(OrvexX()->ReadVariable(memory, ToBstr(areaName), ToBstr(variableName), &value), "ReadVariable"))
        return VARIANT();
    return value;
}

bool TOrvexClass::SetVariableValue(TMemoryType memory, const QString& areaName, const QString& variableName,
                                   const VARIANT& value) {
    TSetVariableValue result = SETVALUE_BAD_VARIANT_TYPE;
    // True only when the call succeeds and the control answers SETVALUE_OK; any other result code
    // reads as false.
    return Succeeded(OrvexX()->SetVariableValue(memory, ToBstr(areaName), ToBstr(variableName), value, &result),
                     "SetVariableValue") &&
           result == SETVALUE_OK;
}

bool TOrvexClass::SetEEPROMVariableValue(const QString& areaName, const QString& variableName, const VARIANT& value) {
    return SetVariableValue(MEM_EEPROM, areaName, variableName, value);
}

bool TOrvexClass::SetRAMVariableValue(const QString& areaName, const QString& variableName, const VARIANT& value) {
    return SetVariableValue(MEM_RAM, areaName, variableName, value);
}

bool TOrvexClass::ReadStandAloneStatus() {
    // True when STD_Status reads nonzero.
    return VariantToInt(ReadVariable(MEM_RAM, StandAloneStatusArea, QStringLiteral("STD_Status"))) != 0;
}

bool TOrvexClass::StandAloneCommand(TINTFStandAloneCommand command, TINTFStandAloneCommandCode code, int parameter,
                                    bool reReadStatus) {
    const int pending = PendingBit(command);
    const auto send = [&] {
        VARIANT_BOOL answered = 0;
        // Only the low byte of parameter is sent; for example, 0x1234 goes out as 0x34.
        return Succeeded(OrvexX()->INTF_StandAlone_Command(command, code, parameter & 0xFF, &answered),
                         "INTF_StandAlone_Command") &&
               answered != 0;
    };
    // Commands with no pending bit are sent once and not polled.
    if (pending == 0) return send();
    // Up to three attempts. A failed send moves on to the next attempt, but a failed re-read of
    // the status area ends the loop with false at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!send()) continue;
        if (reReadStatus && ReadArea(MEM_RAM, StandAloneStatusArea, 1000) != READSTATUS_OK) return false;
        const int status = VariantToInt(ReadVariable(MEM_RAM, StandAloneStatusArea, QStringLiteral("STD_Status")));
        // For example, INTF_SA_READFLASH_DS waits on 0x02: a status of 0x03 still has it set, so
        // the command is sent again, while 0x01 ends with true.
        if ((status & pending) == 0) return true;
    }
    return false;
}

bool TOrvexClass::ReadStandAloneAreas() {
    // The steps run in order and stop at the first failure through &&. Each flash command is sent
    // without re-reading the status area, and its area is read with a one-second pause after it.
    return ReadArea(MEM_RAM, StandAloneStatusArea, 1000) == READSTATUS_OK &&
           StandAloneCommand(INTF_SA_READFLASH_MANUF, INTF_SA_NO_COMMAND_CODE, 0, false) &&
           ReadArea(MEM_RAM, QStringLiteral("StandAlone_Asteel"), 1000) == READSTATUS_OK &&
           StandAloneCommand(INTF_SA_READFLASH_DS, INTF_SA_NO_COMMAND_CODE, 0, false) &&
           ReadArea(MEM_RAM, QStringLiteral("StandAlone_DeviceSpecific"), 1000) == READSTATUS_OK &&
           StandAloneCommand(INTF_SA_READFLASH_GRID, INTF_SA_NO_COMMAND_CODE, 0, false) &&
           ReadArea(MEM_RAM, QStringLiteral("StandAlone_Correction"), 1000) == READSTATUS_OK;
}

// Returns 0 when the product passes. It returns 1 when a read or the command fails, 2 when the
// state variable has the wrong value, 3 when the stand-alone status is nonzero, and 4 for advanced
// products below version 0x1015.
int TOrvexClass::CheckProductConfigurable() {
    const TConnectedProduct& product = *Variables->ConnectedProduct;
    if (product.IsInterface()) {
        if (!StandAloneCommand(INTF_SA_READRAM, INTF_SA_NO_COMMAND_CODE, 0, true)) return 1;
        if (ReadStandAloneStatus()) return 3;
        if (ReadArea(MEM_RAM, QStringLiteral("StandAlone"), 0) != READSTATUS_OK) return 1;
        // The interface passes only when State_current is exactly 2.
        if (VariantToInt(GetVariableValue(MEM_RAM, QStringLiteral("StandAlone"), QStringLiteral("State_current"))) != 2)
            return 2;
    } else {
        if (ReadArea(MEM_RAM, QStringLiteral("DeviceSpecific"), 1000) != READSTATUS_OK) return 1;
        if (VariantToInt(GetVariableValue(MEM_RAM, QStringLiteral("DeviceSpecific"),
                                          QStringLiteral("State_LockedState"))) != UNLOCKED)
            return 2;
    }
    // Runs after either branch has passed. For example, version 0x1014 gives 4 and 0x1015 gives 0.
    if (product.IsAdvanced() && product.GetVersionNumber() < 0x1015) return 4;
    return 0;
}

void TOrvexClass::GetFrameList(QStringList& list) {
    const TReadVariableResult read =
        TOrvexCalls(Variables).ReadVariable(MEM_RAM, QStringLiteral("Settable"), QStringLiteral("Mbus_KT20"));
    // The value is used only when the read status is OK; otherwise KT20FrameModeUnknown is stored.
    const int mode = read.ReadStatus == READSTATUS_OK ? VariantToInt(read.Value) : KT20FrameModeUnknown;
    KT20FrameMode = mode;
    // The mode swaps the first and the nineteenth entry. With a mode above 0 the list starts with
    // string 1068 and has 1050 after 1067; otherwise the order matches GetDefaultFrameList. Both
    // give 24 entries.
    list.append(LoadStr(mode > 0 ? 1068 : 1050));
    for (int n = 1051; n <= 1067; ++n) list.append(LoadStr(n));
    list.append(LoadStr(mode > 0 ? 1050 : 1068));
    list.append(LoadStr(1211));
    for (int n = 1069; n <= 1072; ++n) list.append(LoadStr(n));
}

int TOrvexClass::GetEnergyDisplayUnit() {
    // A failed read gives an empty VARIANT, which VariantToInt turns into 0.
    return VariantToInt(GetVariableValue(MEM_RAM, QStringLiteral("DeviceSpecific"), QStringLiteral("Energy_DisplayUnit")));
}

int TOrvexClass::GetKT20FrameMode() const {
    return KT20FrameMode;
}

int BaudrateToSpeed(int baudrate) {
    switch (baudrate) {
        case BAUDRATE_9600: return 9600;
        case BAUDRATE_2400: return 2400;
        case BAUDRATE_1200: return 1200;
        case BAUDRATE_300: return 300;
        case BAUDRATE_19200: return 19200;
        // Any baud rate not listed maps to 0.
        default: return 0;
    }
}

QString ProductTypeToString(int productType) {
    switch (productType) {
        case PRODUCTTYPE_COMPACT_REMOVABLE: return LoadStr(1088);
        case PRODUCTTYPE_STANDARD: return LoadStr(1089);
        case PRODUCTTYPE_ADVANCED: return LoadStr(1090);
        // FlowMeter and the fallback "error" are literal texts and are not loaded from the string
        // table.
        case PRODUCTTYPE_FLOWMETER: return QStringLiteral("FlowMeter");
        case PRODUCTTYPE_INTERFACE: return LoadStr(1091);
        case PRODUCTTYPE_WATERMETER: return LoadStr(1092);
        case PRODUCTTYPE_KT310: return LoadStr(1213);
        default: return QStringLiteral("error");
    }
}

QString ProductStateToString(int productState) {
    switch (productState) {
        case 0: return LoadStr(1096);   // idle
        case 1: return LoadStr(1097);   // N-Pro
        case 2: return LoadStr(1098);   // production
        case 3: return LoadStr(1099);   // normal
        case 4: return LoadStr(1100);   // low battery
        case 82: return LoadStr(1101);  // test mode unlocked
        case 83: return LoadStr(1102);  // test mode locked
        case 98: return LoadStr(1103);  // PTB mode unlocked
        case 99: return LoadStr(1104);  // PTB mode locked
        // Any state not listed, for example 5, gives the literal "error".
        default: return QStringLiteral("error");
    }
}

QString EnergyUnitToString(int energyUnit) {
    switch (energyUnit) {
        case ENGDISPLAY_KWH: return QStringLiteral("kWh");
        case ENGDISPLAY_MWH: return QStringLiteral("MWh");
        case ENGDISPLAY_GJ: return QStringLiteral("GJ");
        default: return QStringLiteral("error");
    }
}

void GetDefaultFrameList(QStringList& list) {
    // Same strings as GetFrameList with a mode of 0 or below: 1050 to 1068, then 1211, then 1069
    // to 1072.
    for (int n = 1050; n <= 1068; ++n) list.append(LoadStr(n));
    list.append(LoadStr(1211));
    for (int n = 1069; n <= 1072; ++n) list.append(LoadStr(n));
}

BSTR ToBstr(const QString& text) {
    // Copies text.size() UTF-16 units, so the length comes from the QString rather than from a
    // terminating null.
    return BSTR(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

QString FromBstr(const BSTR& text) {
    return QString::fromUtf16(text.text().data(), qsizetype(text.length()));
}

int VariantToInt(const VARIANT& value) {
    switch (value.vt) {
        // Every integer-like tag, VT_BOOL and VT_ERROR included, is read through lVal.
        case VT_I1: case VT_I2: case VT_I4: case VT_UI1: case VT_UI2: case VT_BOOL: case VT_ERROR:
            return value.lVal;
        // Surrounding spaces are trimmed, so " 42 " gives 42. A text that is not a whole number,
        // such as "2.5" or "abc", gives 0, because toLongLong answers 0 when parsing fails.
        case VT_BSTR: return int(FromBstr(value.bstrVal).trimmed().toLongLong());
        // Casting truncates toward zero: 2.9 gives 2 and -2.9 gives -2. For VT_DATE only the whole
        // day count is kept.
        case VT_R4: return int(value.fltVal);
        case VT_R8: case VT_DATE: return int(value.dblVal);
        default: return 0;
    }
}

float VariantToFloat(const VARIANT& value) {
    if (value.vt == VT_R4) return value.fltVal;
    if (value.vt == VT_R8) return float(value.dblVal);
    // Any other tag goes through VariantToInt, so the BSTR "7" gives 7.0 while "2.5" gives 0.0.
    return float(VariantToInt(value));
}

QString VariantToText(const VARIANT& value) {
    const auto real = [](double v, int digits) {
        // Uses 'g' with 7 digits for floats and 15 for doubles, then swaps the point for the
        // locale separator. For example, 0.5 becomes "0,5" when the separator is a comma, and 1e8
        // as a float becomes "1e+08".
        return QString::number(v, 'g', digits).replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
    };
    switch (value.vt) {
        case VT_I1: case VT_I2: case VT_I4: case VT_UI1: case VT_UI2: case VT_ERROR:
            return QString::number(value.lVal);
        case VT_BOOL: return value.lVal != 0 ? QStringLiteral("True") : QStringLiteral("False");
        case VT_R4: return real(value.fltVal, 7);
        case VT_R8: return real(value.dblVal, 15);
        case VT_DATE: return QString::fromStdString(DateTimeToStr(value.dblVal));
        case VT_BSTR: return FromBstr(value.bstrVal);
        default: return QString();
    }
}

void PumpingPause(int milliseconds) {
    if (milliseconds <= 0) return;
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application, or off its thread, there is no event loop to pump, so a plain sleep
    // is enough.
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        platform::sleepMs(milliseconds);
        return;
    }
    const auto end = platform::steadyNow() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // User input is left queued, so clicks and keys are not handled during the pause while
        // repaints and timers still run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - platform::steadyNow()).count();
        if (left <= 0) return;
        // Sleeps in slices of at most 10 ms; a 25 ms pause, for example, sleeps about 10, 10 and 5
        // ms, with events processed between the slices.
        platform::sleepMs(std::min<int64_t>(left, 10));
    }
}
