/*
 * Shows the peak power, flow and inlet temperature with their dates, and lets the user set the
 * peak integration time or reset the peaks. The constructor first reads Peak_IntegTime from the
 * Settable area and enables Configure only when that read succeeded. It then calls RefreshPeaks,
 * which does one contiguous read of the Variable area and takes each value and date from it.
 * Configure checks the spin box value against 0 to kMaxIntegTime and asks before sending 0. The
 * reset and the outcome box are left to shared helpers.
 */
#include "configuration_suite/tools/FormPeaks.h"

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/GeneralFloatFormat.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/tools/ToolWindowLook.h"
#include "configuration_suite/tools/ValueReset.h"
#include "ui_FormPeaks.h"

namespace {

// Upper bound accepted by ConfigureIntegTime: 0 and 1440 both pass, while -1 or 1441 gets the
// range message.
constexpr int kMaxIntegTime = 1440;

}  // namespace

TFormPeaks::TFormPeaks(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormPeaks>()) {
    ui_->setupUi(this);
    SetToolWindowLook(this, {ui_->BLVShadedShape1, ui_->BLVShadedShape3}, {ui_->BLVShadedShape2, ui_->BLVShadedShape4},
                      {ui_->btConfigure, ui_->btRefresh, ui_->btReset, ui_->btCancel});
    connect(ui_->btConfigure, &QToolButton::clicked, this, &TFormPeaks::btConfigureClick);
    connect(ui_->btRefresh, &QToolButton::clicked, this, &TFormPeaks::btRefreshClick);
    connect(ui_->btReset, &QToolButton::clicked, this, &TFormPeaks::btResetClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormPeaks::btCancelClick);

    Log(AdvLog, LogCategory::Functions, "TFormPeaks::TFormPeaks");
    // An unread time must not stand as 0, which would switch the integration off.
    const TReadVariableResult integTime =
        TOrvexCalls(Variables).ReadVariable(MEM_RAM, QStringLiteral("Settable"), QStringLiteral("Peak_IntegTime"));
    // Only READSTATUS_OK counts. Any other status leaves the spin box as it was and shows the
    // read-error box instead.
    const bool timeRead = integTime.ReadStatus == READSTATUS_OK;
    if (timeRead)
        ui_->spinIntegTime->setValue(VariantToInt(integTime.Value));
    else
        Variables->ErrorMessage(LoadStr(1075) + QStringLiteral("\n") + LoadStr(1077));
    // Disabling Configure here stops the spin box's unread value from being sent back to the
    // product as its setting.
    ui_->btConfigure->setEnabled(timeRead);
    // The peaks are read even when the time was not, so a failed time read still shows the values.
    RefreshPeaks();
}

TFormPeaks::~TFormPeaks() = default;

bool TFormPeaks::RefreshPeaks() {
    Log(AdvLog, LogCategory::Functions, "TFormPeaks::RefreshPeaks");
    const TOrvexCalls control(Variables);
    const QString area = QStringLiteral("Variable");
    // The read is bounded by Peak_AvgePower and Peak_DateTin, the first value name and the last
    // date name of the table below. The GetVariableValue calls in the loop then take their values
    // by name from this read.
    if (control.ReadContiguousRAM(area, QStringLiteral("Peak_AvgePower"), QStringLiteral("Peak_DateTin")) !=
        READCONTIGUOUS_SUCCESS) {
        Variables->ErrorMessage(LoadStr(1075));
        return false;
    }
    // Each row pairs a value label and a date label with the names read for them, the exponent
    // digits given to FloatToStrGeneral and the unit suffix. Temperature uses 1 exponent digit,
    // power and flow use 3.
    const struct {
        QLabel* Value;
        QLabel* Date;
        const char* ValueName;
        const char* DateName;
        int ExponentDigits;
        const char* Unit;
    } peaks[] = {
        {ui_->lblPowerPeakValue, ui_->lblPowerPeakDate, "Peak_AvgePower", "Peak_DatePower", 3, " kW"},
        {ui_->lblFlowPeakValue, ui_->lblFlowPeakDate, "Peak_AvgeFlow", "Peak_DateFlow", 3, " m3/h"},
        {ui_->lblTempPeakValue, ui_->lblTempPeakDate, "Peak_AvgeTin", "Peak_DateTin", 1, " °C"},
    };
    for (const auto& peak : peaks) {
        const float value = VariantToFloat(control.GetVariableValue(MEM_RAM, area, QLatin1String(peak.ValueName)));
        // FloatToStrGeneral gets 7 digits and the row's exponent digits, then the suffix is
        // appended, for example " kW" for power.
        peak.Value->setText(FloatToStrGeneral(value, 7, peak.ExponentDigits) + QString::fromUtf8(peak.Unit));
        const VARIANT date = control.GetVariableValue(MEM_RAM, area, QLatin1String(peak.DateName));
        // A variant of any type other than VT_DATE is shown as DateTimeText(0), so dblVal is read
        // only from a date.
        peak.Date->setText(DateTimeText(date.vt == VT_DATE ? date.dblVal : 0));
    }
    return true;
}

void TFormPeaks::btRefreshClick() {
    Log(AdvLog, LogCategory::Functions, "TFormPeaks::btRefreshClick");
    RefreshPeaks();
}

void TFormPeaks::btResetClick() {
    Log(AdvLog, LogCategory::Functions, "TFormPeaks::btResetClick");
    // Only the RESET_PEAKS bit is passed. The labels are not read again here, so the new values
    // appear after Refresh.
    ResetAfterQuestion(Variables, LoadStr(15352), RESET_PEAKS);
}

void TFormPeaks::btConfigureClick() {
    Log(AdvLog, LogCategory::Functions, "TFormPeaks::btConfigureClick");
    // The spin box value goes unchanged to ConfigureIntegTime, which does the range check and the
    // confirmation.
    ConfigureIntegTime(ui_->spinIntegTime->value());
}

void TFormPeaks::ConfigureIntegTime(int minutes) {
    // The range is checked before any question, and nothing is sent when it fails. The focus goes
    // back to the spin box for correction.
    if (minutes < 0 || minutes > kMaxIntegTime) {
        Variables->ErrorMessage(LoadStr(15350));
        ui_->spinIntegTime->setFocus();
        return;
    }
    // Only 0 asks for confirmation. Any answer but Yes, closing the box included, sends nothing.
    if (minutes == 0 && Variables->HTMLMessageEx(LoadStr(15351) + QStringLiteral("<BR>") + LoadStr(1200),
                                                 {mbYes, mbNo}, LoadStr(1023), gtConfirmation, 0) != mrYes)
        return;
    // ShowOutcome reports the boolean result of MBUS_SetPeakIntegTime, and the spin box keeps its
    // value either way.
    ShowOutcome(Variables, TOrvexCalls(Variables).MBUS_SetPeakIntegTime(minutes));
}

void TFormPeaks::btCancelClick() { close(); }
