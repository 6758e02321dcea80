/*
 * Builds the set-date-time dialog. A timer makes the computer clock label tick each second, and
 * the radio buttons switch between that clock and the date and time editors. OK fixes the chosen
 * value in newDateTime_ before accepting, so callers read NewDateTime once exec returns Accepted.
 * SetProductTime only fills the label of the product's clock.
 */
#include "configuration_suite/shell/FSetDateTime.h"

#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "ui_FSetDateTime.h"

namespace {

// The dialog's edit colour (0xFFEBC1 blue-green-red) and silver.
const char* const kEnabledTime = "QTimeEdit { background-color: #C1EBFF; }";
const char* const kDisabledTime = "QTimeEdit { background-color: #C0C0C0; color: #505050; }";

QString Now() { return QString::fromStdString(DateTimeToStr(CurrentDateTime())); }

}  // namespace

TFSetDateTime::TFSetDateTime(QWidget* owner) : TApplyDialog(owner), ui_(std::make_unique<Ui::TFSetDateTime>()) {
    ui_->setupUi(this);
    // The editors start at the current computer clock, so switching to custom starts from now.
    const QDateTime now = DateTimeToQDateTime(CurrentDateTime());
    // The label is filled through the TDateTime form of the same moment, formatted as Now() does.
    ui_->lblDateTime->setText(QString::fromStdString(DateTimeToStr(QDateTimeToDateTime(now))));
    ui_->plannerDate->setDate(now.date());
    ui_->plannerTime->setTime(now.time());
    connect(ui_->rbCustom, &QRadioButton::clicked, this, &TFSetDateTime::rbComputerClockClick);
    connect(ui_->rbComputerClock, &QRadioButton::clicked, this, &TFSetDateTime::rbComputerClockClick);
    connect(ui_->btApply, &QToolButton::clicked, this, &TFSetDateTime::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFSetDateTime::btCancelClick);
    // Called once so the enabled states and the colour match the radio buttons set by the form
    // before any click.
    rbComputerClockClick();
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, [this] { ui_->lblDateTime->setText(Now()); });
    clockTimer_.start();
}

TFSetDateTime::~TFSetDateTime() = default;

void TFSetDateTime::SetProductTime(TDateTime value) {
    // 0 is taken as a failed read and shows message 1021 instead of a date.
    if (value == 0) {
        ui_->lblTimePoint->setText(LoadStr(1021));
        return;
    }
    const TFormatSettings format = GetFormatSettings();
    // The date uses the settings' short date format, followed by the hours and minutes.
    ui_->lblTimePoint->setText(QString::fromStdString(FormatDateTime(format.ShortDateFormat + " hh:nn", value)));
}

void TFSetDateTime::rbComputerClockClick() {
    ui_->lblDateTime->setText(Now());
    const bool custom = ui_->rbCustom->isChecked();
    ui_->plannerDate->setEnabled(custom);
    ui_->plannerTime->setEnabled(custom);
    // The time editor gets the silver style while disabled and the edit colour while enabled.
    ui_->plannerTime->setStyleSheet(QString::fromLatin1(custom ? kEnabledTime : kDisabledTime));
    ui_->lblDateTime->setEnabled(!custom);
}

void TFSetDateTime::btApplyClick() {
    if (ui_->rbCustom->isChecked()) {
        // The date is taken at its start of day and the time is put on the fixed date 1899-12-30.
        // Each side therefore brings only its own part to CombineDateAndTime.
        newDateTime_ = CombineDateAndTime(QDateTimeToDateTime(ui_->plannerDate->date().startOfDay()),
                                          QDateTimeToDateTime(QDateTime(QDate(1899, 12, 30), ui_->plannerTime->time())));
    } else {
        // The computer clock is read at the moment of OK, not when the dialog opened.
        newDateTime_ = CurrentDateTime();
    }
    accept();
}
