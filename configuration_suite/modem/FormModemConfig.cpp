/*
 * Edits the connected meter's modem settings in a fixed-size dialog. The constructor fills the
 * country list and calls ReadModemArea, whose result becomes Ready. ReadModemArea reads the meter
 * clock into lblTimePoint, then reads the Modem area from EEPROM into the country, phone and alert
 * fields; Refresh repeats it. The two write buttons check their fields in a set order and refuse
 * at the first bad one with a message and focus. Otherwise they send the values through
 * TOrvexCalls and report success or failure.
 */
#include "configuration_suite/modem/FormModemConfig.h"

#include <QLineEdit>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/SetDateTimeService.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "ui_FormModemConfig.h"

namespace {

// The country list has this many entries, loaded from consecutive string table ids starting at
// kFirstCountry. A list index is both the country code stored in the meter and the value cast to
// TModemCountryCode when writing.
constexpr int kCountryCount = 24;
constexpr int kFirstCountry = 17540;
constexpr int kCommunicationError = 1075;
constexpr int kOperationSuccessful = 1204;
constexpr int kOperationFailed = 1205;
constexpr int kChooseCountry = 17530;
constexpr int kChoosePhone = 17531;
constexpr int kDateInPast = 17532;

// The same name is passed to ReadArea and to every GetVariableValueAsString lookup, so the lookups
// find the area that was just read.
const QString kModemArea = QStringLiteral("Modem");

void Trace(const std::string& category, const char* text) { Log(AdvLog, category, text); }

// The short date and the short time ("ddddd t").
QString ShortDateTime(TDateTime value) {
    return QString::fromStdString(FormatDateTime(GetFormatSettings().ShortDateFormat + " hh:nn", value));
}

}  // namespace

TFormModemConfig::TFormModemConfig(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormModemConfig>()) {
    ui_->setupUi(this);
    // A fixed border with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    Trace(LogCategory::Functions, "TFormModemConfig constructor");
    for (int country = 0; country < kCountryCount; ++country) ui_->cboCountryCode->addItem(LoadStr(kFirstCountry + country));
    // No country is chosen until ReadModemArea selects the stored one. Both write buttons refuse
    // while the index is -1.
    ui_->cboCountryCode->setCurrentIndex(-1);
    // The date from its calendar only, the time by its spin buttons only.
    for (QAbstractSpinBox* box : {static_cast<QAbstractSpinBox*>(ui_->plannerDate), static_cast<QAbstractSpinBox*>(ui_->plannerTime)})
        if (auto* edit = box->findChild<QLineEdit*>()) edit->setReadOnly(true);
    // Dereferenced without a check, so ConnectedProduct must be set before this dialog is built.
    const TConnectedProduct& product = *Variables->ConnectedProduct;
    // The alert number applies only to products passing IsAdvanced or IsKT400. ReadModemArea tests
    // this visibility before reading Alert_Telephone_Number.
    ui_->pnlAlert->setVisible(product.IsAdvanced() || product.IsKT400());
    connect(ui_->chkActivatePlannedCall, &QCheckBox::clicked, this, &TFormModemConfig::chkActivatePlannedCallClick);
    connect(ui_->btWrite, &QToolButton::clicked, this, &TFormModemConfig::btWriteClick);
    connect(ui_->btAlertWrite, &QToolButton::clicked, this, &TFormModemConfig::btAlertWriteClick);
    connect(ui_->btDateTime, &QToolButton::clicked, this, &TFormModemConfig::btDateTimeClick);
    connect(ui_->btRefresh, &QToolButton::clicked, this, &TFormModemConfig::btRefreshClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormModemConfig::btCancelClick);
    // The first read happens during construction, and any failure has already shown its message.
    // The caller tests Ready before showing the dialog.
    Ready = ReadModemArea();
}

TFormModemConfig::~TFormModemConfig() = default;

// A result whose variant is not VT_DATE counts as 0, and 0 means failure. lblTimePoint then keeps
// its previous text.
bool TFormModemConfig::ReadTimePoint() {
    const TReadVariableResult clock =
        TOrvexCalls(Variables).ReadVariable(MEM_RAM, QStringLiteral("Variable"), QStringLiteral("Calendar_DateAndTime"));
    const TDateTime value = clock.Value.vt == VT_DATE ? clock.Value.dblVal : 0;
    if (value == 0) return false;
    ui_->lblTimePoint->setText(ShortDateTime(value));
    return true;
}

// The clock is read first. If that fails, the EEPROM area is not read and every field keeps its
// previous value; both failures show the same communication error.
bool TFormModemConfig::ReadModemArea() {
    if (!ReadTimePoint()) {
        Variables->ErrorMessage(LoadStr(kCommunicationError));
        Trace(LogCategory::Processing, "DateTime reading failed");
        return false;
    }
    if (TOrvexCalls(Variables).ReadArea(MEM_EEPROM, kModemArea) != READSTATUS_OK) {
        Variables->ErrorMessage(LoadStr(kCommunicationError));
        Trace(LogCategory::Processing, "Area reading failed");
        return false;
    }
    TOrvexClass& client = *Variables->OrvexClass;
    bool number = false;
    int country = client.GetVariableValueAsString(MEM_EEPROM, kModemArea, QStringLiteral("Modem_Country_Code")).toInt(&number);
    // A non-numeric code becomes 0, which selects the first country rather than none. For example
    // "7" selects index 7, "x" selects index 0, and "30" selects none.
    if (!number) country = 0;
    // A code outside the list chooses no country.
    ui_->cboCountryCode->setCurrentIndex(country >= 0 && country < kCountryCount ? country : -1);
    ui_->editPhoneNumber->setText(client.GetVariableValueAsString(MEM_EEPROM, kModemArea, QStringLiteral("Modem_Telephone_Number")));
    // isHidden reflects the constructor's setVisible call even before the dialog is shown, whereas
    // isVisible would still be false at that point.
    if (!ui_->pnlAlert->isHidden())
        ui_->editAlertPhoneNumber->setText(
            client.GetVariableValueAsString(MEM_EEPROM, kModemArea, QStringLiteral("Alert_Telephone_Number")));
    // The planned call proposed for tomorrow at this time.
    const QDateTime now = DateTimeToQDateTime(CurrentDateTime());
    ui_->plannerDate->setDate(now.date().addDays(1));
    ui_->plannerTime->setTime(now.time());
    return true;
}

void TFormModemConfig::chkActivatePlannedCallClick() {
    // The planner's date and time are editable only while the planned call is activated;
    // btWriteClick ignores them otherwise.
    ui_->panelPlanned->setEnabled(ui_->chkActivatePlannedCall->isChecked());
}

// Returns void, so callers can write return Refuse(...) to stop right after the message.
void TFormModemConfig::Refuse(int message, QWidget* control) {
    Variables->ErrorMessage(LoadStr(message));
    control->setFocus();
}

// With an activated call, the country, phone number and date are checked in that order. The phone
// number is written before the call date, and a failed phone write stops before the date is sent.
void TFormModemConfig::btWriteClick() {
    Trace(LogCategory::Functions, "TFormModemConfig::btWriteClick");
    const TOrvexCalls calls(Variables);
    bool written = false;
    if (ui_->chkActivatePlannedCall->isChecked()) {
        // Built before the checks and compared with CurrentDateTime. Any moment before now, even
        // one minute earlier, is refused with kDateInPast.
        const TDateTime planned = QDateTimeToDateTime(QDateTime(ui_->plannerDate->date(), ui_->plannerTime->time()));
        if (ui_->cboCountryCode->currentIndex() < 0) return Refuse(kChooseCountry, ui_->cboCountryCode);
        if (ui_->editPhoneNumber->text().isEmpty()) return Refuse(kChoosePhone, ui_->editPhoneNumber);
        if (planned < CurrentDateTime()) return Refuse(kDateInPast, ui_->plannerDate);
        const auto country = static_cast<TModemCountryCode>(ui_->cboCountryCode->currentIndex());
        if (!calls.MODEM_SetPhoneNumber(country, ui_->editPhoneNumber->text())) {
            Variables->ErrorMessage(LoadStr(kOperationFailed));
            Trace(LogCategory::Processing, "Error configuring phone number");
            return;
        }
        written = calls.MODEM_SetCallDate(MODEM_CALL_ACTIVE, planned);
    } else {
        // Deactivating needs no country or number; the current time only fills the date parameter.
        written = calls.MODEM_SetCallDate(MODEM_CALL_INACTIVE, CurrentDateTime());
    }
    if (!written) {
        Variables->ErrorMessage(LoadStr(kOperationFailed));
        Trace(LogCategory::Processing, "Error configuring next call date");
        return;
    }
    Variables->InfoMessage(LoadStr(kOperationSuccessful));
    Trace(LogCategory::Processing, "TFormModemConfig::btWriteClick success");
}

void TFormModemConfig::btAlertWriteClick() {
    Trace(LogCategory::Functions, "TFormModemConfig::btAlertWriteClick");
    // Here the number is checked before the country, the reverse of btWriteClick, so an empty
    // alert number gets the focus first.
    if (ui_->editAlertPhoneNumber->text().isEmpty()) return Refuse(kChoosePhone, ui_->editAlertPhoneNumber);
    // A number is never sent without its country.
    if (ui_->cboCountryCode->currentIndex() < 0) return Refuse(kChooseCountry, ui_->cboCountryCode);
    const auto country = static_cast<TModemCountryCode>(ui_->cboCountryCode->currentIndex());
    // The country comes from the same combo as the main phone number; the alert number has no
    // country of its own.
    if (!TOrvexCalls(Variables).MODEM_SetAlertPhoneNumber(country, ui_->editAlertPhoneNumber->text())) {
        Variables->ErrorMessage(LoadStr(kOperationFailed));
        Trace(LogCategory::Processing, "Error configuring alert phone number");
        return;
    }
    Variables->InfoMessage(LoadStr(kOperationSuccessful));
    Trace(LogCategory::Processing, "TFormModemConfig::btAlertWriteClick success");
}

// The clock-setting service does not update lblTimePoint; only Refresh shows the new time.
void TFormModemConfig::btDateTimeClick() { SetDateTimeService(Variables).Execute(false); }

// The result is ignored. A failure has already shown its message, and Ready keeps its first value.
void TFormModemConfig::btRefreshClick() { ReadModemArea(); }

void TFormModemConfig::btCancelClick() { reject(); }
