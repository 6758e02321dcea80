/*
 * Shows the product's energy, volume, power, flow, Tin, Tout and TDiff, read from its M-Bus answer
 * at a period the user sets. The constructor reads the display units into quantities_ and selects
 * the frame to read; if the units cannot be read, Start stays disabled. While running, a 100 ms
 * timer moves the countdown indicator and, once NextReadingTime has passed, calls ReadVariables.
 * UpdateForm then converts each record to its display unit, marks its change and blinks an error
 * picture on error texts. The unit labels' context menus change a quantity's display unit.
 */
#include "configuration_suite/tools/FormMainVariables.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMovie>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "platform/Clock.h"
#include "ui_FormMainVariables.h"

namespace {

// The type library names no KT20 frame.
constexpr TMBusFrames kKT20Frame = TMBusFrames(18);
// A default answer with fewer records is in the older layout.
constexpr int kDefaultFrameRecords = 13;
// Records 1 to 7 hold the seven quantities.
constexpr int kRecordsRead = 8;
// Timer interval: the indicator is redrawn on every tick, while readings happen only once per
// period.
constexpr int kTickMs = 100;

// Shown instead of the value while a quantity is in error.
const QString kError = QStringLiteral("-");

// Display-unit codes of ConvertUnit and their captions.
enum : uint8_t {
    // uGJ to uJ, codes 5 to 8, are the joule units. PopupUnits tells the energy units apart by
    // code >= uGJ, so the watt-hour codes must stay below uGJ.
    uGWh = 0, uMWh = 1, ukWh = 2, uWh = 3, uGJ = 5, uMJ = 6, ukJ = 7, uJ = 8, uMW = 9, ukW = 10, uW = 11,
    umC = 12, uC = 13, um3 = 14, uL = 15, uLh = 16, um3h = 17, uK = 18, umK = 19
};
// Any code outside the enum gives an empty caption.
QString Caption(int code) {
    switch (code) {
        case uGWh: return QStringLiteral("GWh");
        case uMWh: return QStringLiteral("MWh");
        case ukWh: return QStringLiteral("kWh");
        case uWh: return QStringLiteral("Wh");
        case uGJ: return QStringLiteral("GJ");
        case uMJ: return QStringLiteral("MJ");
        case ukJ: return QStringLiteral("kJ");
        case uJ: return QStringLiteral("J");
        case uMW: return QStringLiteral("MW");
        case ukW: return QStringLiteral("kW");
        case uW: return QStringLiteral("W");
        case umC: return QStringLiteral("m°C");
        case uC: return QStringLiteral("°C");
        case um3: return QStringLiteral("m3");
        case uL: return QStringLiteral("L");
        case uLh: return QStringLiteral("L/h");
        case um3h: return QStringLiteral("m3/h");
        case uK: return QStringLiteral("K");
        case umK: return QStringLiteral("mK");
        default: return QString();
    }
}

// The items of popupUnit by their codes.
struct TUnitItem {
    const char* Action;
    uint8_t Code;
};
// Action is the object name of a designer action, which PopupUnits looks up with findChild and
// uses at once, so each name must exist in the form exactly as written, case included.
constexpr TUnitItem kUnitItems[] = {
    {"unitGWh", uGWh}, {"UnitMWh", uMWh}, {"unitkWh", ukWh}, {"unitWh", uWh},   {"unitMW", uMW},
    {"unitkW", ukW},   {"unitW", uW},     {"unitmC", umC},   {"unitC", uC},     {"unitm3", um3},
    {"unitL", uL},     {"unitLh", uLh},   {"unitm3h", um3h}, {"unitK", uK},     {"unitmK", umK},
    {"unitGJ", uGJ},   {"unitMJ", uMJ},   {"unitkJ", ukJ},   {"unitJ", uJ},
};

// Each quantity's controls and the value text the product sends while the
// quantity is in error (none for energy and volume).
struct TQuantityControls {
    const char* Value;
    const char* Picture;
    const char* ErrorText;
};
// Rows follow TQuantity order, matching the units and marks arrays in the constructor and record
// q+1 of the answer. The error text is compared with the raw record text, before conversion.
constexpr TQuantityControls kControls[] = {
    {"lblEnergy", nullptr, nullptr},     {"lblVolume", nullptr, nullptr},
    {"lblPower", "picPowerError", "99999900"}, {"lblFlow", "picFlowError", "999999"},
    {"lblTin", "picTinError", "999900"},  {"lblTout", "picToutError", "999900"},
    {"lblTDiff", "picTDiffError", "9999990"},
};

const QColor kGreen(0x00, 0x80, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);

// Colour is set through the palette's WindowText role, which QLabel uses for its text.
void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void SetStatus(QLabel* status, const QString& text, const QColor& colour, bool bold) {
    status->setText(text);
    SetTextColour(status, colour);
    QFont font = status->font();
    font.setBold(bold);
    status->setFont(font);
}

}  // namespace

// PlaySystemSound starts out as QApplication::beep; UpdateForm calls it at most once per reading.
TFormMainVariables::TFormMainVariables(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), PlaySystemSound([] { QApplication::beep(); }), Variables(variables),
      ui_(std::make_unique<Ui::TFormMainVariables>()) {
    Log(AdvLog, LogCategory::Functions, "TFormMainVariables constructor");
    ui_->setupUi(this);
    // Set after setupUi, so these flags replace the ones the form file gave.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    for (TBLVShadedShape* title : {ui_->BLVShadedShape1, ui_->BLVShadedShape3, ui_->BLVShadedShape5})
        title->SetShapeStyle(stBlue);
    for (TBLVShadedShape* box : {ui_->BLVShadedShape2, ui_->BLVShadedShape4, ui_->BLVShadedShape6})
        box->SetShapeStyle(stWhite);
    for (TBLVAdvToolButton* button : {ui_->btStartStop, ui_->btCancel}) button->SetBLVTheme(btWhiteTheme);
    // White through the palette: under a style sheet the colours of the
    // status and the marks, which change, would not hold.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Each font names a fallback family for systems without the first one; the bold 24-pixel mark
    // font goes to the seven variation labels in the loop below.
    QFont status(QStringLiteral("MS Sans Serif"));
    status.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    status.setPixelSize(13);
    ui_->lblStatus->setFont(status);
    QFont mark(QStringLiteral("Arial"));
    mark.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    mark.setPixelSize(24);
    mark.setBold(true);
    ui_->panelNextReading->hide();
    ui_->NextReadIndicator->SetLedsCount(100);
    ui_->NextReadIndicator->SetSpacing(0);
    ui_->NextReadIndicator->SetZones(70, 20);

    NextReadingTimer = new QTimer(this);
    NextReadingTimer->setObjectName(QStringLiteral("NextReadingTimer"));
    NextReadingTimer->setInterval(kTickMs);
    // A coarse timer may tick a little early and miss the due reading by a whole tick.
    NextReadingTimer->setTimerType(Qt::PreciseTimer);
    connect(NextReadingTimer, &QTimer::timeout, this, &TFormMainVariables::NextReadingTimerTimer);
    connect(ui_->btStartStop, &QToolButton::clicked, this, &TFormMainVariables::btStartStopClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormMainVariables::btCancelClick);

    QLabel* const units[] = {ui_->lblEnergyUnit, ui_->lblVolumeUnit, ui_->lblPowerUnit, ui_->lblFlowUnit,
                             ui_->lblTinUnit,    ui_->lblToutUnit,   ui_->lblTDiffUnit};
    QLabel* const marks[] = {ui_->lblEnergyVariation, ui_->lblVolumeVariation, ui_->lblPowerVariation,
                             ui_->lblFlowVariation,   ui_->lblTinVariation,    ui_->lblToutVariation,
                             ui_->lblTDiffVariation};
    // Sets up each quantity from kControls and the two arrays at the same index. Only quantities
    // with a Picture entry (power, flow, Tin, Tout and TDiff) get the blinking error movie, and
    // each starts hidden.
    for (int q = 0; q < qCount; ++q) {
        TQuantityState& quantity = quantities_[q];
        quantity.Value = findChild<QLabel*>(QLatin1String(kControls[q].Value));
        quantity.Unit = units[q];
        quantity.Variation = marks[q];
        quantity.Variation->setFont(mark);
        quantity.Variation->hide();
        SetTextColour(quantity.Variation, kGreen);
        // A custom context-menu policy makes a right-click emit customContextMenuRequested, which
        // reaches the popup slots connected below.
        quantity.Unit->setContextMenuPolicy(Qt::CustomContextMenu);
        if (kControls[q].Picture != nullptr) {
            quantity.Picture = findChild<QLabel*>(QLatin1String(kControls[q].Picture));
            quantity.Movie = new QMovie(QStringLiteral(":/images/error_blink.gif"), QByteArray(), quantity.Picture);
            quantity.Picture->setMovie(quantity.Movie);
            quantity.Picture->hide();
        }
    }
    connect(ui_->lblEnergyUnit, &QWidget::customContextMenuRequested, this,
            &TFormMainVariables::lblEnergyUnitContextPopup);
    connect(ui_->lblVolumeUnit, &QWidget::customContextMenuRequested, this,
            &TFormMainVariables::lblVolumeUnitContextPopup);
    connect(ui_->lblPowerUnit, &QWidget::customContextMenuRequested, this,
            &TFormMainVariables::lblPowerUnitContextPopup);
    connect(ui_->lblFlowUnit, &QWidget::customContextMenuRequested, this, &TFormMainVariables::lblFlowUnitContextPopup);
    // Tin and Tout share one slot that is told which label was clicked, because both offer the
    // same temperature units.
    for (QLabel* label : {ui_->lblTinUnit, ui_->lblToutUnit})
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& position) { lblTinUnitContextPopup(label, position); });
    connect(ui_->lblTDiffUnit, &QWidget::customContextMenuRequested, this,
            &TFormMainVariables::lblTDiffUnitContextPopup);

    popupUnit = new QMenu(this);
    popupUnit->setObjectName(QStringLiteral("popupUnit"));
    // Each designer action is added to the one shared menu and tied to its own handler; PopupUnits
    // later hides the items that do not fit the clicked label.
    const std::pair<QAction*, void (TFormMainVariables::*)()> items[] = {
        {ui_->unitGWh, &TFormMainVariables::unitGWhClick}, {ui_->UnitMWh, &TFormMainVariables::UnitMWhClick},
        {ui_->unitkWh, &TFormMainVariables::unitkWhClick}, {ui_->unitWh, &TFormMainVariables::unitWhClick},
        {ui_->unitMW, &TFormMainVariables::unitMWClick},   {ui_->unitkW, &TFormMainVariables::unitkWClick},
        {ui_->unitW, &TFormMainVariables::unitWClick},     {ui_->unitmC, &TFormMainVariables::unitmCClick},
        {ui_->unitC, &TFormMainVariables::unitCClick},     {ui_->unitm3, &TFormMainVariables::unitm3Click},
        {ui_->unitL, &TFormMainVariables::unitLClick},     {ui_->unitLh, &TFormMainVariables::unitLhClick},
        {ui_->unitm3h, &TFormMainVariables::unitm3hClick}, {ui_->unitK, &TFormMainVariables::unitKClick},
        {ui_->unitmK, &TFormMainVariables::unitmKClick},   {ui_->unitGJ, &TFormMainVariables::unitGJClick},
        {ui_->unitMJ, &TFormMainVariables::unitMJClick},   {ui_->unitkJ, &TFormMainVariables::unitkJClick},
        {ui_->unitJ, &TFormMainVariables::unitJClick},
    };
    for (const auto& [action, handler] : items) {
        popupUnit->addAction(action);
        connect(action, &QAction::triggered, this, handler);
    }

    ui_->btStartStop->setText(LoadStr(15201));
    ui_->lblStatus->setText(LoadStr(1096));
    if (!ReadUnits()) {
        // Values in units never read would mislead: no reading at all.
        ui_->btStartStop->setEnabled(false);
        return;
    }
    // Captions show the display units just read; ChooseFrame then selects the frame that later
    // reads ask for.
    RefreshUnitCaptions();
    ChooseFrame();
}

TFormMainVariables::~TFormMainVariables() = default;

bool TFormMainVariables::ReadUnits() {
    const TOrvexCalls control(Variables);
    const QString area = QStringLiteral("DeviceSpecific");
    // One contiguous RAM read, Energy_DisplayUnit through Temp_Tref, comes before the values below
    // are taken with GetVariableValue.
    if (control.ReadContiguousRAM(area, QStringLiteral("Energy_DisplayUnit"), QStringLiteral("Temp_Tref")) !=
        READCONTIGUOUS_SUCCESS) {
        Variables->ErrorMessage(LoadStr(15200));
        return false;
    }
    TQuantityState& energy = quantities_[qEnergy];
    // Energy setting 0 receives Wh and shows kWh; 1 receives kWh and shows MWh; 2 receives and
    // shows MJ and switches the energy menu to joule units. Any other value leaves energy's codes
    // unchanged.
    switch (VariantToInt(control.GetVariableValue(MEM_RAM, area, QStringLiteral("Energy_DisplayUnit")))) {
        case 0: energy.Received = uWh; energy.Display = ukWh; break;
        case 1: energy.Received = ukWh; energy.Display = uMWh; break;
        case 2: energy.Received = uMJ; energy.Display = uMJ; JouleFamily = true; break;
        default: break;
    }
    // Zero volume decimals makes volume received and shown in m3; any other count makes it litres.
    const uint8_t volume =
        VariantToInt(control.GetVariableValue(MEM_RAM, area, QStringLiteral("Volume_DisplayDecimNb"))) == 0 ? um3 : uL;
    quantities_[qVolume].Received = quantities_[qVolume].Display = volume;
    quantities_[qPower].Received = quantities_[qPower].Display = uW;
    quantities_[qFlow].Received = quantities_[qFlow].Display = uLh;
    for (TQuantity q : {qTin, qTout}) {
        // Temperatures arrive in m°C and differences in mK but are shown in °C and K, so every
        // reading is converted.
        quantities_[q].Received = umC;
        quantities_[q].Display = uC;
    }
    quantities_[qTDiff].Received = umK;
    quantities_[qTDiff].Display = uK;
    return true;
}

void TFormMainVariables::ChooseFrame() {
    const TOrvexCalls control(Variables);
    // The default frame must be both selected and read before its layout can be judged; on failure
    // only the error is shown and no other frame is selected.
    if (control.MBUS_SelectFrame(DEFAULT_FRAME) != ERR_NOERROR || control.MBUS_REQUD2() != ERR_NOERROR) {
        Variables->ErrorMessage(LoadStr(15200));
        return;
    }
    // A product in the older frame mode answers the default request in the
    // older layout and gives the default layout as the KT20 frame.
    const bool olderLayout = Variables->ConnectedProduct->IsWaterMeter()
                                 ? control.HEADER_Generation() == 2
                                 : control.DR_DataRecordNumber() < kDefaultFrameRecords;
    // ReadVariables sends only the read request, so the frame left selected here, default or KT20,
    // is the one read at every period. Example: a product that is not a water meter and answers
    // with 12 records is switched to kKT20Frame.
    if (olderLayout && control.MBUS_SelectFrame(kKT20Frame) != ERR_NOERROR) Variables->ErrorMessage(LoadStr(15200));
}

void TFormMainVariables::RefreshUnitCaptions() {
    // The codes each label can show; any other code leaves its caption.
    static const std::vector<uint8_t> families[qCount] = {
        {uGWh, uMWh, ukWh, uWh, uGJ, uMJ, ukJ, uJ}, {um3, uL}, {uMW, ukW, uW}, {uLh, um3h}, {umC, uC}, {umC, uC},
        {uK, umK}};
    // Tin and Tout share one family. A Display code outside its label's family, such as an energy
    // code left unset by ReadUnits, keeps the old caption.
    for (int q = 0; q < qCount; ++q) {
        const uint8_t code = quantities_[q].Display;
        if (std::find(families[q].begin(), families[q].end(), code) != families[q].end())
            quantities_[q].Unit->setText(Caption(code));
    }
}

void TFormMainVariables::btStartStopClick() {
    // Starting shows the countdown panel and sets the indicator's maximum to the period in
    // milliseconds, so 10 s gives 10000. NextReadingTime is not changed here, so if that time has
    // already passed, the first tick reads at once.
    if (!Running) {
        ui_->panelNextReading->show();
        ui_->btStartStop->setText(LoadStr(15202));
        SetStatus(ui_->lblStatus, LoadStr(15203), kGreen, true);
        Running = true;
        ui_->NextReadIndicator->SetMax(ui_->spinPeriod->value() * 1000);
        NextReadingTimer->start();
        return;
    }
    // Stopping the timer ends further readings; the values and marks already shown stay as they
    // are.
    SetStatus(ui_->lblStatus, LoadStr(15204), kRed, false);
    ui_->btStartStop->setText(LoadStr(15201));
    SetStatus(ui_->lblStatus, LoadStr(1096), Qt::black, false);
    Running = false;
    NextReadingTimer->stop();
    ui_->panelNextReading->hide();
}

void TFormMainVariables::NextReadingTimerTimer() {
    using std::chrono::milliseconds;
    // The due time must be strictly passed. The next due time counts from the end of this reading,
    // so a slow reading pushes the schedule back instead of stacking readings.
    if (platform::steadyNow() > NextReadingTime) {
        // No tick may start a second reading while this one waits.
        NextReadingTimer->stop();
        ReadVariables();
        NextReadingTime = platform::steadyNow() + std::chrono::seconds(ui_->spinPeriod->value());
        NextReadingTimer->start();
    }
    // Milliseconds to the next reading; the indicator shows the elapsed part of the period.
    // Example: with a 10 s period, 3000 ms left gives position 7000, and just after a reading
    // about 10000 ms left gives about 0. An overdue -200 ms gives 9800 through llabs.
    const auto left = std::chrono::duration_cast<milliseconds>(NextReadingTime - platform::steadyNow()).count();
    // The indicator keeps it within its maximum.
    ui_->NextReadIndicator->SetPosition(
        static_cast<int>(std::clamp<int64_t>(ui_->spinPeriod->value() * 1000LL - std::llabs(left), INT32_MIN, INT32_MAX)));
}

bool TFormMainVariables::ReadVariables() {
    Log(AdvLog, LogCategory::Functions, "TFormMainVariables::ReadVariables");
    const TOrvexCalls control(Variables);
    // An answer too short to hold the seven quantities is no reading either.
    if (control.MBUS_REQUD2() != ERR_NOERROR || control.DR_DataRecordNumber() < kRecordsRead) {
        // Every value label shows the string-table text instead; the marks and error pictures keep
        // their state.
        SetAllValues(LoadStr(15200));
        return false;
    }
    UpdateForm();
    return true;
}

void TFormMainVariables::SetAllValues(const QString& text) {
    for (TQuantityState& quantity : quantities_) quantity.Value->setText(text);
}

void TFormMainVariables::UpdateForm() {
    Log(AdvLog, LogCategory::Functions, "TFormMainVariables::UpdateForm");
    const TOrvexCalls control(Variables);
    bool sound = false;
    // Record q+1 feeds quantity q; record 0 is skipped.
    for (int q = 0; q < qCount; ++q) {
        TQuantityState& quantity = quantities_[q];
        const QString value = control.DR_DataValue(q + 1);
        // The raw text is converted from the received unit to the display unit and normalised for
        // showing; the raw text itself is kept for the error and variation checks below.
        quantity.Value->setText(NormalizeDecimalString(ConvertUnit(quantity.Received, quantity.Display, value)));
        if (quantity.Picture != nullptr) {
            // A quantity is newly in error when its movie was not already running, and only that
            // sets sound. Several new errors in one reading give a single call after the loop; an
            // error that persists gives none.
            const bool inError = value == QLatin1String(kControls[q].ErrorText);
            const bool wasInError = quantity.Movie->state() == QMovie::Running;
            if (inError && !wasInError) sound = true;
            if (inError)
                quantity.Movie->start();
            else
                quantity.Movie->stop();
            quantity.Picture->setVisible(inError);
            if (inError) quantity.Value->setText(kError);
        }
        // A value that is no whole number keeps the mark and the previous value.
        bool whole = false;
        // Variations compare raw received values, so changing a display unit produces no mark.
        // Example: a previous 21400 and a new 21500 show a green +.
        const int64_t number = value.toLongLong(&whole);
        if (!whole) continue;
        SetVariation(quantity.Previous, number, quantity.Variation);
        quantity.Previous = number;
    }
    if (sound) PlaySystemSound();
}

// The mark is shown on its first use: a rise is a green +, no change a blue =, and a fall a red -.
void TFormMainVariables::SetVariation(int64_t previous, int64_t value, QLabel* label) {
    Log(AdvLog, LogCategory::Functions, "TMainVariablesReadThread::SetVariation");
    label->show();
    if (value > previous) {
        label->setText(QStringLiteral("+"));
        SetTextColour(label, kGreen);
    } else if (value == previous) {
        label->setText(QStringLiteral("="));
        SetTextColour(label, kBlue);
    } else {
        label->setText(QStringLiteral("-"));
        SetTextColour(label, kRed);
    }
}

void TFormMainVariables::btCancelClick() { close(); }

void TFormMainVariables::PopupUnits(TQuantity quantity, QLabel* label, const QPoint& position) {
    // An item is visible when its unit belongs to the quantity's family, with Tout using Tin's.
    // For energy, the item must also be on the same side of uGJ as JouleFamily, so without
    // JouleFamily the energy menu shows GWh, MWh, kWh and Wh. The current display unit is checked.
    for (const TUnitItem& item : kUnitItems) {
        auto* action = findChild<QAction*>(QLatin1String(item.Action));
        action->setVisible(FamilyOf(item.Code) == (quantity == qTout ? qTin : quantity) &&
                           (quantity != qEnergy || (item.Code >= uGJ) == JouleFamily));
        action->setChecked(item.Code == quantities_[quantity].Display);
    }
    // popup does not block; the chosen action's handler runs later and goes through
    // SetDisplayUnit.
    popupUnit->popup(label->mapToGlobal(position));
}

void TFormMainVariables::lblEnergyUnitContextPopup(const QPoint& position) {
    PopupUnits(qEnergy, ui_->lblEnergyUnit, position);
}
void TFormMainVariables::lblVolumeUnitContextPopup(const QPoint& position) {
    PopupUnits(qVolume, ui_->lblVolumeUnit, position);
}
void TFormMainVariables::lblPowerUnitContextPopup(const QPoint& position) {
    PopupUnits(qPower, ui_->lblPowerUnit, position);
}
void TFormMainVariables::lblFlowUnitContextPopup(const QPoint& position) {
    PopupUnits(qFlow, ui_->lblFlowUnit, position);
}
void TFormMainVariables::lblTinUnitContextPopup(QLabel* label, const QPoint& position) {
    // Remembered so QuantityOfUnit can send a temperature unit to the label whose menu was opened.
    PopupLabel = label;
    PopupUnits(label == ui_->lblTinUnit ? qTin : qTout, label, position);
}
void TFormMainVariables::lblTDiffUnitContextPopup(const QPoint& position) {
    PopupUnits(qTDiff, ui_->lblTDiffUnit, position);
}

// The energy codes, and any code not listed, all fall to qEnergy; both temperature codes give
// qTin.
TFormMainVariables::TQuantity TFormMainVariables::FamilyOf(int code) {
    switch (code) {
        case um3: case uL: return qVolume;
        case uMW: case ukW: case uW: return qPower;
        case uLh: case um3h: return qFlow;
        case umC: case uC: return qTin;
        case uK: case umK: return qTDiff;
        default: return qEnergy;
    }
}

TFormMainVariables::TQuantity TFormMainVariables::QuantityOfUnit(int code) const {
    const TQuantity quantity = FamilyOf(code);
    // The temperature items apply to the label whose menu was opened last.
    if (quantity == qTin && PopupLabel != ui_->lblTinUnit) return qTout;
    return quantity;
}

void TFormMainVariables::SetDisplayUnit(int code) {
    // Only the stored code and the caption change now; values appear in the new unit from the next
    // reading's conversion. Example: choosing MWh stores code 1 in quantities_[qEnergy].Display.
    quantities_[QuantityOfUnit(code)].Display = static_cast<uint8_t>(code);
    RefreshUnitCaptions();
}

// Each handler passes its own enum code; the menu's visibility filter has already limited the
// choice to the clicked quantity's family.
void TFormMainVariables::unitGWhClick() { SetDisplayUnit(uGWh); }
void TFormMainVariables::UnitMWhClick() { SetDisplayUnit(uMWh); }
void TFormMainVariables::unitkWhClick() { SetDisplayUnit(ukWh); }
void TFormMainVariables::unitWhClick() { SetDisplayUnit(uWh); }
void TFormMainVariables::unitGJClick() { SetDisplayUnit(uGJ); }
void TFormMainVariables::unitMJClick() { SetDisplayUnit(uMJ); }
void TFormMainVariables::unitkJClick() { SetDisplayUnit(ukJ); }
void TFormMainVariables::unitJClick() { SetDisplayUnit(uJ); }
void TFormMainVariables::unitMWClick() { SetDisplayUnit(uMW); }
void TFormMainVariables::unitkWClick() { SetDisplayUnit(ukW); }
void TFormMainVariables::unitWClick() { SetDisplayUnit(uW); }
void TFormMainVariables::unitm3Click() { SetDisplayUnit(um3); }
void TFormMainVariables::unitLClick() { SetDisplayUnit(uL); }
void TFormMainVariables::unitLhClick() { SetDisplayUnit(uLh); }
void TFormMainVariables::unitm3hClick() { SetDisplayUnit(um3h); }
void TFormMainVariables::unitmCClick() { SetDisplayUnit(umC); }
void TFormMainVariables::unitCClick() { SetDisplayUnit(uC); }
void TFormMainVariables::unitKClick() { SetDisplayUnit(uK); }
void TFormMainVariables::unitmKClick() { SetDisplayUnit(umK); }
