/*
 * Shows one family's modem reading preferences. The constructor lays out a two-column checklist of
 * the frames from GetDefaultFrameList. LoadPreferences fills the controls from a
 * TModemPreferences, and StorePreferences writes them back; the next-call offset is stored in
 * minutes and shown as a count of one unit. EnableKeepTime ties the keep-time spin box and its
 * labels to the keep-call box.
 */
#include "configuration_suite/modem/FrameProductModemConfig.h"

#include <QStringList>

#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/UserPreferences.h"
#include "configuration_suite/shell/components/HTMLItemDelegate.h"
#include "ui_FrameProductModemConfig.h"

namespace {

// Minutes of the units of cboUnit: hour, day, month, year.
constexpr int kUnitMinutes[] = {60, 1440, 43200, 525600};
// Index of the hour unit; the search in LoadPreferences stops here.
constexpr int kHour = 0;
// Item index whose label LoadPreferences replaces when asked to rename.
constexpr int kKT20Frame = 18;
constexpr int kRowsPerColumn = 12;
constexpr int kRowHeight = 21;

const QColor kLightBlue(193, 235, 255);
const QColor kSilver(192, 192, 192);
const QColor kOrangeRed(255, 51, 0);

}  // namespace

TFrameProductModemConfig::TFrameProductModemConfig(QWidget* owner)
    : QWidget(owner), ui_(std::make_unique<Ui::TFrameProductModemConfig>()) {
    ui_->setupUi(this);
    QStringList frames;
    GetDefaultFrameList(frames);
    // Two columns, frame numbers running down the first, then the second.
    QListWidget* list = ui_->chkgrpFrames;
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setItemDelegate(new THTMLItemDelegate(list));
    // Each cell is just under half the list's width, so two columns fit. The fixed height holds 12
    // rows, so item 12 wraps to the top of the second column.
    list->setGridSize(QSize(list->width() / 2 - 4, kRowHeight));
    list->setFixedHeight(kRowsPerColumn * kRowHeight + 4);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // White, whatever name the window gives the frame.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TFrameProductModemConfig { background-color: white; }"));
    for (const QString& name : frames) {
        auto* item = new QListWidgetItem(name, list);
        // Items are checkable but not selectable; only the check state is read back.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(ui_->chkKeepCall, &QCheckBox::clicked, this, &TFrameProductModemConfig::chkKeepCallClick);
}

TFrameProductModemConfig::~TFrameProductModemConfig() = default;

void TFrameProductModemConfig::LoadPreferences(const TModemPreferences* preferences, bool rename) {
    if (rename) ui_->chkgrpFrames->item(kKT20Frame)->setText(LoadStr(17524));
    ui_->chkKeepCall->setChecked(preferences->KeepCall);
    ui_->spinKeepTime->setValue(preferences->KeepTime);
    ui_->chkSetDateTime->setChecked(preferences->SetDatetime);
    EnableKeepTime(preferences->KeepCall);
    // The largest unit that divides the offset, else whole hours.
    const int offset = preferences->NextCallOfset;
    // Starts at the year unit and walks down. For example, 2880 minutes is not divisible by the
    // year or month unit but is by the day unit, so it shows as 2 days.
    int unit = std::size(kUnitMinutes) - 1;
    while (unit > kHour && offset % kUnitMinutes[unit] != 0) --unit;
    ui_->cboUnit->setCurrentIndex(unit);
    ui_->spinNumber->setValue(offset / kUnitMinutes[unit]);
    for (int frame = 0; frame < ui_->chkgrpFrames->count(); ++frame)
        ui_->chkgrpFrames->item(frame)->setCheckState(preferences->IsFrameSelected(frame) ? Qt::Checked : Qt::Unchecked);
}

void TFrameProductModemConfig::StorePreferences(TModemPreferences* preferences) const {
    preferences->KeepCall = ui_->chkKeepCall->isChecked();
    preferences->KeepTime = ui_->spinKeepTime->value();
    preferences->SetDatetime = ui_->chkSetDateTime->isChecked();
    // Converts back to minutes; 3 with the month unit stores 129600.
    preferences->NextCallOfset = ui_->spinNumber->value() * kUnitMinutes[ui_->cboUnit->currentIndex()];
    QStringList selected;
    for (int frame = 0; frame < ui_->chkgrpFrames->count(); ++frame)
        if (ui_->chkgrpFrames->item(frame)->checkState() == Qt::Checked) selected.append(QString::number(frame));
    // The checked indexes are joined by ';', so items 0, 3 and 18 give "0;3;18", and no checked
    // item gives an empty string.
    preferences->SelectedFrames = selected.join(QLatin1Char(';'));
}

void TFrameProductModemConfig::EnableKeepTime(bool on) {
    ui_->spinKeepTime->setEnabled(on);
    // Light blue and orange-red while enabled, silver while disabled.
    ui_->spinKeepTime->setStyleSheet(
        QStringLiteral("QSpinBox { background-color: %1; }").arg((on ? kLightBlue : kSilver).name()));
    const QString labelStyle = QStringLiteral("QLabel { color: %1; font-family: \"MS Sans Serif\", \"Liberation Sans\", "
                                              "sans-serif; font-size: 13px; }")
                                   .arg((on ? kOrangeRed : kSilver).name());
    ui_->lblFor->setStyleSheet(labelStyle);
    ui_->lblMinutes->setStyleSheet(labelStyle);
}

void TFrameProductModemConfig::chkKeepCallClick() { EnableKeepTime(ui_->chkKeepCall->isChecked()); }
