/*
 * Shows the meter's current external error word as a panel of digit labels, a low-power sign and a
 * transducer message, together with three error times read from RAM. kDigits ties each digit label
 * to its bits, the text it shows when set, and the string naming the error. ShowErrorWord applies
 * that table, and the event filter uses it to name the error under the mouse. The constructor
 * first blanks everything with a zero word, then RefreshTimes and RefreshErrors read the meter;
 * Refresh repeats both reads under a wait cursor.
 */
#include "configuration_suite/tools/FormErrors.h"

#include <QApplication>
#include <QEvent>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_FormErrors.h"

namespace {

// A digit of the display: shown when one of its bits of the error word is set.
struct TDigit {
    const char* Label;
    int Bits;
    const char* Text;
    int Name;  // string number of the error's name
};
// lblFlow4 responds to either bit 7 or bit 10; bits 8, 9 and 15 are handled separately in
// ShowErrorWord.
constexpr TDigit kDigits[] = {
    {"lblTemp1", 1 << 0, "1", 15123},  {"lblTemp2", 1 << 1, "2", 15124},
    {"lblTemp3", 1 << 2, "3", 15103},  {"lblTemp4", 1 << 3, "4", 15125},
    {"lblFlow1", 1 << 4, "1", 15105},  {"lblFlow2", 1 << 5, "2", 15106},
    {"lblFlow3", 1 << 6, "3", 15107},  {"lblFlow4", 1 << 7 | 1 << 10, "4", 15126},
    {"lblFlow5", 1 << 12, "5", 15127}, {"lblFlow6", 1 << 11, "6", 15128},
    {"lblFlow7", 1 << 14, "7", 15129},
};
constexpr int kDirtyTransducers = 1 << 8;
constexpr int kVeryDirtyTransducers = 1 << 9;
constexpr int kLowPower = 1 << 15;

const QString kNone = QStringLiteral("-");

}  // namespace

TFormErrors::TFormErrors(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormErrors>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    for (TBLVShadedShape* title : {ui_->BLVShadedShape1, ui_->BLVShadedShape3, ui_->BLVShadedShape5})
        title->SetShapeStyle(stBlue);
    for (TBLVShadedShape* box : {ui_->BLVShadedShape2, ui_->BLVShadedShape4, ui_->BLVShadedShape6})
        box->SetShapeStyle(stWhite);
    for (TBLVAdvToolButton* button : {ui_->btRefresh, ui_->btCancel}) {
        button->SetBLVTheme(btWhiteTheme);
        button->SetRounded(true);
    }
    // Each digit label and the low-power label is watched, so entering or moving over it names its
    // error; the digit labels are found by the object names in the table.
    for (const TDigit& digit : kDigits) findChild<QLabel*>(QLatin1String(digit.Label))->installEventFilter(this);
    ui_->lblLowPower->installEventFilter(this);
    connect(ui_->btRefresh, &QToolButton::clicked, this, &TFormErrors::btRefreshClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormErrors::btCancelClick);

    // Starting from word 0 shows "-" everywhere, and that display remains if the read fails.
    ShowErrorWord(0);
    RefreshTimes();
    RefreshErrors();
}

TFormErrors::~TFormErrors() = default;

bool TFormErrors::RefreshTimes() {
    Log(AdvLog, LogCategory::Functions, "TFormErrors::RefreshTimes");
    QString third = QStringLiteral("Error_PowerFailedTime");
    // For water meters the third time is the tamper time, and its title changes to match.
    if (Variables->ConnectedProduct->IsWaterMeter()) {
        third = QStringLiteral("Error_TamperTime");
        ui_->lblPowerFailedTitle->setText(LoadStr(15130) + QStringLiteral(" :"));
    }
    const TOrvexCalls control(Variables);
    const QString area = QStringLiteral("Variable");
    // The RAM range from Error_MetroTime to the third time is read in one call, and the three
    // values are then taken through the same control object.
    if (control.ReadContiguousRAM(area, QStringLiteral("Error_MetroTime"), third) != READCONTIGUOUS_SUCCESS) {
        Variables->ErrorMessage(LoadStr(1075));
        Log(AdvLog, LogCategory::Functions, "--> TFormErrors::RefreshTimes returns false");
        return false;
    }
    const std::pair<QLabel*, QString> times[] = {{ui_->lblMetro, QStringLiteral("Error_MetroTime")},
                                                 {ui_->lblOverflow, QStringLiteral("Error_OverflowTime")},
                                                 {ui_->lblPowerFailed, third}};
    // Each time shows as its integer value followed by one shared unit string.
    for (const auto& [label, name] : times)
        label->setText(QString::number(VariantToInt(control.GetVariableValue(MEM_RAM, area, name))) +
                       QLatin1Char(' ') + LoadStr(15131));
    Log(AdvLog, LogCategory::Functions, "--> TFormErrors::RefreshTimes returns true");
    return true;
}

bool TFormErrors::RefreshErrors() {
    Log(AdvLog, LogCategory::Functions, "TFormErrors::RefreshErrors");
    const TReadVariableResult read =
        TOrvexCalls(Variables).ReadVariable(MEM_RAM, QStringLiteral("General"), QStringLiteral("Error_External"));
    // A failed read is no error word: it must not show as "no error".
    if (read.ReadStatus != READSTATUS_OK) {
        // On failure the previous error word stays on display.
        Variables->ErrorMessage(LoadStr(1075));
        Log(AdvLog, LogCategory::Functions, "TFormErrors::RefreshErrors returns false");
        return false;
    }
    const int errors = VariantToInt(read.Value);
    Log(AdvLog, LogCategory::Processing, "external_errors = " + std::to_string(errors));
    ShowErrorWord(errors);
    // Repaints at once rather than waiting for the event loop.
    repaint();
    Log(AdvLog, LogCategory::Functions, "TFormErrors::RefreshErrors returns true");
    return true;
}

void TFormErrors::ShowErrorWord(int errors) {
    // A digit shows its text when any of its bits is set, and "-" otherwise.
    for (const TDigit& digit : kDigits)
        findChild<QLabel*>(QLatin1String(digit.Label))
            ->setText((errors & digit.Bits) != 0 ? QLatin1String(digit.Text) : kNone);
    ui_->lblLowPower->setVisible((errors & kLowPower) != 0);

    QString transducers = kNone;
    const TConnectedProduct& product = *Variables->ConnectedProduct;
    // Transducer flags count only for water meters and compact removable products; the very-dirty
    // bit wins when both are set, and the label is hidden while it shows "-".
    if (product.IsWaterMeter() || product.IsCompactRemovable()) {
        if ((errors & kVeryDirtyTransducers) != 0)
            transducers = LoadStr(15110);
        else if ((errors & kDirtyTransducers) != 0)
            transducers = LoadStr(15109);
    }
    ui_->lblTrans->setText(transducers);
    ui_->lblTrans->setVisible(transducers != kNone);
}

// Temperature digits are told apart from flow digits by their object names.
bool TFormErrors::IsTemperatureLabel(const QObject* control) {
    for (const char* name : {"lblTemp1", "lblTemp2", "lblTemp3", "lblTemp4"})
        if (control->objectName() == QLatin1String(name)) return true;
    return false;
}

void TFormErrors::btRefreshClick() {
    // The wait cursor covers both reads; each read reports its own failure, and the second runs
    // even if the first one fails.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RefreshTimes();
    RefreshErrors();
    QApplication::restoreOverrideCursor();
}

void TFormErrors::btCancelClick() { close(); }

void TFormErrors::lblTemp1MouseMove(QObject* sender) {
    auto* digit = qobject_cast<QLabel*>(sender);
    if (digit == nullptr) return;
    // Temperature digits report in the temperature error label; every other watched label, the
    // low-power one included, reports in the flow error label.
    QLabel* shown = IsTemperatureLabel(digit) ? ui_->lblTempError : ui_->lblFlowError;
    // A digit that shows "-" clears the explanation.
    if (digit->text() == kNone) {
        shown->setText(kNone);
        return;
    }
    // "P" names nothing.
    for (const TDigit& entry : kDigits)
        if (digit->objectName() == QLatin1String(entry.Label)) shown->setText(LoadStr(entry.Name));
}

bool TFormErrors::eventFilter(QObject* watched, QEvent* event) {
    // The result of QDialog's filter is returned, so the labels still receive the event.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) lblTemp1MouseMove(watched);
    return QDialog::eventFilter(watched, event);
}
