/*
 * Runs the tool panel shown after a connection: the constructor themes every button, fits its
 * caption and wires it to its slot from one table. Most slots first check a per-button gate on the
 * connected product. They then either open a tool window by class name or run an M-Bus command
 * through the ActiveX object, framed by a shade, a wait message and a result message. Locking has
 * two paths: a stand-alone board sequence for interface products and LockProduct for all others.
 */
#include "configuration_suite/shell/MainFrameTools.h"

#include <QApplication>
#include <optional>

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/FormBaudrate.h"
#include "configuration_suite/shell/FormPrimaryAddress.h"
#include "configuration_suite/shell/FormSecondaryAddress.h"
#include "configuration_suite/shell/SetDateTimeService.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_MainFrameTools.h"

namespace {

// The name of the RAM area that is read, changed and written back when an interface board is
// locked.
const QString StandAloneDeviceSpecific = QStringLiteral("StandAlone_DeviceSpecific");

// The hourglass for as long as it lives.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Restores the cursor on every exit from the owning scope, including early returns and
    // exceptions.
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A named predicate so that several gate entries can share the same interface test.
bool IsInterface(const TConnectedProduct& product) { return product.IsInterface(); }

// Two string-table texts on two lines; used when the area read fails.
QString LineFeed(int first, int second) { return LoadStr(first) + QStringLiteral("\n") + LoadStr(second); }

}  // namespace

TMainFrameTools::TMainFrameTools(QWidget* owner, TApplicationVariables* variables)
    : QWidget(owner), Variables(variables), ui_(std::make_unique<Ui::TMainFrameTools>()) {
    ui_->setupUi(this);
    Log(AdvLog, LogCategory::Functions, "TMainFrameTools constructor");
    for (TBLVShadedShape* title : {ui_->shapeClassic, ui_->shapeMBus, ui_->shapeFunctions, ui_->shapeConfiguration})
        title->SetShapeStyle(stBlue);
    for (TBLVShadedShape* box :
         {ui_->shapeClassicBox, ui_->shapeMBusBox, ui_->shapeFunctionsBox, ui_->shapeConfigurationBox})
        box->SetShapeStyle(stWhite);
    // One table drives theming, caption fitting and signal wiring, so a button left out of it
    // keeps its default look and gets no slot.
    const struct {
        TBLVAdvToolButton* Button;
        void (TMainFrameTools::*Handler)();
    } buttons[] = {{ui_->btDisconnect, &TMainFrameTools::btDisconnectClick},
                   {ui_->btSetDateTime, &TMainFrameTools::btSetDateTimeClick},
                   {ui_->btFrames, &TMainFrameTools::btFramesClick},
                   {ui_->btSetPrimaryAddress, &TMainFrameTools::btSetPrimaryAddressClick},
                   {ui_->btSecondaryAddress, &TMainFrameTools::btSecondaryAddressClick},
                   {ui_->btBaudrate, &TMainFrameTools::btBaudrateClick},
                   {ui_->btInitFrame, &TMainFrameTools::btInitFrameClick},
                   {ui_->btBonus, &TMainFrameTools::btBonusClick},
                   {ui_->btErrorLog, &TMainFrameTools::btErrorLogClick},
                   {ui_->btPeaks, &TMainFrameTools::btPeaksClick},
                   {ui_->btTariff, &TMainFrameTools::btTariffClick},
                   {ui_->btCOMIOConfig, &TMainFrameTools::btCOMIOConfigClick},
                   {ui_->btRBU, &TMainFrameTools::btRBUClick},
                   {ui_->AdvToolButton1, &TMainFrameTools::AdvToolButton1Click},
                   {ui_->btCalibration, &TMainFrameTools::btCalibrationClick},
                   {ui_->btReset, &TMainFrameTools::btResetClick},
                   {ui_->btLock, &TMainFrameTools::btLockClick}};
    for (const auto& b : buttons) {
        b.Button->SetBLVTheme(btWhiteTheme);
        // The captions at 8 points, smaller where a caption would not fit the button.
        QFont font = b.Button->font();
        font.setPointSize(8);
        // Shrinks the font one point at a time while the caption is wider than the button minus a
        // 10-pixel margin, stopping at 6 points even if the caption still overflows. On a 90-pixel
        // button the limit is 80, so a 78-pixel caption stays at 8 points, while an 85-pixel one
        // drops to 7 and is measured again.
        while (font.pointSize() > 6 && QFontMetrics(font).horizontalAdvance(b.Button->text()) > b.Button->width() - 10)
            font.setPointSize(font.pointSize() - 1);
        b.Button->setFont(font);
        connect(b.Button, &QToolButton::clicked, this, b.Handler);
    }
    // Set only here, so a change of the Calib preference takes effect when a panel is constructed.
    ui_->btCalibration->setVisible(Variables->UserPreferences->Calib);
}

TMainFrameTools::~TMainFrameTools() = default;

// Built once on the first call and shared by every panel; each key is a button's object name,
// which GatePasses tests with its predicate. The disconnect, address, baud rate, RBU and lock
// buttons have no entry, and their slots never consult the gate.
const TProductGate& TMainFrameTools::Gate() {
    static const TProductGate gate = {
        {QStringLiteral("btSetDateTime"), IsInterface},
        {QStringLiteral("btFrames"), IsInterface},
        {QStringLiteral("btInitFrame"), IsInterface},
        {QStringLiteral("btBonus"), [](const TConnectedProduct& p) { return p.IsWaterMeter() || p.IsInterface(); }},
        {QStringLiteral("btErrorLog"), IsInterface},
        {QStringLiteral("btPeaks"), [](const TConnectedProduct& p) { return p.IsWaterMeter() || p.IsInterface(); }},
        {QStringLiteral("btTariff"), [](const TConnectedProduct& p) { return !p.IsAdvanced() && !p.IsKT400(); }},
        {QStringLiteral("btCOMIOConfig"), [](const TConnectedProduct& p) { return !p.IsKT400(); }},
        {QStringLiteral("AdvToolButton1"), IsInterface},
        {QStringLiteral("btCalibration"), [](const TConnectedProduct& p) { return !p.IsCalibrable(); }},
        {QStringLiteral("btReset"), IsInterface},
    };
    return gate;
}

void TMainFrameTools::btDisconnectClick() { DisconnectProduct(Variables, "TMainFrameTools::btDisconnectClick"); }

void TMainFrameTools::btSetDateTimeClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btSetDateTime"))) return;
    // Owned only for this call: the service is destroyed when the slot returns.
    const auto service = std::make_unique<SetDateTimeService>(Variables);
    service->Execute(true);
}

void TMainFrameTools::btFramesClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btFrames"))) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormMBusFramesTool"), this);
}

void TMainFrameTools::btSetPrimaryAddressClick() {
    // The dialog lives in the inner block, so it is destroyed before the shade is lifted.
    Variables->SetShade(true);
    {
        TFormPrimaryAddress dialog(this, Variables);
        // A dialog that is not Ready is never shown; the slot then only toggles the shade.
        if (dialog.Ready && dialog.exec() == QDialog::Accepted) {
            Variables->ShowWait(LoadStr(14006), QString());
            VARIANT_BOOL done = 0;
            // Success needs both a succeeded COM call and a non-zero out flag; done starts at 0,
            // so a call that leaves it unset counts as a failure.
            const bool set = SUCCEEDED(Variables->GetActiveX()->MBUS_SetPrimaryAdress(dialog.Address(), &done)) &&
                             done != 0;
            // The wait message is hidden before either result message appears.
            Variables->HideWait();
            if (set)
                Variables->InfoMessage(LoadStr(14003));
            else
                Variables->ErrorMessage(LoadStr(14004));
        }
    }
    Variables->SetShade(false);
}

void TMainFrameTools::btSecondaryAddressClick() {
    Variables->SetShade(true);
    {
        TFormSecondaryAddress dialog(this, Variables);
        if (dialog.Ready && dialog.exec() == QDialog::Accepted) {
            Variables->ShowWait(LoadStr(14020), QString());
            VARIANT_BOOL done = 0;
            const bool set = SUCCEEDED(Variables->GetActiveX()->MBUS_PartialIdentification(
                                 ToBstr(dialog.CustomerNumber()), &done)) &&
                             done != 0;
            Variables->HideWait();
            if (set)
                Variables->InfoMessage(LoadStr(14021));
            else
                Variables->ErrorMessage(LoadStr(14022));
        }
    }
    Variables->SetShade(false);
}

void TMainFrameTools::btBaudrateClick() {
    Variables->SetShade(true);
    {
        TFormBaudrate dialog(this);
        // The dialog starts from the product's recorded speed.
        dialog.SetSpeed(Variables->ConnectedProduct->Speed());
        if (dialog.exec() == QDialog::Accepted) {
            Variables->ShowWait(LoadStr(14023), QString());
            const int baudrate = dialog.Baudrate();
            VARIANT_BOOL done = 0;
            // The dialog's baud rate value is cast directly to TBaudrate, so its numbering must
            // match that enumeration.
            const bool set =
                SUCCEEDED(Variables->GetActiveX()->MBUS_SetBaudrate(static_cast<TBaudrate>(baudrate), &done)) &&
                done != 0;
            Variables->HideWait();
            if (set) {
                Variables->InfoMessage(LoadStr(14024));
                // The recorded speed changes only after the meter confirms, so a failed attempt
                // keeps the old value for the next dialog.
                Variables->ConnectedProduct->SetSpeed(BaudrateToSpeed(baudrate));
            } else {
                Variables->ErrorMessage(LoadStr(14025));
            }
        }
    }
    Variables->SetShade(false);
}

void TMainFrameTools::btInitFrameClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btInitFrame"))) return;
    TOrvexReceiveError received = ERR_INTERNAL_ERROR;
    // received starts as an internal error and a failed call forces it back to that value, so only
    // ERR_NOERROR from a succeeded call gives the info message.
    if (FAILED(Variables->GetActiveX()->MBUS_SelectFrame(DEFAULT_FRAME, &received))) received = ERR_INTERNAL_ERROR;
    if (received == ERR_NOERROR)
        Variables->InfoMessage(LoadStr(1204));
    else
        Variables->ErrorMessage(LoadStr(1205));
}

void TMainFrameTools::btBonusClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btBonus"))) return;
    // A second check after the gate; when FunctionActivated returns false, the window is not
    // opened. Peaks and tariff follow the same order.
    if (!FunctionActivated(Variables, kBonusOff, 14116)) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormBonus"), this);
}

void TMainFrameTools::btErrorLogClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btErrorLog"))) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormErrorLog"), this);
}

void TMainFrameTools::btPeaksClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btPeaks"))) return;
    if (!FunctionActivated(Variables, kPeaksOff, 14117)) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormPeaks"), this);
}

void TMainFrameTools::btTariffClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btTariff"))) return;
    if (!FunctionActivated(Variables, kTariffOff, 14118)) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormTariff"), this);
}

void TMainFrameTools::btCOMIOConfigClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btCOMIOConfig"))) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormCOMIOConfig"), this);
}

void TMainFrameTools::btRBUClick() {
    // A non-zero code is handed to ConfigurableError and the window is not opened.
    const int code = Variables->OrvexClass->CheckProductConfigurable();
    if (code != 0) {
        ConfigurableError(Variables, code);
        return;
    }
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormRBU"), this);
}

void TMainFrameTools::AdvToolButton1Click() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("AdvToolButton1"))) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormModemConfig"), this);
}

void TMainFrameTools::btCalibrationClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btCalibration"))) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormCalibration"), this);
}

void TMainFrameTools::btResetClick() {
    if (!GatePasses(Variables, Gate(), QStringLiteral("btReset"))) return;
    Variables->ToolWindows->OpenModal(QStringLiteral("TFormReset"), this, false);
}

void TMainFrameTools::btLockClick() {
    // Confirmation comes before the hourglass, so the question is asked with the normal cursor.
    if (!ConfirmLock(Variables)) return;
    // Held in an optional so it can be ended early: every path resets it before a message is shown
    // or LockProduct runs.
    std::optional<TWaitCursor> cursor(std::in_place);
    const int code = Variables->OrvexClass->CheckProductConfigurable();
    if (code != 0) {
        cursor.reset();
        LockRefused(Variables, code);
        return;
    }
    // Interface products are locked through the stand-alone board sequence below; any other
    // product goes to LockProduct, with 14043 as its message text.
    if (Variables->ConnectedProduct->IsInterface()) {
        const QString error = LockStandAloneBoard();
        cursor.reset();
        if (!error.isEmpty()) {
            Variables->ErrorMessage(error);
            return;
        }
        // Only the success path hides the wait message here, before the info message.
        Variables->HideWait();
        Variables->InfoMessage(LoadStr(14186));
        return;
    }
    cursor.reset();
    LockProduct(Variables, LoadStr(14043));
}

// Runs the lock steps in order, stops at the first failure and returns that step's message text;
// an empty result means every step succeeded. The areas are read first so the RAM copy holds the
// board's current values before only the locked state is changed. The RAM area is then written and
// flash writing requested, and finally the board is reset.
QString TMainFrameTools::LockStandAloneBoard() {
    TOrvexClass& orvex = *Variables->OrvexClass;
    Log(AdvLog, LogCategory::Processing, "Reading StandAlone_DeviceSpecific Area");
    if (!orvex.ReadStandAloneAreas()) return LineFeed(1075, 1076);
    if (!orvex.SetRAMVariableValue(StandAloneDeviceSpecific, QStringLiteral("State_LockedState"),
                                   OleVariant::I4(LOCKED)))
        return LoadStr(14010);
    // A failure of either the RAM write or the write-all-to-flash command returns message 14043;
    // the flash command runs only after a successful write.
    if (orvex.WriteArea(MEM_RAM, StandAloneDeviceSpecific, 1000) != WRITEAREA_OK ||
        !orvex.StandAloneCommand(INTF_SA_WRITEALLFLASH, INTF_SA_NO_COMMAND_CODE, 0, true))
        return LoadStr(14043);
    // Restarts the board.
    VARIANT_BOOL restarted = 0;
    // The reset counts as done only when the COM call succeeds and the out flag is non-zero.
    if (FAILED(Variables->GetActiveX()->INTF_StandAlone_Command(INTF_SA_COMMAND, INTF_SA_RESET, 0, &restarted)) ||
        restarted == 0)
        return LoadStr(14043);
    return QString();
}
