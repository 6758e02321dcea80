/*
 * Fills a checkable list with the 23 loggable variables and sets a period from a count and a unit,
 * both loaded from the EEPROM area Settable. Apply sends the checked bits as a mask, with the
 * period in minutes. A checked item's title is wrapped in HTML for the list's HTML delegate.
 * listVariablesClick keeps those wrappers in step with the check states and runs once after each
 * bulk change made under a signal blocker. cboPeriodChange makes the spin box's maximum follow the
 * chosen unit.
 */
#include "configuration_suite/datalog/FormDataLogConfig.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "configuration_suite/datalog/DatalogSelection.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/components/HTMLItemDelegate.h"
#include "ui_FormDataLogConfig.h"

namespace {

const QString kSettable = QStringLiteral("Settable");
const QString kHighlightPrefix = QStringLiteral("<B><FONT COLOR=\"#FF3300\">");
const QString kHighlightSuffix = QStringLiteral("</FONT></B>");

// The same limit as DatalogColumnBits, so Apply never sends more variables than a record turns
// into columns.
constexpr int kMaxSelected = DatalogMaxValues;
// Minutes per unit, by the unit's item: minutes, hours, days.
constexpr int kMinutesPerUnit[] = {1, 60, 1440};
// The period travels as 16 bits; 10080 minutes (a week) is the spin box's own limit.
constexpr int kMaxPeriodMinutes = 65535;
constexpr int kMaxSpinValue = 10080;

// String-table numbers of the messages this window shows.
constexpr int kCommunicationError = 1075;
constexpr int kUnableToReadSettable = 1077;
constexpr int kConfigurationSuccessful = 14016;
constexpr int kSixVariablesOnly = 15900;

}  // namespace

TFormDataLogConfig::TFormDataLogConfig(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), ui(std::make_unique<Ui::TFormDataLogConfig>()), Variables(variables) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(402, 558);
    for (TBLVAdvToolButton* button : {ui->btUnselect, ui->btApply, ui->btCancel}) button->SetBLVTheme(btWhiteTheme);
    QFont bold = ui->btApply->font();
    bold.setBold(true);
    ui->btApply->setFont(bold);
    ui->listVariables->setItemDelegate(new THTMLItemDelegate(ui->listVariables));
    // Set before the combo box's signal is connected, so no unit is chosen and cboPeriodChange
    // does not run yet.
    ui->cboPeriod->setCurrentIndex(-1);
    ui->spinPeriod->setMaximum(kMaxSpinValue);

    ui->listVariables->clear();
    for (int bit = 0; bit < DatalogSelectionBits; ++bit) {
        auto* item = new QListWidgetItem(DatalogVariableTitle(bit), ui->listVariables);
        // Checkable only, neither selectable nor editable; row i is selection bit i, which
        // LoadConfiguration and btApplyClick rely on.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // itemChanged fires on every check and every text change, so the slot blocks the list's
    // signals while it rewrites captions.
    connect(ui->listVariables, &QListWidget::itemChanged, this, &TFormDataLogConfig::listVariablesClick);
    connect(ui->btUnselect, &QToolButton::clicked, this, &TFormDataLogConfig::btUnselectClick);
    connect(ui->btApply, &QToolButton::clicked, this, &TFormDataLogConfig::btApplyClick);
    connect(ui->btCancel, &QToolButton::clicked, this, &TFormDataLogConfig::btCancelClick);
    connect(ui->cboPeriod, &QComboBox::currentIndexChanged, this, &TFormDataLogConfig::cboPeriodChange);

    Log(AdvLog, LogCategory::Functions, "TFormDataLogConfig constructor");
    // Runs after the connections, so the unit set by ShowPeriod also updates the spin box maximum.
    LoadConfiguration();
}

TFormDataLogConfig::~TFormDataLogConfig() = default;

void TFormDataLogConfig::LoadConfiguration() {
    const TOrvexCalls calls(Variables);
    if (calls.ReadArea(MEM_EEPROM, kSettable) != READSTATUS_OK) {
        Variables->HideWait();
        Variables->ErrorMessage(LoadStr(kCommunicationError) + QLatin1Char('\n') + LoadStr(kUnableToReadSettable));
        return;
    }
    // Bits beyond the list's 23 rows are ignored by the loop below.
    const qint64 mask =
        VariantToText(calls.GetVariableValue(MEM_EEPROM, kSettable, QStringLiteral("Datalog_Selection"))).toLongLong();
    {
        // Without the blocker, listVariablesClick would run once per item; it runs once afterwards
        // instead.
        const QSignalBlocker quiet(ui->listVariables);
        for (int bit = 0; bit < ui->listVariables->count(); ++bit)
            ui->listVariables->item(bit)->setCheckState((mask >> bit & 1) != 0 ? Qt::Checked : Qt::Unchecked);
    }
    listVariablesClick();
    ShowPeriod(VariantToInt(calls.GetVariableValue(MEM_EEPROM, kSettable, QStringLiteral("Datalog_Period"))));
}

void TFormDataLogConfig::ShowPeriod(int minutes) {
    // Picks the largest unit that divides evenly: 2880 gives days, 120 gives hours, 90 gives
    // minutes, and 0 gives days.
    const int unit = minutes % kMinutesPerUnit[2] == 0 ? 2 : minutes % kMinutesPerUnit[1] == 0 ? 1 : 0;
    // The unit goes first, because its change signal sets the maximum for that unit before
    // setValue could be clamped by the old one.
    ui->cboPeriod->setCurrentIndex(unit);
    ui->spinPeriod->setValue(minutes / kMinutesPerUnit[unit]);
}

int TFormDataLogConfig::MinutesPerUnit() const {
    const int unit = ui->cboPeriod->currentIndex();
    return unit >= 0 && unit < 3 ? kMinutesPerUnit[unit] : 1;
}

void TFormDataLogConfig::cboPeriodChange() {
    // The maximum is 10080 for minutes, 1092 for hours and 45 for days, so value times unit stays
    // within 16 bits: 1092 × 60 = 65520 and 45 × 1440 = 64800.
    ui->spinPeriod->setMaximum(qMin(kMaxSpinValue, kMaxPeriodMinutes / MinutesPerUnit()));
}

int TFormDataLogConfig::CountSelectedVariables() const {
    int count = 0;
    for (int i = 0; i < ui->listVariables->count(); ++i)
        if (ui->listVariables->item(i)->checkState() == Qt::Checked) ++count;
    return count;
}

void TFormDataLogConfig::listVariablesClick() {
    {
        // setText would emit itemChanged and re-enter this slot.
        const QSignalBlocker quiet(ui->listVariables);
        for (int i = 0; i < ui->listVariables->count(); ++i) {
            QListWidgetItem* item = ui->listVariables->item(i);
            const QString caption = item->text();
            // Testing for the prefix stops a wrapper from being doubled or stripped twice when the
            // slot runs repeatedly.
            const bool highlighted = caption.startsWith(kHighlightPrefix);
            if (item->checkState() == Qt::Checked && !highlighted)
                item->setText(kHighlightPrefix + caption + kHighlightSuffix);
            else if (item->checkState() != Qt::Checked && highlighted)
                item->setText(caption.mid(kHighlightPrefix.size(),
                                          caption.size() - kHighlightPrefix.size() - kHighlightSuffix.size()));
        }
    }
    // Only a warning: the checks stay, and btApplyClick refuses to send while more than six
    // remain.
    if (CountSelectedVariables() > kMaxSelected) Variables->ErrorMessage(LoadStr(kSixVariablesOnly));
}

void TFormDataLogConfig::btApplyClick() {
    Log(AdvLog, LogCategory::Functions, "TFormDataLogConfig::btApplyClick");
    if (CountSelectedVariables() > kMaxSelected) {
        Variables->ErrorMessage(LoadStr(kSixVariablesOnly));
        return;
    }
    int mask = 0;
    for (int i = 0; i < ui->listVariables->count(); ++i)
        if (ui->listVariables->item(i)->checkState() == Qt::Checked) mask |= 1 << i;
    // With no unit chosen, MinutesPerUnit gives 1 and the spin box value counts as minutes.
    const int period = ui->spinPeriod->value() * MinutesPerUnit();
    if (!TOrvexCalls(Variables).MBUS_DataloggingConfig(mask, period)) {
        Variables->ErrorMessage(LoadStr(kCommunicationError));
        return;
    }
    Variables->InfoMessage(LoadStr(kConfigurationSuccessful));
    // Closed only after a successful send; a failure keeps the window open with its choices.
    accept();
}

void TFormDataLogConfig::btUnselectClick() {
    {
        // Blocked so that listVariablesClick strips the highlights once instead of running for
        // each item.
        const QSignalBlocker quiet(ui->listVariables);
        for (int i = 0; i < ui->listVariables->count(); ++i) ui->listVariables->item(i)->setCheckState(Qt::Unchecked);
    }
    listVariablesClick();
}

void TFormDataLogConfig::btCancelClick() { reject(); }
