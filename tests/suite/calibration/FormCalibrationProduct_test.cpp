// The calibration window end to end: the real window offscreen, driven by
// object name, the built control and a simulated meter on a pseudo-terminal,
// on a clock whose pauses pass at once.
#include "configuration_suite/calibration/FormCalibration.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <cstring>

#include "configuration_suite/calibration/CalibSaveFileRestore.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/common/RecordingClock.h"
#include "tests/suite/calibration/CalibrationFiles.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// Splits the float's bit pattern into four bytes, least significant first, to load a float
// variable into the simulated meter.
sim::Bytes FloatBytes(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// The maker command whose occurrences Heard counts as restarts.
const sim::Bytes RestartHeard{0xA5, 0x00, 0x02, 0x00, 0x00};

class CalibrationOnProduct : public ::testing::Test {
protected:
    // Outlives the meter's thread, which reads it to the end.
    static ovtest::RecordingClock& SteppedClock() {
        static ovtest::RecordingClock clock(ovtest::RecordingClock::Time::Stepped);
        return clock;
    }

    // The stem picks the product the rig simulates. Old files are removed so a leftover restore
    // file is not offered at opening.
    explicit CalibrationOnProduct(const std::string& stem) : Rig(stem) {
        QFile::remove(LogPath());
        QFile::remove(RestorePath());
    }
    ~CalibrationOnProduct() override {
        Form.reset();
        Rig.Variables->OrvexClass->Disconnect();
    }
    bool Connect() {
        // Calibration is enabled in the preferences before connecting directly at 2400 bit/s.
        Rig.Variables->UserPreferences->Calib = true;
        return Rig.Variables->OrvexClass->CreateDirectConnection(2400, true);
    }
    void Open() {
        Form = std::make_unique<TFormCalibration>(nullptr, Rig.Variables.get());
        // Counts finished signals. A completed or cancelled calibration is expected to finish the
        // dialog exactly once.
        QObject::connect(Form.get(), &QDialog::finished, [this] { ++Closed; });
    }
    template <class T>
    T* Child(const char* name) const {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A missing name is reported and null is returned.
        T* child = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Prepare(int reference) {
        Child<QComboBox>("cboRef")->setCurrentIndex(reference);
        Child<QRadioButton>("radio21")->setChecked(true);
        ClickChild(Form.get(), QStringLiteral("btCalibration"));
    }
    // The bench runs its test (a minute at least), then the counts are typed
    // and Enter pressed in the product's edit.
    void Test(const char* bench, const char* product) {
        // The stepped clock moves 60 s at once, so the bench's minute passes without waiting.
        SteppedClock().sleepFor(std::chrono::seconds(60));
        Child<QLineEdit>("editBench")->setText(QString::fromLatin1(bench));
        Child<QLineEdit>("editProduct")->setText(QString::fromLatin1(product));
        QTest::keyClick(Child<QLineEdit>("editProduct"), Qt::Key_Return);
    }
    // The messages shown since the last call.
    std::string TakeMessages() { return ::TakeMessages(Rig.Ui.Events); }
    // Counts exact matches among the maker commands the meter received.
    int Heard(const sim::Bytes& command) const {
        const std::vector<sim::Bytes> heard = Rig.Meter->makerCommands();
        return static_cast<int>(std::count(heard.begin(), heard.end(), command));
    }
    // Reads four bytes at the variable's RAM address and takes them as a float in host byte order.
    float RamFloat(const char* variable) const {
        const sim::Bytes bytes = Rig.Meter->ram(*Rig.Meter->ramVariable(variable), 4);
        float value = 0;
        std::memcpy(&value, bytes.data(), 4);
        return value;
    }
    uint8_t RamByte(const char* variable) const { return Rig.Meter->ram(*Rig.Meter->ramVariable(variable), 1)[0]; }

    // Declared first so the stepped clock is in force before the rig and window are built. Members
    // are destroyed in reverse, so it stays in force until after them.
    platform::ScopedClock ClockInForce{SteppedClock()};
    TProductRig Rig;
    std::unique_ptr<TFormCalibration> Form;
    int Closed = 0;
};

// The compact calculator, unlocked, Qp 1500 L/h, periods 40, 14, 15 and 6.
class CalibrationOnKTWave : public CalibrationOnProduct {
protected:
    CalibrationOnKTWave() : CalibrationOnProduct("COMPACT_19-45") {
        sim::SimProductMeter& m = *Rig.Meter;
        m.setVariable("State_LockedState", {UNLOCKED});
        m.setVariable("Mbus_Baudrate", {1});  // 2400 bit/s after a restart
        m.setVariable("Flow_Qp_Calculator", {0xDC, 0x05});
        m.setVariable("Flow_PeriodGExp", {40});
        m.setVariable("Flow_PeriodVSon", {14});
        m.setVariable("Flow_PeriodInSignalAmpl", {15});
        m.setVariable("Flow_PeriodQus", {6});
        m.setVariable("Flow_K", FloatBytes(1.02f));
        m.setVariable("Flow_CurveLowQ", FloatBytes(0.3f));
        m.setVariable("Flow_Offset", {120, 0});
        m.setVariable("Flow_LockedState", {UNLOCKED});
    }
    // Reads the periods from the meter's EEPROM image, where the calibration's period writes land.
    std::array<uint8_t, 4> EepromPeriods() const {
        std::array<uint8_t, 4> periods{};
        const char* names[] = {"Flow_PeriodGExp", "Flow_PeriodVSon", "Flow_PeriodInSignalAmpl", "Flow_PeriodQus"};
        for (int i = 0; i < 4; ++i) periods[i] = Rig.Meter->eeprom(*Rig.Meter->eepromVariable(names[i]), 1)[0];
        return periods;
    }
};

TEST_F(CalibrationOnKTWave, CalibratesAtQpAndQiLocksAndLogs) {
    ASSERT_TRUE(Connect());
    Open();
    ASSERT_TRUE(Form->Ready) << TakeMessages();
    EXPECT_EQ(Child<QLabel>("lblQp")->text(), "1500 L/h");
    QComboBox* references = Child<QComboBox>("cboRef");
    ASSERT_EQ(references->count(), 2);
    EXPECT_EQ(references->itemText(0), "Qp 1.5 L110");
    EXPECT_EQ(references->itemText(1), "Qp 1.5 L130");
    // No reference is selected at opening, so the operator must choose one.
    EXPECT_EQ(references->currentIndex(), -1);
    EXPECT_EQ(TakeMessages(), "");

    const int restarts = Heard(RestartHeard);
    Prepare(1);
    EXPECT_EQ(TakeMessages(), "Message Information|You can now perform the test at Qp");
    EXPECT_EQ(EepromPeriods(), (std::array<uint8_t, 4>{60, 10, 10, 1}));
    // Preparing costs exactly one restart.
    EXPECT_EQ(Heard(RestartHeard), restarts + 1);
    EXPECT_EQ(FileBytes(RestorePath()),
              "[Product]\r\nNumSerie=12345678\r\n\r\n[Frequence]\r\nFreqGexp=40\r\nFreqVSon=14\r\nFreqSignalAmpl=15\r\n"
              "FreqQus=6\r\n");
    EXPECT_EQ(Child<QLabel>("lblCompute")->text(), "Test at Qp");
    EXPECT_FALSE(Child<QWidget>("btCalibration")->isEnabled());

    Test("1000", "1010");
    EXPECT_EQ(TakeMessages(), "Message Information|You can now perform the test at Qi");
    // 1.02 * 1000 / 1010 ≈ 1.0099, the new K that the log record also carries.
    EXPECT_EQ(RamFloat("Flow_K"), static_cast<float>(double(1.02f) * 1000 / 1010));
    EXPECT_EQ(Child<QLabel>("lblCompute")->text(), "Test at Qi");
    EXPECT_EQ(Child<QLineEdit>("editBench")->text(), "");

    Child<QCheckBox>("chkLock")->setChecked(true);
    Test("1000", "990");
    EXPECT_EQ(TakeMessages(), "Message Information|Product calibrated");
    // The Qi error of -1% divided by -1.37 and doubled is about 1.46. CLQ goes from 0.3 to about
    // -1.16.
    const double e = (990.0 - 1000) / 1000 * 100 / double(-1.37f) * 2;
    EXPECT_EQ(RamFloat("Flow_CurveLowQ"), static_cast<float>(double(0.3f) - e));
    EXPECT_EQ(EepromPeriods(), (std::array<uint8_t, 4>{40, 14, 15, 6}));
    EXPECT_EQ(RamByte("Flow_LockedState"), LOCKED);
    // Three restarts in all: preparation, the Qp step and the final one.
    EXPECT_EQ(Heard(RestartHeard), restarts + 3);
    const QList<QByteArray> lines = FileBytes(LogPath()).split('\n');
    ASSERT_EQ(lines.size(), 3);  // header, one record, nothing after the last line end
    EXPECT_TRUE(lines[1].contains(";KTWave2;1500;Qp 1.5 L130;21;40;14;15;6;")) << lines[1].toStdString();
    // The record holds the K and CLQ read before calibration, the CLQ divisor, and the K written
    // at Qp.
    EXPECT_TRUE(lines[1].contains(";1.01999998092651;0.300000011920929;-1.37000000476837;1.00990092754364;"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(";1000;1010;1000;990\r")) << lines[1].toStdString();
    EXPECT_FALSE(QFile::exists(RestorePath()));
    EXPECT_EQ(Closed, 1);
}

TEST_F(CalibrationOnKTWave, RestoreFileOfThisProductIsRestoredOnYesAndDeletedOnNo) {
    ASSERT_TRUE(Connect());
    for (const int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        WriteRestoreFile("12345678", {41, 11, 12, 2});
        const int restarts = Heard(RestartHeard);
        Rig.Ui.Answers = {answer};
        Open();
        EXPECT_TRUE(Form->Ready);
        EXPECT_EQ(TakeMessages(),
                  "Message Warning|The calibration of product n° 12345678  failed. Do you want to reinitialize ?\n "
                  "(Be careful, the initialization of this product will be not possible later)");
        EXPECT_EQ(EepromPeriods(), answer == mrYes ? (std::array<uint8_t, 4>{41, 11, 12, 2})
                                                   : (std::array<uint8_t, 4>{40, 14, 15, 6}));
        // Only Yes restarts the meter, to apply the restored periods.
        EXPECT_EQ(Heard(RestartHeard), restarts + (answer == mrYes ? 1 : 0));
        EXPECT_FALSE(QFile::exists(RestorePath()));
        // Back to the periods of the fixture.
        for (auto [name, value] : {std::pair{"Flow_PeriodGExp", 40}, {"Flow_PeriodVSon", 14},
                                   {"Flow_PeriodInSignalAmpl", 15}, {"Flow_PeriodQus", 6}})
            Rig.Meter->setVariable(name, {uint8_t(value)});
    }
}

TEST_F(CalibrationOnKTWave, RestoreFileOfAnotherProductIsRefusedAndKept) {
    ASSERT_TRUE(Connect());
    WriteRestoreFile("87654321", {41, 11, 12, 2});
    const QByteArray before = FileBytes(RestorePath());
    const size_t heard = Rig.Meter->receivedFrames().size();
    // The tools frame's way: the window is made and, not being ready, never shown.
    EXPECT_FALSE(Rig.Variables->ToolWindows->OpenModal(QStringLiteral("TFormCalibration"), nullptr));
    EXPECT_EQ(TakeMessages(), "Message Error|The restore file holds the values of product n° 87654321 : connect that "
                              "product to restore them.\n (File : " + RestorePath().toStdString() + ")");
    EXPECT_EQ(FileBytes(RestorePath()), before);
    EXPECT_EQ(EepromPeriods(), (std::array<uint8_t, 4>{40, 14, 15, 6}));
    // Only reads went to the meter.
    for (size_t i = heard; i < Rig.Meter->receivedFrames().size(); ++i)
        EXPECT_NE(Rig.Meter->receivedFrames()[i].size() > 6 ? Rig.Meter->receivedFrames()[i][6] : 0, 0xA4);
}

TEST_F(CalibrationOnKTWave, EscapeAtTheTestAtQiAsksTheRestoreQuestion) {
    ASSERT_TRUE(Connect());
    Open();
    ASSERT_TRUE(Form->Ready);
    Prepare(0);
    Test("1000", "1010");
    TakeMessages();
    Rig.Ui.Answers = {mrYes};
    SteppedClock().sleepFor(std::chrono::seconds(60));
    // The dialog must be shown for the Escape key to reach it.
    Form->show();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    const std::string asked = TakeMessages();
    EXPECT_EQ(asked.rfind("Message Warning|The calibration of product n° 12345678  failed.", 0), 0u) << asked;
    // Yes puts back the fixture's periods in EEPROM, replacing the test periods.
    EXPECT_EQ(EepromPeriods(), (std::array<uint8_t, 4>{40, 14, 15, 6}));
    EXPECT_FALSE(QFile::exists(RestorePath()));
    EXPECT_EQ(Closed, 1);
}

// The communication interface's stand-alone flow meter, Qp 1500 L/h, serial
// number 12345678, in production state.
class CalibrationOnInterface : public CalibrationOnProduct {
protected:
    CalibrationOnInterface() : CalibrationOnProduct("INTERFACE_20-10") {
        sim::SimProductMeter& m = *Rig.Meter;
        m.setVariable("State_current", {2});
        m.setVariable("Flow_Qp", {0xDC, 0x05});
        m.setVariable("SerialNumber", {0x78, 0x56, 0x34, 0x12});
        m.setVariable("State_LockedState", {1});
        m.setVariable("Flow_PeriodGExp", {40});
        m.setVariable("Flow_PeriodVSon", {14});
        m.setVariable("Flow_PeriodSignalAmpl", {15});
        m.setVariable("Flow_PeriodQus", {6});
        m.setVariable("Flow_K", FloatBytes(0.98f));
        m.setVariable("Flow_CurveLowQ", FloatBytes(-0.2f));
        m.setVariable("Flow_Offset", {7, 0});
    }
    // The board commands heard (CI A8): command, code, parameter.
    std::vector<sim::Bytes> BoardCommands() const {
        std::vector<sim::Bytes> commands;
        for (const sim::Bytes& heard : Rig.Meter->makerCommands())
            if (heard.size() == 4 && heard[0] == 0xA8) commands.push_back({heard[1], heard[2], heard[3]});
        return commands;
    }
    // Connected, with the board's flash areas read once (as the configuration
    // form does): until then the board reports them pending, which the
    // configuration check takes for a fault.
    bool ConnectBoard() { return Connect() && Rig.Variables->OrvexClass->ReadStandAloneAreas(); }
    float FlashFloat(size_t offset) const {
        // The tests read K at offset 0, CLQ at 4, the periods at 12 to 15, and the lock byte at
        // 23.
        const sim::Bytes flash = Rig.Meter->boardFlash("SA_DEVICESPECIFIC");
        float value = 0;
        std::memcpy(&value, flash.data() + offset, 4);
        return value;
    }
    // RAM writes heard (CI A3).
    int RamWrites() const {
        int writes = 0;
        for (const sim::Bytes& frame : Rig.Meter->receivedFrames())
            if (frame.size() > 6 && frame[0] == 0x68 && frame[6] == 0xA3) ++writes;
        return writes;
    }
};

TEST_F(CalibrationOnInterface, TheFinalWriteCarriesEverythingInOneWriteAndOneCommit) {
    ASSERT_TRUE(ConnectBoard());
    Open();
    ASSERT_TRUE(Form->Ready);
    EXPECT_EQ(TakeMessages(), "");
    EXPECT_EQ(Child<QComboBox>("cboRef")->count(), 2);
    Prepare(0);
    EXPECT_EQ(TakeMessages(), "Message Information|You can now perform the test at Qp");
    const sim::Bytes prepared = Rig.Meter->boardFlash("SA_DEVICESPECIFIC");
    EXPECT_EQ(sim::Bytes(prepared.begin() + 12, prepared.begin() + 16), (sim::Bytes{60, 10, 10, 1}));
    EXPECT_EQ(BoardCommands().back(), (sim::Bytes{0x40, 0x04, 0x00}));  // the pulse output started
    EXPECT_TRUE(FileBytes(RestorePath()).contains("NumSerie=12345678"));

    Test("1000", "1010");
    EXPECT_EQ(TakeMessages(), "Message Information|You can now perform the test at Qi");
    // The Qp step changes K in the board's flash image.
    EXPECT_EQ(FlashFloat(0), static_cast<float>(double(0.98f) * 1000 / 1010));

    Child<QCheckBox>("chkLock")->setChecked(true);
    const size_t commands = BoardCommands().size();
    const int writes = RamWrites();
    Test("1000", "990");
    EXPECT_EQ(TakeMessages(), "Message Information|Product calibrated");
    const sim::Bytes flash = Rig.Meter->boardFlash("SA_DEVICESPECIFIC");
    // K is unchanged by the Qi step, which only corrects CLQ.
    EXPECT_EQ(FlashFloat(0), static_cast<float>(double(0.98f) * 1000 / 1010));
    const double e = (990.0 - 1000) / 1000 * 100 / double(-1.36f) * 2;
    // The Qi error of -1%, divided by -1.36 and doubled, is subtracted from CLQ -0.2.
    EXPECT_EQ(FlashFloat(4), static_cast<float>(double(-0.2f) - e));
    EXPECT_EQ(sim::Bytes(flash.begin() + 12, flash.begin() + 16), (sim::Bytes{40, 14, 15, 6}));
    EXPECT_EQ(flash[23], LOCKED);
    // After the reads of the stand-alone areas: one write of the image, one
    // commit, then the reset; Lock sent nothing.
    const std::vector<sim::Bytes> sent = BoardCommands();
    std::vector<sim::Bytes> afterReads;
    for (size_t i = commands; i < sent.size(); ++i)
        if (sent[i][0] == 0x02 || sent[i][0] == 0x40) afterReads.push_back(sent[i]);
    EXPECT_EQ(afterReads, (std::vector<sim::Bytes>{{0x02, 0x00, 0x00}, {0x40, 0x03, 0x00}}));
    EXPECT_EQ(RamWrites(), writes + 1);
    EXPECT_FALSE(QFile::exists(RestorePath()));
    EXPECT_EQ(Closed, 1);
}

TEST_F(CalibrationOnInterface, TheUnlockButtonOnlyReadsAgain) {
    // With State_current at 1 the flow meter reads as locked.
    Rig.Meter->setVariable("State_current", {1});
    ASSERT_TRUE(ConnectBoard());
    Open();
    ASSERT_TRUE(Form->Ready);
    QWidget* unlock = Child<QWidget>("btUnlock");
    EXPECT_FALSE(unlock->isHidden());
    EXPECT_EQ(Child<QLabel>("lblStatus")->text(), "Error : Flowmeter is locked\n (Shortcut flowmeter) ");
    const int writes = RamWrites();
    ClickChild(Form.get(), QStringLiteral("btUnlock"));
    // Clicking unlock reads the state again but writes no RAM.
    EXPECT_EQ(RamWrites(), writes);
    EXPECT_EQ(Child<QLabel>("lblStatus")->text(), "Error : Flowmeter is locked\n (Shortcut flowmeter) ");
    // Unlocked by the shortcut: the next look finds it.
    Rig.Meter->setVariable("State_current", {2});
    ClickChild(Form.get(), QStringLiteral("btUnlock"));
    EXPECT_EQ(RamWrites(), writes);
    EXPECT_TRUE(unlock->isHidden());
    EXPECT_EQ(Child<QLabel>("lblStatus")->text(), "Calibration started ...");
}

}  // namespace
