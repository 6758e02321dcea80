// The live main variables window end to end: the built control and a
// simulated product paced at 2400 bit/s on a pseudo-terminal, whose default
// answer a test replaces between readings; the window driven by objectName.
#include "configuration_suite/tools/FormMainVariables.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <map>
#include <vector>

#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/VrIndicator.h"
#include "platform/Clock.h"
#include "tests/sim/SimProductTelegrams.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"

namespace {

using std::chrono::milliseconds;

// Value labels in quantity order; kMarks pairs with it index by index, and Values() and Marks()
// rely on that order.
const char* const kValues[] = {"lblEnergy", "lblVolume", "lblPower", "lblFlow", "lblTin", "lblTout", "lblTDiff"};
const char* const kMarks[] = {"lblEnergyVariation", "lblVolumeVariation", "lblPowerVariation", "lblFlowVariation",
                              "lblTinVariation",    "lblToutVariation",   "lblTDiffVariation"};
const QString kCommError = QStringLiteral("Message Error|<FONT color=\"clRed\"><B>Comm error</B></FONT>");

// A paced KT25 in the standard frame mode, connected; the window made over it.
class MainVariablesWindow : public testing::Test {
protected:
    // Subclasses pass another sample stem; the rest of the rig is the same.
    explicit MainVariablesWindow(const char* stem = "ADVANCED_10-19") : Rig(stem, 2400, OV_SAMPLE_PRODUCTS_DIR, true) {}

    // Sets the display settings the window reads when opened (energy unit, three volume decimals,
    // standard frame mode) and the default answer, then clears events so tests see only the
    // window's.
    void Connect(uint8_t energyUnit = 0) {
        Rig.Meter->setVariable("Energy_DisplayUnit", {energyUnit});
        Rig.Meter->setVariable("Volume_DisplayDecimNb", {3});
        Rig.Meter->setVariable("Mbus_KT20", {0});
        Telegrams[0] = sim::mainQuantitiesTelegram({});
        Rig.Meter->setTelegrams(Telegrams);
        ASSERT_TRUE(Rig.Variables->OrvexClass->CreateDirectConnection(2400, true));
        Rig.Ui.Events.clear();
    }
    // Replaces any earlier window; sounds are counted rather than played.
    void Open() {
        Form = std::make_unique<TFormMainVariables>(nullptr, Rig.Variables.get());
        Form->PlaySystemSound = [this] { ++Sounds; };
    }
    // The product's answer replaced, then one reading.
    bool Read(const sim::MainQuantities& reading, size_t records = 13) {
        Telegrams[0] = sim::mainQuantitiesTelegram(reading, records);
        Rig.Meter->setTelegrams(Telegrams);
        return Form->ReadVariables();
    }

    template <class T = QLabel>
    T* Child(const QString& name) const {
        T* child = Form->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    // Text of a QLabel child found by name, through Child's default type.
    QString Text(const char* label) const { return Child(QLatin1String(label))->text(); }
    QStringList Values() const {
        QStringList values;
        for (const char* label : kValues) values << Text(label);
        return values;
    }
    // Each quantity's mark as its text and colour letter (g, b, r), "." when hidden.
    QString Marks() const {
        // For example "+g =b -r": text then a letter per colour, "?" for any other colour;
        // visibility is taken relative to the window, so it holds while the window is not shown,
        // and trimming drops the last space.
        QString marks;
        for (const char* name : kMarks) {
            const QLabel* mark = Child(QLatin1String(name));
            const QColor colour = mark->palette().color(QPalette::WindowText);
            marks += !mark->isVisibleTo(Form.get()) ? QStringLiteral(". ")
                     : mark->text() + (colour == QColor(0, 128, 0)   ? u'g'
                                       : colour == QColor(0, 0, 255) ? u'b'
                                       : colour == QColor(255, 0, 0) ? u'r'
                                                                     : u'?') + u' ';
        }
        return marks.trimmed();
    }
    // Also checks that the picture is visible exactly when its movie runs.
    bool Blinking(const char* picture) const {
        const QLabel* label = Child(QLatin1String(picture));
        const bool running = label->movie() != nullptr && label->movie()->state() == QMovie::Running;
        EXPECT_EQ(label->isVisibleTo(Form.get()), running) << picture;
        return running;
    }
    // The application-reset sub-codes the meter heard, in order.
    std::vector<int> Selections() const {
        // Each received buffer is fed byte by byte to a reader; frames with CI 0x50 contribute
        // their first data byte.
        std::vector<int> codes;
        for (const sim::Bytes& raw : Rig.Meter->receivedFrames()) {
            sim::FrameReader reader;
            for (const uint8_t byte : raw)
                if (reader.feed(byte) == sim::FrameReader::Event::Frame && reader.frame().ci == 0x50)
                    codes.push_back(reader.frame().data.at(0));
        }
        return codes;
    }

    TProductRig Rig;
    // All the product's telegrams; tests replace entry 0, the default answer.
    std::map<uint8_t, sim::Bytes> Telegrams = sim::productTelegrams();
    std::unique_ptr<TFormMainVariables> Form;
    int Sounds = 0;
};

TEST_F(MainVariablesWindow, ValuesInTheDisplayUnitsAndTheMenuUnitAtTheNextReading) {
    Connect();
    TCapturedLog log;
    Open();
    EXPECT_TRUE(Rig.Ui.Events.isEmpty()) << Rig.Ui.Events.join(u'\n').toStdString();
    // No message appeared while opening, and the first reading succeeds.
    ASSERT_TRUE(Form->ReadVariables());
    EXPECT_EQ(Values(), (QStringList{"123.456", "4567", "25000", "1500", "70.5", "40.2", "30.3"}));
    QStringList units;
    for (const char* label : kValues) units << Text(QByteArray(label) + "Unit");
    // The units follow the product's display settings set in Connect.
    EXPECT_EQ(units, (QStringList{"kWh", "L", "W", "L/h", "°C", "°C", "K"}));
    // The first reading compares with 0.
    EXPECT_EQ(Marks(), QStringLiteral("+g +g +g +g +g +g +g"));
    // Constructor, ReadVariables and UpdateForm appear once each, and SetVariation runs seven
    // times, once per quantity.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("TFormMainVariables")).join(u'\n') + u'\n' +
                  QString::number(log.Lines().filter(QStringLiteral("TMainVariablesReadThread::SetVariation")).size()),
              QStringLiteral("Functions - TFormMainVariables constructor\n"
                             "Functions - TFormMainVariables::ReadVariables\n"
                             "Functions - TFormMainVariables::UpdateForm\n7"));

    // MWh from the menu: the caption at once, the value at the next reading.
    emit Child(QStringLiteral("lblEnergyUnit"))->customContextMenuRequested(QPoint(2, 2));
    // Only the caption changes now; the value keeps its kWh text until the next reading.
    Child<QAction>(QStringLiteral("UnitMWh"))->trigger();
    Child<QMenu>(QStringLiteral("popupUnit"))->hide();
    EXPECT_EQ(Text("lblEnergyUnit"), QStringLiteral("MWh"));
    EXPECT_EQ(Text("lblEnergy"), QStringLiteral("123.456"));
    ASSERT_TRUE(Read({}));
    // 123.456 kWh reads as 0.123456 MWh once the next reading is converted.
    EXPECT_EQ(Text("lblEnergy"), QStringLiteral("0.123456"));
    // The same values as before give "=" in blue for all seven.
    EXPECT_EQ(Marks(), QStringLiteral("=b =b =b =b =b =b =b"));

    // The separator of the format settings.
    SetFormatSettingsFromLocale(QLocale(QLocale::French, QLocale::France));
    // Energy rises by one digit and the inlet falls from 70.5 to 70.4; the labels are set during
    // the read, so the locale can be restored before checking.
    ASSERT_TRUE(Read({.energy = "00123457", .inlet = "0704"}));
    SetFormatSettingsFromLocale(QLocale::c());
    EXPECT_EQ(Values(), (QStringList{"0,123457", "4567", "25000", "1500", "70,4", "40,2", "30,3"}));
    EXPECT_EQ(Marks(), QStringLiteral("+g =b =b =b -r =b =b"));
    // No quantity entered error, so no sound.
    EXPECT_EQ(Sounds, 0);
}

TEST_F(MainVariablesWindow, EnergyUnitsFollowTheProductsDisplayUnit) {
    Connect();
    const struct {
        uint8_t DisplayUnit;
        const char* Unit;
        const char* Value;
    } cases[] = {{0, "kWh", "123.456"}, {1, "MWh", "123.456"}, {2, "MJ", "123456"}, {7, "GWh", "123456"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.DisplayUnit);
        Rig.Meter->setVariable("Energy_DisplayUnit", {c.DisplayUnit});
        // A new window per case, because the unit is read when the window opens.
        Open();
        ASSERT_TRUE(Form->ReadVariables());
        EXPECT_EQ(Text("lblEnergyUnit"), QLatin1String(c.Unit));
        EXPECT_EQ(Text("lblEnergy"), QLatin1String(c.Value));
    }
    // Volume in m3 when the product shows no decimals.
    Rig.Meter->setVariable("Volume_DisplayDecimNb", {0});
    Open();
    // The volume caption is set at opening, without a reading.
    EXPECT_EQ(Text("lblVolumeUnit"), QStringLiteral("m3"));
}

TEST_F(MainVariablesWindow, ErrorsShowADashABlinkingPictureAndOneSoundWhenEntered) {
    Connect();
    Open();
    // Before any reading no picture blinks.
    for (const char* picture : {"picPowerError", "picFlowError", "picTinError", "picToutError", "picTDiffError"})
        EXPECT_FALSE(Blinking(picture));

    // Power in error at two readings: one sound.
    ASSERT_TRUE(Read({.power = "999999"}));
    // The second reading still in error adds no sound: only entering error sounds.
    ASSERT_TRUE(Read({.power = "999999"}));
    EXPECT_EQ(Sounds, 1);
    EXPECT_EQ(Text("lblPower"), QStringLiteral("-"));
    EXPECT_TRUE(Blinking("picPowerError"));
    // Power in error keeps "=" in blue like the unchanged quantities.
    EXPECT_EQ(Marks(), QStringLiteral("=b =b =b =b =b =b =b"));

    // Back to a normal value: the picture stops and hides.
    ASSERT_TRUE(Read({.power = "000100"}));
    EXPECT_FALSE(Blinking("picPowerError"));
    // 000100 shows as 10000, the same scaling as 999998 showing 99999800 below.
    EXPECT_EQ(Text("lblPower"), QStringLiteral("10000"));
    // Power fell from 25000 to 10000, so its mark is "-" in red.
    EXPECT_EQ(Marks(), QStringLiteral("=b =b -r =b =b =b =b"));
    EXPECT_EQ(Sounds, 1);

    // Two quantities entering error together, a third staying in error: one sound.
    ASSERT_TRUE(Read({.flow = "999999", .inlet = "9999"}));
    // Flow and inlet entering together made one sound (2); outlet and difference entering made one
    // more (3) while flow stayed in error and inlet recovered.
    ASSERT_TRUE(Read({.flow = "999999", .outlet = "9999", .difference = "999999"}));
    EXPECT_EQ(Sounds, 3);
    // The inlet is back to its value, the others in error show "-".
    EXPECT_EQ(Values(), (QStringList{"123.456", "4567", "25000", "-", "70.5", "-", "-"}));
    EXPECT_FALSE(Blinking("picTinError"));
    EXPECT_TRUE(Blinking("picFlowError"));
    EXPECT_TRUE(Blinking("picToutError"));
    EXPECT_TRUE(Blinking("picTDiffError"));
    // The error texts are compared exactly: a close value is no error.
    ASSERT_TRUE(Read({.power = "999998", .flow = "999999"}));
    EXPECT_EQ(Text("lblPower"), QStringLiteral("99999800"));
    EXPECT_FALSE(Blinking("picPowerError"));
}

TEST_F(MainVariablesWindow, FailedOrShortReadingsSayCommErrorAndKeepMarksAndPreviousValues) {
    Connect();
    Open();
    ASSERT_TRUE(Read({}));
    // Energy up, power down to 24000, inlet in error: the marks below, and one sound.
    ASSERT_TRUE(Read({.energy = "00123457", .power = "000240", .inlet = "9999"}));
    const QString marks = QStringLiteral("+g =b -r =b +g =b =b");
    ASSERT_EQ(Marks(), marks);
    ASSERT_TRUE(Blinking("picTinError"));
    const QStringList seven(7, QStringLiteral("Comm error"));

    sim::ProductMeterFaults silent;
    silent.silent = true;
    Rig.Meter->setFaults(silent);
    // A silent meter makes the reading fail and every value shows Comm error.
    EXPECT_FALSE(Read({}));
    EXPECT_EQ(Values(), seven);
    Rig.Meter->setFaults({});
    // An answer without the seven quantities.
    EXPECT_FALSE(Read({}, 6));
    EXPECT_EQ(Values(), seven);
    EXPECT_EQ(Marks(), marks);
    EXPECT_TRUE(Blinking("picTinError"));
    // Neither failure raises a message.
    EXPECT_TRUE(Rig.Ui.Events.isEmpty()) << Rig.Ui.Events.join(u'\n').toStdString();

    // A value that is no whole number keeps its mark and previous value.
    ASSERT_TRUE(Read({.energy = "00A23457", .power = "000240", .inlet = "9999"}));
    // The energy text with a letter keeps its "+" mark; the others compare equal with the last
    // good reading.
    EXPECT_EQ(Marks(), QStringLiteral("+g =b =b =b =b =b =b"));
    // The previous values are those of the last good reading.
    ASSERT_TRUE(Read({.energy = "00123457", .power = "000240", .inlet = "9999"}));
    EXPECT_EQ(Marks(), QStringLiteral("=b =b =b =b =b =b =b"));
    // The inlet entered error once and only stayed there afterwards: still one sound.
    EXPECT_EQ(Sounds, 1);
}

TEST_F(MainVariablesWindow, AFailedUnitReadLeavesStartDisabledAndAFailedFrameChoiceStillOpens) {
    Connect();
    sim::ProductMeterFaults faults;
    // Only the read of the energy display unit goes unanswered.
    faults.silentRamReadAt = static_cast<uint16_t>(*Rig.Meter->ramVariable("Energy_DisplayUnit"));
    Rig.Meter->setFaults(faults);
    Open();
    EXPECT_EQ(Rig.Ui.Events, QStringList{kCommError});
    EXPECT_FALSE(Child<QToolButton>(QStringLiteral("btStartStop"))->isEnabled());
    // With the unit unread, no frame choice is sent.
    EXPECT_TRUE(Selections().empty());

    Rig.Ui.Events.clear();
    faults = {};
    // Now the first reset (the frame choice) goes unanswered.
    faults.unansweredResets = {0};
    Rig.Meter->setFaults(faults);
    Open();
    EXPECT_EQ(Rig.Ui.Events, QStringList{kCommError});
    // The failed frame choice gives the message but the window still opens usable, with its unit
    // read.
    EXPECT_TRUE(Child<QToolButton>(QStringLiteral("btStartStop"))->isEnabled());
    EXPECT_EQ(Text("lblEnergyUnit"), QStringLiteral("kWh"));
}

TEST_F(MainVariablesWindow, TheUnitMenuShowsTheLabelsFamilyWithItsUnitChecked) {
    Connect(2);
    Open();
    // Opens a label's unit menu by its signal, lists visible items with "*" before the checked
    // one, optionally triggers an item, then hides the menu.
    const auto menu = [this](const char* label, const char* choose = nullptr) {
        QLabel* unit = Child(QLatin1String(label));
        emit unit->customContextMenuRequested(QPoint(2, 2));
        auto* popup = Child<QMenu>(QStringLiteral("popupUnit"));
        EXPECT_TRUE(popup->isVisible());
        QString shown;
        for (QAction* action : popup->actions())
            if (action->isVisible()) shown += (action->isChecked() ? u'*' : u' ') + action->text() + u' ';
        if (choose != nullptr) Child<QAction>(QLatin1String(choose))->trigger();
        popup->hide();
        return shown.trimmed();
    };
    const struct {
        const char* Label;
        const char* Shown;  // visible items, the checked one marked *
        const char* Choose;
        const char* Caption;
    } cases[] = {
        {"lblEnergyUnit", "GJ *MJ  kJ  J", "unitGJ", "GJ"},
        {"lblEnergyUnit", "*GJ  MJ  kJ  J", nullptr, "GJ"},
        {"lblVolumeUnit", "m3 *L", "unitm3", "m3"},
        {"lblPowerUnit", "MW  kW *W", "unitkW", "kW"},
        {"lblFlowUnit", "*L/h  m3/h", "unitm3h", "m3/h"},
        {"lblTinUnit", "m°C *°C", "unitmC", "m°C"},
        {"lblToutUnit", "m°C *°C", nullptr, "°C"},
        {"lblTinUnit", "*m°C  °C", nullptr, "m°C"},
        {"lblTDiffUnit", "*K  mK", "unitmK", "mK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(menu(c.Label, c.Choose), QString::fromUtf8(c.Shown));
        EXPECT_EQ(Text(c.Label), QString::fromUtf8(c.Caption));
    }
    // The temperature items set the label whose menu was opened last.
    menu("lblToutUnit", "unitmC");
    EXPECT_EQ(Text("lblTinUnit") + u' ' + Text("lblToutUnit"), QStringLiteral("m°C m°C"));
    menu("lblTinUnit", "unitC");
    EXPECT_EQ(Text("lblTinUnit") + u' ' + Text("lblToutUnit"), QStringLiteral("°C m°C"));
    // With the watt-hour family the joule items hide.
    Rig.Meter->setVariable("Energy_DisplayUnit", {1});
    Open();
    EXPECT_EQ(menu("lblEnergyUnit"), QStringLiteral("GWh *MWh  kWh  Wh"));
}

TEST_F(MainVariablesWindow, APeriodChangedWhileRunningAppliesAtTheNextScheduling) {
    Connect();
    Open();
    // The manual clock is in force until the end of the test, so time moves only through tick.
    platform::ManualClock clock;
    const platform::ScopedClock inForce(clock);
    auto* start = Child<QToolButton>(QStringLiteral("btStartStop"));
    auto* period = Child<QSpinBox>(QStringLiteral("spinPeriod"));
    auto* indicator = Child<TVrIndicator>(QStringLiteral("NextReadIndicator"));
    // Whether a reading went out since the last look: one frame, or more when
    // the machine held the paced meter inside its answer and the control
    // asked again.
    size_t heard = Rig.Meter->receivedFrames().size();
    const auto readSinceLastLook = [this, &heard] {
        const size_t now = Rig.Meter->receivedFrames().size();
        const bool read = now > heard;
        heard = now;
        return read;
    };
    // Advances the clock, then calls the timer handler directly instead of waiting for a real
    // timer.
    const auto tick = [this, &clock](int ms) {
        clock.advance(milliseconds(ms));
        Form->NextReadingTimerTimer();
    };

    EXPECT_EQ(Text("lblStatus"), QStringLiteral("Idle"));
    start->click();
    EXPECT_EQ(start->text(), QStringLiteral("Stop"));
    EXPECT_EQ(Text("lblStatus"), QStringLiteral("Running ..."));
    EXPECT_EQ(Child(QStringLiteral("lblStatus"))->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_TRUE(Child(QStringLiteral("lblStatus"))->font().bold());
    EXPECT_TRUE(Child<QWidget>(QStringLiteral("panelNextReading"))->isVisibleTo(Form.get()));
    // The indicator's maximum is the 1 s period at Start, in milliseconds.
    EXPECT_EQ(indicator->Max(), 1000);

    // The first tick reads.
    tick(100);
    EXPECT_TRUE(readSinceLastLook());
    tick(400);
    EXPECT_FALSE(readSinceLastLook());
    EXPECT_EQ(indicator->Position(), 400);
    // Three seconds from now on: the reading already due comes first.
    period->setValue(3);
    tick(500);
    EXPECT_EQ(indicator->Position(), 1000);  // 3000 - 100, within the maximum set at Start
    tick(150);
    EXPECT_TRUE(readSinceLastLook());
    EXPECT_EQ(indicator->Position(), 0);
    // 2650 ms, 1500 after the read at 1150: the indicator is held at its maximum.
    tick(1500);
    EXPECT_FALSE(readSinceLastLook());
    EXPECT_EQ(indicator->Position(), 1000);
    // One second again while waiting: below 0 is 0.
    period->setValue(1);
    tick(100);
    EXPECT_EQ(indicator->Position(), 0);
    // 4050 ms, 2900 after the read: the 3 s period set before that read still rules, though the
    // spin box says 1.
    tick(1300);
    EXPECT_FALSE(readSinceLastLook());
    // 4250 ms passes 1150 + 3000, so the read comes; the 1 s period applies only from this
    // scheduling.
    tick(200);
    EXPECT_TRUE(readSinceLastLook());
    EXPECT_EQ(Values().first(), QStringLiteral("123.456"));

    start->click();
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    EXPECT_EQ(Text("lblStatus"), QStringLiteral("Idle"));
    EXPECT_EQ(Child(QStringLiteral("lblStatus"))->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_FALSE(Child(QStringLiteral("lblStatus"))->font().bold());
    EXPECT_FALSE(Child<QWidget>(QStringLiteral("panelNextReading"))->isVisibleTo(Form.get()));
    // Stop also stops the reading timer.
    EXPECT_FALSE(Form->findChild<QTimer*>(QStringLiteral("NextReadingTimer"))->isActive());
}

// The window the exploitation frame opens: its initial state, closed by Close.
TEST_F(MainVariablesWindow, OpensThroughItsNameWithItsInitialState) {
    Connect();
    WhenModal([](QWidget* window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("TFormMainVariables"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Main Variables Tracking"));
        EXPECT_EQ(window->size(), QSize(551, 465));
        EXPECT_EQ(window->findChild<QToolButton*>("btStartStop")->text(), QStringLiteral("Start"));
        EXPECT_FALSE(window->findChild<QWidget*>("panelNextReading")->isVisible());
        for (const char* mark : kMarks) {
            const QLabel* label = window->findChild<QLabel*>(mark);
            EXPECT_FALSE(label->isVisible());
            EXPECT_EQ(label->text(), QStringLiteral("+"));
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        }
        for (const char* value : kValues) EXPECT_EQ(window->findChild<QLabel*>(value)->text(), QStringLiteral("0"));
        const QMenu* popup = window->findChild<QMenu*>("popupUnit");
        QStringList items;
        for (const QAction* action : popup->actions()) items << action->objectName();
        // Every unit item exists, in this order, whatever the family shown.
        EXPECT_EQ(items.join(u' '), QStringLiteral("unitGWh UnitMWh unitkWh unitWh unitMW unitkW unitW unitmC unitC "
                                                   "unitm3 unitL unitLh unitm3h unitK unitmK unitGJ unitMJ unitkJ unitJ"));
        window->findChild<QToolButton*>("btCancel")->click();
    }, 30000);
    // The window opens through the tool windows by its name; the handler closes it with Cancel.
    EXPECT_TRUE(Rig.Variables->ToolWindows->OpenModal(QStringLiteral("TFormMainVariables"), nullptr));
    // The shade is set around the modal window and removed after it.
    EXPECT_EQ(Rig.Ui.Events, (QStringList{QStringLiteral("Shade 1"), QStringLiteral("Shade 0")}));
    // Opening sends one frame choice, sub-code 0.
    EXPECT_EQ(Selections(), std::vector<int>{0});
}

// ---- The frame every later reading gets

class KT21Window : public MainVariablesWindow {
protected:
    KT21Window() : MainVariablesWindow("STANDARD_11-25") {}
};

TEST_F(KT21Window, AnOlderDefaultAnswerSelectsTheKT20FrameForEveryLaterReading) {
    // In the older frame mode (the sample's Mbus_KT20 is not 0) the meter
    // answers the default request with its 9-record layout and gives the
    // default layout as frame 18.
    ASSERT_TRUE(Rig.Variables->OrvexClass->CreateDirectConnection(2400, true));
    Rig.Meter->setVariable("Energy_DisplayUnit", {0});
    Rig.Meter->setVariable("Volume_DisplayDecimNb", {3});
    Telegrams[0] = sim::mainQuantitiesTelegram({});
    Rig.Meter->setTelegrams(Telegrams);
    Open();
    // At opening the older default answer leads to a second choice, sub-code 18.
    EXPECT_EQ(Selections(), (std::vector<int>{0, 18}));
    for (const char* energy : {"00123456", "00123460"}) ASSERT_TRUE(Read({.energy = energy}));
    // Energy shows two decimals here, from the later reading.
    EXPECT_EQ(Values(), (QStringList{"123.46", "4567", "25000", "1500", "70.5", "40.2", "30.3"}));
    // Later readings send no new frame choice: the one made at opening stays.
    EXPECT_EQ(Selections(), (std::vector<int>{0, 18}));
    EXPECT_TRUE(Rig.Ui.Events.isEmpty()) << Rig.Ui.Events.join(u'\n').toStdString();
}

class WaterMeterWindow : public MainVariablesWindow {
protected:
    WaterMeterWindow() : MainVariablesWindow("WATERMETER_19-12") {}
};

// The opener refuses the water meter, so the window is made directly.
TEST_F(WaterMeterWindow, GenerationTwoSelectsTheKT20FrameAnyOtherNone) {
    Connect();
    Open();
    // With the sample's generation, opening sends only sub-code 0.
    EXPECT_EQ(Selections(), std::vector<int>{0});
    Rig.Meter->setGeneration(2);
    Open();
    // After generation 2, the second window adds 0 and 18 to the list.
    EXPECT_EQ(Selections(), (std::vector<int>{0, 0, 18}));
    EXPECT_TRUE(Rig.Ui.Events.isEmpty()) << Rig.Ui.Events.join(u'\n').toStdString();
}

}  // namespace
