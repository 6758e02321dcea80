// The product configuration form end to end: the built control, the
// simulated compact meter on a pseudo-terminal and the suite's database.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "configuration_suite/configuration/FormRBU.h"
#include "configuration_suite/configuration/FrameRBU_Common.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/shell/ConnectSequence.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "platform/SerialDevice.h"
#include "tests/common/RecordingClock.h"
#include "tests/suite/common/ProductRig.h"
#include "tests/suite/configuration/FormRBUAnsweringUi.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

// The acquisition periods of the presets "Default" and "Traditional".
const std::pair<const char*, uint8_t> kDefaultPeriods[] = {
    {"Temp_PeriodT", 40}, {"Flow_PeriodQus", 6}, {"Flow_PeriodVSon", 14}, {"Flow_PeriodInSignalAmpl", 14}};
// The EEPROM must hold these after the Traditional preset's action was triggered and the values
// written.
const std::pair<const char*, uint8_t> kTraditionalPeriods[] = {
    {"Temp_PeriodT", 20}, {"Flow_PeriodQus", 4}, {"Flow_PeriodVSon", 14}, {"Flow_PeriodInSignalAmpl", 14}};

// The product's clock as its EEPROM holds it (type F, to the minute).
TDateTimeParts ProductClock(const sim::SimProductMeter& meter) {
    // Reads 4 bytes of type F: minute in the low 6 bits of byte 0, hour in the low 5 of byte 1,
    // day in the low 5 of byte 2, month in the low 4 of byte 3. The year offset joins the top 3
    // bits of byte 2 (as its low bits) with the top 4 bits of byte 3 (as its high bits), and 2000
    // is added to it.
    const sim::Bytes f = meter.eeprom(*meter.eepromVariable("Calendar_DateAndTime"), 4);
    TDateTimeParts clock;
    clock.Year = 2000 + (((f[2] & 0xE0) >> 5) | ((f[3] & 0xF0) >> 1));
    clock.Month = f[3] & 0x0F;
    clock.Day = f[2] & 0x1F;
    clock.Hour = f[1] & 0x1F;
    clock.Minute = f[0] & 0x3F;
    return clock;
}
// The same "YYYY-MM-DD HH:MM" form as LEFT(CONFIGWRITE_DateTime, 16): 16 characters and the
// terminator fit in 20.
std::string RowClockText(const TDateTimeParts& c) {
    char text[20];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute);
    return text;
}

class FormRBUProductTest : public ::testing::Test {
protected:
    // The sample meter starts unlocked with manufacturer number "00427119". Its Qp is 0x05DC,
    // little-endian 1500, shown as "1500 L/h". Its display is kWh with 3 and 3 decimals and
    // divider 1, and it uses the Default periods, so the presets chosen later are real changes.
    FormRBUProductTest() : Product("COMPACT_19-45") {
        sim::SimProductMeter& m = *Product.Meter;
        m.setVariable("State_LockedState", {UNLOCKED});
        m.setVariable("Mbus_ManufacturerNb", {'0', '0', '4', '2', '7', '1', '1', '9'});
        m.setVariable("WM1_PulseValue", {0});
        m.setVariable("Flow_Qp_Calculator", {0xDC, 0x05});
        m.setVariable("Energy_DisplayUnit", {0});
        m.setVariable("Energy_DisplayDecimNb", {3});
        m.setVariable("Volume_DisplayDecimNb", {3});
        m.setVariable("Volume_Fdiv", {1});
        m.setVariable("Mbus_Baudrate", {1});
        for (const auto& [period, value] : kDefaultPeriods) m.setVariable(period, {value});
        Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr);
        // Every message and question of the suite then goes to the scripted Ui.
        Variables->SetShellUi(&Ui);
    }
    ~FormRBUProductTest() override {
        // The form uses Variables, so it goes first; the product link and the database are closed
        // before Variables itself is freed.
        Form.reset();
        Variables->OrvexClass->Disconnect();
        Variables->Database->DisconnectMySQL();
        Variables.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(Variables->Database->ConnectMySQL());
        MySQL = Variables->Database->MySQL;
        // The link is opened at 2400 bit/s; a later reconnection scans down from that speed.
        ASSERT_TRUE(Variables->OrvexClass->CreateDirectConnection(2400, true));
        ASSERT_TRUE(RecordConnectedProduct(Variables.get()));
    }
    void Open() {
        Form = std::make_unique<TFormRBU>(nullptr, Variables.get());
        // Counts finished signals; Closed tells whether a write sequence closed the form.
        QObject::connect(Form.get(), &QDialog::finished, [this] { ++Closed; });
    }
    // Ui events are "Message kind|text"; mid(8) drops the 8 characters of "Message ".
    QStringList Messages() const {
        QStringList messages;
        for (const QString& event : Ui.Events)
            if (event.startsWith(QStringLiteral("Message "))) messages.append(event.mid(8));
        return messages;
    }
    uint8_t EepromByte(const char* variable) const {
        // Reads the simulated EEPROM directly, not through the suite's client.
        return Product.Meter->eeprom(*Product.Meter->eepromVariable(variable), 1).at(0);
    }

    TSimulatedProduct Product;
    TAnsweringUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
    MYSQL* MySQL = nullptr;
    std::unique_ptr<TFormRBU> Form;
    int Closed = 0;
};

TEST_F(FormRBUProductTest, TheCompactSampleIsReadChangedConfiguredAndRecorded) {
    QTemporaryDir pdfs;
    // Label PDFs go to the temporary folder, where exactly one is expected later.
    ASSERT_TRUE(SetLabelOutput(pdfs.path()));
    Open();
    ASSERT_TRUE(Form->ProductLoaded) << Ui.Events.join(QLatin1Char('\n')).toStdString();
    // Opening the form reads the product: one config row with status 1 and one IUConfigsRead row.
    EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_Status, (SELECT COUNT(*) FROM IUConfigsRead) FROM IUConfigs"),
              (TRows{{"1", "1"}}));
    TFrameRBU_Common& frame = *Form->ProductFrame;
    // A template of the product's values with the family's sticker, made active.
    TUserConfigsTable& stored = *Variables->Database->UserConfigs;
    // Stores the frame's current values as a template; the name and sticker are then set and the
    // row is inserted. The non-ASCII name has to survive into the printed sticker.
    ASSERT_TRUE(frame.SetTemplateConfigIntoDatabase());
    stored.Name = "Zoë Ω";
    stored.StickerTemplates = OV_SAMPLE_PRODUCTS_DIR "/Sticker_KTWave2.lab";
    ASSERT_TRUE(stored.Insert(MySQL));
    Form->findChild<QLabel*>(QStringLiteral("lblActiveTemplate"))->setText(QStringLiteral("Zoë Ω"));
    Form->btApplyTemplateClick();
    // Only the sticker's file name is shown, followed by " / ".
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("lblStickerTemplates"))->text(),
              QStringLiteral("Sticker_KTWave2.lab / "));

    // This pulse-value choice appears as 2 in WM1_PulseValue and in the written row, and as "10 L"
    // on the sticker.
    frame.findChild<QAction*>(QStringLiteral("N10L1"))->trigger();
    // A display configuration other than the product's own makes the reset label show and changes
    // the energy decimals from 3.
    frame.SetDisplayConfiguration(1);
    frame.findChild<QAction*>(QStringLiteral("Traditional30410101"))->trigger();
    // The link was opened at 2400 bit/s: the reconnection's scan goes down from there.
    frame.findChild<QAction*>(QStringLiteral("N1200bds1"))->trigger();
    EXPECT_TRUE(frame.findChild<QLabel*>(QStringLiteral("lblResetFDR"))->isVisibleTo(&frame));
    const int energyDecimals = frame.EnergyDecimals;
    EXPECT_NE(energyDecimals, 3);
    Form->findChild<QCheckBox*>(QStringLiteral("chkPrint"))->setChecked(true);
    Form->findChild<QCheckBox*>(QStringLiteral("chkAutoApply"))->setChecked(true);
    const QString serial = Form->findChild<QLabel*>(QStringLiteral("lblSerialNumber"))->text();
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("lblQp"))->text(), QStringLiteral("1500 L/h"));
    EXPECT_EQ(serial, QStringLiteral("00427119"));
    // Write the changed template values; printed correctly; another product.
    Ui.Questions = {mrYes, mrYes, mrYes};
    // The next product on the line when the form asks for it.
    ovtest::PseudoTerminal nextPty;
    std::unique_ptr<sim::SimProductMeter> next;
    // A fresh read of the product, reconnected after its restart.
    std::map<std::string, int> readBack;
    int reconnectedSpeed = 0;
    // Runs inside btWriteClick while the sequence waits on the message. On the success message it
    // reads both areas back through the reconnected client. On the prompt for the next product it
    // starts a second meter on a new pseudo-terminal and points COM port 1 at it, so the form's
    // next connection finds that meter.
    Ui.OnMessage = [&](const QString& text) {
        if (text.contains(QStringLiteral("Configuration successful"))) {
            TOrvexClass& client = *Variables->OrvexClass;
            reconnectedSpeed = Variables->ConnectedProduct->Speed();
            for (const char* area : {"DeviceSpecific", "Settable"})
                ASSERT_EQ(client.ReadArea(MEM_EEPROM, QString::fromLatin1(area), 0), READSTATUS_OK) << area;
            for (const auto& [area, variable] :
                 {std::pair{"Settable", "Mbus_Baudrate"}, {"DeviceSpecific", "State_LockedState"},
                  {"Settable", "WM1_PulseValue"}, {"DeviceSpecific", "Temp_PeriodT"},
                  {"DeviceSpecific", "Flow_PeriodQus"}, {"DeviceSpecific", "Energy_DisplayDecimNb"}})
                readBack[variable] = VariantToInt(
                    client.GetVariableValue(MEM_EEPROM, QString::fromLatin1(area), QString::fromLatin1(variable)));
        }
        if (!text.startsWith(QStringLiteral("Please connect the next product"))) return;
        sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45");
        // Recorded as manufacturer number "00000777" below.
        config.fabricationNumber = 0x00000777;
        next = std::make_unique<sim::SimProductMeter>(config);
        next->setVariable("State_LockedState", {UNLOCKED});
        platform::setComPortPath(1, nextPty.slavePath());
        next->start(nextPty.masterFd());
    };
    // Cleared so that Messages() holds only what the write showed.
    Ui.Events.clear();
    Form->btWriteClick();

    const QStringList messages = Messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.contains(QStringLiteral("Information|<FONT color=\"clGreen\">Configuration successful</FONT>")))
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(MySQL, "SELECT CONFIGWRITE_WM1PulseWeight, CONFIGWRITE_Baudrate1, CONFIGWRITE_FreqT, "
                          "CONFIGWRITE_FreqQus FROM IUConfigsWrite"),
              (TRows{{"2", "2", "20", "4"}}));
    EXPECT_EQ(EepromByte("WM1_PulseValue"), 2);
    EXPECT_EQ(EepromByte("State_LockedState"), LOCKED);
    EXPECT_EQ(EepromByte("Energy_DisplayDecimNb"), energyDecimals);
    EXPECT_EQ(EepromByte("Mbus_Baudrate"), 2);
    for (const auto& [period, value] : kTraditionalPeriods) EXPECT_EQ(EepromByte(period), value) << period;
    // Restarted at its new speed, found by the scan and read again.
    EXPECT_EQ(Product.Meter->listeningSpeed(), 1200);
    // The scan found the product at 1200, one step down from 2400.
    EXPECT_EQ(reconnectedSpeed, 1200);
    EXPECT_EQ(readBack, (std::map<std::string, int>{{"Energy_DisplayDecimNb", energyDecimals},
                                                    {"Flow_PeriodQus", 4},
                                                    {"Mbus_Baudrate", 2},
                                                    {"State_LockedState", LOCKED},
                                                    {"Temp_PeriodT", 20},
                                                    {"WM1_PulseValue", 2}}));

    // The sticker is printed only after the write, with chkPrint on.
    const QStringList printed = QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(printed.size(), 1);
    QProcess text;
    // "-" sends the text to standard output; UTF-8 keeps "Zoë Ω" comparable.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             QDir(pdfs.path()).filePath(printed[0]), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString sticker = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& expected : {serial, QStringLiteral("19"), QStringLiteral("45"), QStringLiteral("Zoë Ω"),
                                    QStringLiteral("10 L"), QStringLiteral("1200 bds")})
        EXPECT_TRUE(sticker.contains(expected)) << expected.toStdString() << " in\n" << sticker.toStdString();
    // "Configured on": the moment written into the product, as the written row holds it too.
    const TDateTimeParts clock = ProductClock(*Product.Meter);
    // The sticker's numbers are not zero-padded, since arg(int) adds no padding; the database row
    // below uses the padded form.
    EXPECT_TRUE(sticker.contains(QRegularExpression(QStringLiteral("%1\\s*/\\s*%2\\s*/\\s*%3\\s+%4\\s*h\\s*%5\\s*min")
                                                        .arg(clock.Day).arg(clock.Month).arg(clock.Year)
                                                        .arg(clock.Hour).arg(clock.Minute))))
        << RowClockText(clock) << " in\n" << sticker.toStdString();
    EXPECT_EQ(Rows(MySQL, "SELECT LEFT(CONFIGWRITE_DateTime, 16) FROM IUConfigsWrite"), (TRows{{RowClockText(clock)}}));

    // The next product: recorded, read into a new entry, the template applied.
    EXPECT_EQ(Closed, 0);
    // Set only when the prompt for the next product was shown.
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(Form->ProductLoaded);
    EXPECT_EQ(Rows(MySQL, "SELECT COUNT(*) FROM KnownProducts WHERE KNOWNPROD_ManufacturerNumber='00000777'"),
              (TRows{{"1"}}));
    EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_ManufacturerNumber, IUCONFIG_Status FROM IUConfigs ORDER BY IUCONFIG_ConfigID"),
              (TRows{{"12345678", "1"}, {"00000777", "1"}}));
    EXPECT_TRUE(Form->ProductFrame->IsTemplateColored());
    // Stops the second meter's thread before the fixture is torn down.
    next->stop();
}

// The text the recording Ui holds for an error message: the kind, a bar and the red, bold markup.
QString Error(const char* text) {
    return QStringLiteral("Error|<FONT color=\"clRed\"><B>") + QString::fromUtf8(text) + QStringLiteral("</B></FONT>");
}
const QString Successful = QStringLiteral("Information|<FONT color=\"clGreen\">Configuration successful</FONT>");
const char* const NotNormal = "Product is not in normal state.\nThere has been a problem with the configuration.";

// The write sequence against faults of the meter, on a clock whose pauses pass at once.
struct WriteFault {
    const char* name;
    bool lock;
    std::function<void(TFrameRBU_Common& frame, sim::SimProductMeter& meter)> fault;
    // Only events of kind Error or Information, compared as a whole list.
    QStringList messages;  // errors and the success, in order
    // The number of IUConfigsWrite rows expected after the attempt.
    int writtenRows;       // a failure before the product holds the values leaves none
};

// gtest prints the case by its name instead of by its bytes.
void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.name; }

class FormRBUSteppedTest : public FormRBUProductTest {
protected:
    // Outlives the meter's thread, which reads it to the end.
    static ovtest::RecordingClock& SteppedClock() {
        // A static local lasts until the program exits, after every meter thread has ended.
        static ovtest::RecordingClock clock(ovtest::RecordingClock::Time::Stepped);
        return clock;
    }
    // As a member of the derived fixture it takes effect after the base constructor has built the
    // meter and ends before the base destructor runs.
    platform::ScopedClock ClockInForce{SteppedClock()};
};

class FormRBUWriteFaultTest : public FormRBUSteppedTest, public ::testing::WithParamInterface<WriteFault> {};

// The meter with the faults that `set` switches on.
void SetFaults(sim::SimProductMeter& meter, const std::function<void(sim::ProductMeterFaults&)>& set) {
    // A fresh set each call, so only what `set` switches on is applied.
    sim::ProductMeterFaults faults;
    set(faults);
    meter.setFaults(faults);
}
void SilentEepromWrite(sim::SimProductMeter& meter, const char* area) {
    // The write at the area's start address is acknowledged but not stored.
    SetFaults(meter, [&](sim::ProductMeterFaults& f) { f.silentEepromWriteAt = meter.eepromArea(area)->address; });
}

TEST_P(FormRBUWriteFaultTest, EachFailureIsToldAndClosesTheForm) {
    const WriteFault& c = GetParam();
    Open();
    ASSERT_TRUE(Form->ProductLoaded) << Ui.Events.join(QLatin1Char('\n')).toStdString();
    Form->findChild<QCheckBox*>(QStringLiteral("chkLockProduct"))->setChecked(c.lock);
    // A changed pulse weight gives each case something to write.
    Form->ProductFrame->SetWM1(2);
    c.fault(*Form->ProductFrame, *Product.Meter);
    Ui.Events.clear();
    Form->btWriteClick();
    QStringList shown;
    // Questions and other kinds are dropped, leaving errors and the success.
    for (const QString& message : Messages())
        if (message.startsWith(QStringLiteral("Error|")) || message.startsWith(QStringLiteral("Information|")))
            shown.append(message);
    EXPECT_EQ(shown, c.messages) << shown.join(QLatin1Char('\n')).toStdString();
    // Closed on a failure; after a success the next product is declined.
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(Rows(MySQL, "SELECT COUNT(*) FROM IUConfigsWrite"), (TRows{{std::to_string(c.writtenRows)}}));
    // After a success the row carries the moment set into the product's clock.
    if (c.messages == QStringList{Successful}) {
        EXPECT_EQ(Rows(MySQL, "SELECT LEFT(CONFIGWRITE_DateTime, 16) FROM IUConfigsWrite"),
                  (TRows{{RowClockText(ProductClock(*Product.Meter))}}));
    }
}

const WriteFault WriteFaults[] = {
    {"DeviceSpecificSilent", true,
     [](TFrameRBU_Common&, sim::SimProductMeter& m) { SilentEepromWrite(m, "DS"); },
     {Error("DeviceSpecific : Communication error while writing"), Error("Unable to write DeviceSpecific area")},
     0},
    {"SettableSilent", true,
     [](TFrameRBU_Common&, sim::SimProductMeter& m) { SilentEepromWrite(m, "SETTABLE"); },
     {Error("Unable to write Settable area")},
     0},
    {"VariableSilent", true,
     [](TFrameRBU_Common&, sim::SimProductMeter& m) { SilentEepromWrite(m, "VARIABLE"); },
     {Error("Unable to write Variable area")},
     0},
    // The suite never asks the control to read its EEPROM writes back, so a
    // byte stored wrong is not seen: here the lock byte, found by the state check.
    {"ReadBackDiffersIsNotChecked", true,
     [](TFrameRBU_Common&, sim::SimProductMeter& m) { SetFaults(m, [](auto& f) { f.storeDifferent = true; }); },
     {Error(NotNormal)},
     1},
    {"FdrResetNotAnswered", true,
     [](TFrameRBU_Common& frame, sim::SimProductMeter& m) {
         // The display change puts the reset into the sequence, and the meter leaves it
         // unanswered; it fails before the values are stored, so no row is written.
         frame.SetDisplayConfiguration(1);
         SetFaults(m, [](auto& f) { f.unansweredCommand = 0x07; });
     },
     {Error("Communication error")},
     0},
    {"RestartNotAnswered", true,
     [](TFrameRBU_Common&, sim::SimProductMeter& m) { SetFaults(m, [](auto& f) { f.unansweredCommandWord = true; }); },
     {Error("Error resetting product.\nProduct was configured properly but you should restart it by hand.")},
     1},
    {"StateNotReadAfterTheRestart", true,
     [](TFrameRBU_Common&, sim::SimProductMeter& m) {
         // The restart succeeds, but the following read of the DS area in RAM fails; the row was
         // already written.
         SetFaults(m, [&m](auto& f) { f.silentRamReadAt = m.ramArea("DS")->address; });
     },
     {Error("Communication error")},
     1},
    // The state after the restart against the lock choice.
    {"LockOnStillUnlocked", true,
     [](TFrameRBU_Common&, sim::SimProductMeter& m) { SetFaults(m, [](auto& f) { f.restartKeepsRam = true; }); },
     {Error(NotNormal)},
     1},
    {"LockOnLocked", true, [](TFrameRBU_Common&, sim::SimProductMeter&) {}, {Successful}, 1},
    {"LockOffLocked", false,
     [](TFrameRBU_Common&, sim::SimProductMeter& m) {
         // Locked in RAM, and kept locked by the restart, although the lock box is off.
         m.setRam(*m.ramVariable("State_LockedState"), {LOCKED});
         SetFaults(m, [](auto& f) { f.restartKeepsRam = true; });
     },
     {Error(NotNormal)},
     1},
    {"LockOffUnlocked", false, [](TFrameRBU_Common&, sim::SimProductMeter&) {}, {Successful}, 1},
};

// Each instance is named by its case, such as "LockOnLocked".
INSTANTIATE_TEST_SUITE_P(Meter, FormRBUWriteFaultTest, ::testing::ValuesIn(WriteFaults),
                         [](const ::testing::TestParamInfo<WriteFault>& info) { return info.param.name; });

// The reconnection scans down from the speed the link was opened at: a
// product moved above it is configured but not found again.
TEST_F(FormRBUSteppedTest, ABaudRateAboveTheLinkSpeedIsNotFoundAgain) {
    Open();
    ASSERT_TRUE(Form->ProductLoaded) << Ui.Events.join(QLatin1Char('\n')).toStdString();
    // Stored as Mbus_Baudrate 0; the product then listens at 9600, above the link's 2400.
    Form->ProductFrame->findChild<QAction*>(QStringLiteral("N9600bds1"))->trigger();
    // Speeds the meter heard before the write are left out of the count below.
    const size_t heardBefore = Product.Meter->heardSpeeds().size();
    Ui.Events.clear();
    Form->btWriteClick();
    EXPECT_EQ(Messages(), (QStringList{Error("Connection error<BR>No product found.")}));
    EXPECT_EQ(Closed, 1);
    // Written, locked and restarted at 9600 bit/s ...
    EXPECT_EQ(EepromByte("Mbus_Baudrate"), 0);
    EXPECT_EQ(EepromByte("State_LockedState"), LOCKED);
    EXPECT_EQ(Product.Meter->listeningSpeed(), 9600);
    // ... but looked for at 2400, 1200 and 300 bit/s only.
    const std::vector<int> heard = Product.Meter->heardSpeeds();
    // Only what the meter heard from the write onward.
    const std::vector<int> afterRestart(heard.begin() + static_cast<long>(heardBefore), heard.end());
    EXPECT_EQ(std::count(afterRestart.begin(), afterRestart.end(), 9600), 0);
    // The scan reached the bottom speed without trying 9600.
    EXPECT_GT(std::count(afterRestart.begin(), afterRestart.end(), 300), 0);
}

}  // namespace
