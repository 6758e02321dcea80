// The KT400 board window end to end: the built control and a simulated KT400
// (the sample and copies of it under other versions) on COM1, the window
// driven by its objectNames, the command the meter hears checked byte by byte.
#include "configuration_suite/tools/FormCOMIOConfig.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include "configuration_suite/shell/MainFrameTools.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/ToolWindows.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"

namespace {

const char* const kSample = "KT310_10-18";

// The program folder, holding the sample KT400 under the stem's version too.
std::string ProductFolder(const std::string& stem) {
    CopySampleProducts();
    for (const char* extension : {".map", ".prm"}) {
        const QString target = GetProgramFolder() + QString::fromStdString(stem) + QLatin1String(extension);
        if (!QFile::exists(target))
            QFile::copy(GetProgramFolder() + QLatin1String(kSample) + QLatin1String(extension), target);
    }
    return GetProgramFolder().toStdString();
}

QString Info(int number) {
    return QStringLiteral("Message Information|<FONT color=\"clGreen\">") + LoadStr(number) + QStringLiteral("</FONT>");
}
QString Error(const QString& text) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + text + QStringLiteral("</B></FONT>");
}

sim::Bytes Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// A KT400 of one version, connected, with a known board configuration.
class Board {
public:
    explicit Board(const std::string& stem = kSample) : Rig(stem, 2400, ProductFolder(stem)) {
        sim::SimProductMeter& m = *Rig.Meter;
        const std::pair<const char*, uint8_t> bytes[] = {
            {"COCENConf_RelayType1", 1},      {"COCENConf_RelayType1Mode", 1}, {"COCENConf_RelayType2", 5},
            {"COCENConf_RelayType2Mode", 0},  {"COCENConf_AnalogType1", 2},    {"COCENConf_AnalogType1Mode", 1},
            {"COCENConf_AnalogType2", 0},     {"COCENConf_AnalogType2Mode", 0}, {"COCENConf_AnalogType3", 4},
            {"COCENConf_AnalogType3Mode", 0}, {"COCENConf_AnalogType4", 5},    {"COCENConf_AnalogType4Mode", 1},
            {"COCENConf_CommProtocol", 2},    {"ResponseDelayKT310", 25},
            {"COCENConf_WMConf", 0},          {"WM1_PulseValue", 2},           {"WM2_PulseValue", 3},
            {"Mbus_Baudrate_2", 1}};
        for (const auto& [name, value] : bytes) EXPECT_TRUE(m.setVariable(name, {value})) << name;
        const std::pair<const char*, float> floats[] = {
            {"RelayTH1", 1.5f},  {"RelayTH2", -2.25f}, {"MinValue1", 0},    {"MaxValue1", 100},
            {"MinValue2", 0},    {"MaxValue2", 0},     {"MinValue3", 0.5f}, {"MaxValue3", 12.5f},
            {"MinValue4", -10},  {"MaxValue4", 250}};
        for (const auto& [name, value] : floats) EXPECT_TRUE(m.setVariable(name, Float(value))) << name;
        // The serial format's four bits share one byte: 8 bits, 1 stop bit, even parity, enabled.
        EXPECT_TRUE(m.setVariable("Format_CharLength", {0x0D}));
        SetIndexes({0x78, 0x56, 0x34, 0x12}, {0x00, 0x00, 0x00, 0x00});
        EXPECT_TRUE(m.setVariable("KTIdent", {0x12, 0x34, 0x00, 0x00}));
        Connected = Rig.Variables->OrvexClass->CreateDirectConnection(2400, true);
        Rig.Ui.Events.clear();
    }

    void Set(const char* name, uint8_t value) { EXPECT_TRUE(Rig.Meter->setVariable(name, {value})) << name; }
    // The two water-meter indexes, BCD bytes least significant first.
    void SetIndexes(const sim::Bytes& index1, const sim::Bytes& index2) {
        EXPECT_TRUE(Rig.Meter->setVariable("WM_Index1", index1));
        EXPECT_TRUE(Rig.Meter->setVariable("WM_Index2", index2));
    }

    std::unique_ptr<TFormCOMIOConfig> Open() {
        Rig.Ui.Events.clear();
        auto form = std::make_unique<TFormCOMIOConfig>(nullptr, Rig.Variables.get());
        return form;
    }
    template <class T>
    static T* Child(const TFormCOMIOConfig& form, const char* name) {
        T* child = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void Pick(const TFormCOMIOConfig& form, const char* list, int index) {
        QComboBox* box = Child<QComboBox>(form, list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The board command the meter heard at the last "Configure", as hex.
    QString Configure(const TFormCOMIOConfig& form) {
        const size_t before = Rig.Meter->makerCommands().size();
        Rig.Ui.Events.clear();
        Child<QToolButton>(form, "btConfigure")->click();
        const std::vector<sim::Bytes> heard = Rig.Meter->makerCommands();
        if (heard.size() != before + 1) return {};
        return QString::fromStdString(sim::toHex(heard.back()));
    }

    TProductRig Rig;
    bool Connected = false;
};

// The protocol byte of a board command: the code in the low bits.
int ProtocolByte(const QString& command) { return command.mid(12, 2).toInt(nullptr, 16); }

TEST(FormCOMIOConfig, ProtocolListsAndCodes) {
    struct Case {
        const char* stem;
        uint8_t stored;
        int shownIndex;
        bool formatShown;
        int picked;       // item picked before Configure; -1 none
        int sentCode;     // low bits of the protocol byte
        int listCount;
    };
    const Case cases[] = {
        {"KT310_10-17", 5, 5, false, -1, 5, 8},    // short list: index = code
        {"KT310_10-17", 3, 3, true, -1, 3, 8},
        {"KT310_10-18", 9, 6, false, -1, 9, 10},   // long list: MBus[485]
        {"KT310_10-18", 2, 2, true, 4, 4, 10},     // KT320FF
        {"KT310_10-18", 2, 2, true, 9, 12, 10},    // KT320FF[485]
        {"KT310_10-18", 12, 9, true, -1, 12, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + " code " + std::to_string(c.stored));
        Board board(c.stem);
        ASSERT_TRUE(board.Connected);
        board.Set("COCENConf_CommProtocol", c.stored);
        const auto form = board.Open();
        ASSERT_TRUE(form->ConfigRead);
        QComboBox* protocol = Board::Child<QComboBox>(*form, "CommProtocol");
        EXPECT_EQ(protocol->count(), c.listCount);
        EXPECT_EQ(form->LongProtocolList, c.listCount == 10);
        EXPECT_EQ(protocol->currentIndex(), c.shownIndex);
        EXPECT_EQ(!Board::Child<QFrame>(*form, "shFormatCom")->isHidden(), c.formatShown);
        if (c.picked >= 0) Board::Pick(*form, "CommProtocol", c.picked);
        const QString command = board.Configure(*form);
        ASSERT_FALSE(command.isEmpty());
        EXPECT_EQ(ProtocolByte(command) & (c.listCount == 10 ? 0xF : 0x7), c.sentCode);
        EXPECT_EQ(board.Rig.Ui.Events, QStringList{Info(1204)});
    }
}

TEST(FormCOMIOConfig, ResponseDelayByVersion) {
    for (const auto& [stem, enabled, bytes] : {std::tuple{"KT310_10-15", false, 61}, std::tuple{"KT310_10-16", true, 62}}) {
        SCOPED_TRACE(stem);
        Board board(stem);
        const auto form = board.Open();
        QSpinBox* delay = Board::Child<QSpinBox>(*form, "spinResponse");
        EXPECT_EQ(delay->isEnabled(), enabled);
        EXPECT_EQ(delay->value(), enabled ? 25 : 10);
        const QString command = board.Configure(*form);
        EXPECT_EQ(command.size(), 2 * bytes);
        if (enabled) {
            EXPECT_TRUE(command.endsWith(QLatin1String("19")));
        }
    }
}

// The index is shown without the digits below its unit; "Configure" sends
// the index read back byte for byte, and a typed index with those digits as
// zeros.
TEST(FormCOMIOConfig, WaterMeterIndexesByPulseWeight) {
    struct Case {
        uint8_t weight;
        sim::Bytes index;  // BCD, least significant byte first
        const char* shown;
        const char* unit;
        const char* typed;
        const char* typedBcd;
    };
    const Case cases[] = {
        {0, {0x78, 0x56, 0x34, 0x12}, "1234", "10L", "42", "00004200"},      // 1 L
        {1, {0x99, 0x99, 0x99, 0x99}, "9999", "10L", "1", "00000100"},       // 2.5 L
        {2, {0x00, 0x00, 0x00, 0x00}, "0", "10L", "00001234", "00003412"},   // 10 L
        {3, {0x78, 0x56, 0x34, 0x12}, "12", "m3", "99", "00000099"},         // 25 L
        {4, {0x12, 0x00, 0x00, 0x00}, "0", "m3", "5", "00000005"},           // 100 L: nothing above the cut
        {5, {0x00, 0x00, 0x00, 0x01}, "1", "m3", "0", "00000000"},           // 250 L
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.weight));
        Board board;
        board.Set("COCENConf_WMConf", 3);
        board.Set("WM1_PulseValue", c.weight);
        board.Set("WM2_PulseValue", c.weight);
        board.SetIndexes(c.index, c.index);
        const auto form = board.Open();
        QLineEdit* edit = Board::Child<QLineEdit>(*form, "WM1Index");
        EXPECT_EQ(edit->text(), QLatin1String(c.shown));
        EXPECT_EQ(Board::Child<QLabel>(*form, "WM1Unit")->text(), QLatin1String(c.unit));
        // After the ten values and the two weights: both indexes as read.
        const QString read = QString::fromStdString(sim::toHex(c.index));
        QString command = board.Configure(*form);
        EXPECT_EQ(command.mid(2 * 52, 16), read + read);
        // A relay changed, or the index typed as it is shown: still as read.
        Board::Pick(*form, "Relay2Type", 4);
        edit->setText(QStringLiteral("7"));
        edit->setText(QLatin1String(c.shown));
        EXPECT_EQ(board.Configure(*form).mid(2 * 52, 16), read + read);
        edit->setText(QLatin1String(c.typed));
        command = board.Configure(*form);
        EXPECT_EQ(command.mid(2 * 52, 16), QLatin1String(c.typedBcd) + read);
        EXPECT_EQ(board.Rig.Ui.Events, QStringList{Info(1204)});
    }
}

// The meter's indexes have eight digits; a shorter text would leave nothing
// to show and the control refuses an empty index.
TEST(FormCOMIOConfig, AnIndexShorterThanItsCutShowsZero) {
    Board board;
    const auto form = board.Open();
    QLineEdit* edit = Board::Child<QLineEdit>(*form, "WM1Index");
    QLabel* unit = Board::Child<QLabel>(*form, "WM1Unit");
    form->SetWMIndex(QStringLiteral("1234567890"), 3, edit, unit);
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    EXPECT_EQ(unit->text(), QStringLiteral("m3"));
    form->SetWMIndex(QStringLiteral("1234567890"), 2, edit, unit);
    EXPECT_EQ(edit->text(), QStringLiteral("123456"));
    EXPECT_EQ(unit->text(), QStringLiteral("10L"));
    form->SetWMIndex(QStringLiteral("12"), 5, edit, unit);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    form->SetWMIndex(QStringLiteral("1234"), 0, edit, unit);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    Board::Pick(*form, "WMConfig", 3);
    const QString command = board.Configure(*form);
    EXPECT_EQ(command.mid(2 * 52, 8), QStringLiteral("34120000"));
    EXPECT_EQ(board.Rig.Ui.Events, QStringList{Info(1204)});
}

// "Configure" refused by the window or by the meter: told, and the window
// keeps what was entered.
TEST(FormCOMIOConfig, ConfigureFailuresAreTold) {
    struct Case {
        const char* name;
        uint8_t weight;
        const char* typed;         // into WM2Index
        bool meterRefuses;         // the board command goes unanswered
        QString message;
        bool heard;
    };
    const Case cases[] = {
        {"m3: three digits make nine", 3, "123", false, Error(LoadStr(15252).arg(2)), false},
        {"10L: five digits make nine", 0, "12345", false, Error(LoadStr(15252).arg(2)), false},
        {"the meter does not acknowledge", 3, "12", true, Error(LoadStr(1205)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        board.Set("COCENConf_WMConf", 3);
        board.Set("WM2_PulseValue", c.weight);
        const auto form = board.Open();
        QLineEdit* edit = Board::Child<QLineEdit>(*form, "WM2Index");
        edit->setText(QLatin1String(c.typed));
        if (c.meterRefuses) {
            sim::ProductMeterFaults faults;
            faults.unansweredCommand = 0x0C;
            board.Rig.Meter->setFaults(faults);
        }
        const size_t before = board.Rig.Meter->makerCommands().size();
        board.Rig.Ui.Events.clear();
        Board::Child<QToolButton>(*form, "btConfigure")->click();
        EXPECT_EQ(board.Rig.Ui.Events, QStringList{c.message});
        EXPECT_EQ(board.Rig.Meter->makerCommands().size() > before, c.heard);
        EXPECT_EQ(edit->text(), QLatin1String(c.typed));
    }
}

TEST(FormCOMIOConfig, IdentShownAndSentAsTheSameFourCharacters) {
    Board board;
    board.Rig.Meter->setVariable("KTIdent", {0xAB, 0x12, 0x00, 0x00});
    const auto form = board.Open();
    EXPECT_EQ(Board::Child<QLineEdit>(*form, "KTIdent")->text(), QStringLiteral("AB12"));
    EXPECT_EQ(board.Configure(*form).mid(14, 4), QStringLiteral("AB12"));
}

TEST(FormCOMIOConfig, ControlStates) {
    Board board;
    const auto form = board.Open();
    const auto enabled = [&](const char* name) { return Board::Child<QWidget>(*form, name)->isEnabled(); };
    // Relay 2 is "Power" on "No WM / Relays ON"; WM inputs off.
    EXPECT_TRUE(enabled("Relay1Type") && enabled("Relay1Mode") && enabled("Relay2Value"));
    EXPECT_FALSE(enabled("WM1PulseWeight") || enabled("WM1Index") || enabled("WM2PulseWeight"));
    EXPECT_EQ(Board::Child<QLabel>(*form, "unitRelay2")->text(), QStringLiteral("kW"));
    EXPECT_EQ(Board::Child<QLabel>(*form, "minAnalog1")->text(), QStringLiteral("°C"));
    EXPECT_FALSE(enabled("Analog2Mode") || enabled("Analog2Min"));

    Board::Pick(*form, "WMConfig", 1);  // WM1
    for (const char* off : {"Relay1Type", "Relay2Type", "Relay1Mode", "Relay2Mode", "Relay1Value", "Relay2Value",
                            "WM2PulseWeight", "WM2Index"})
        EXPECT_FALSE(enabled(off)) << off;
    EXPECT_TRUE(enabled("WM1PulseWeight") && enabled("WM1Index"));

    Board::Pick(*form, "WMConfig", 0);
    Board::Pick(*form, "Relay1Type", 7);  // Power supply
    EXPECT_TRUE(enabled("Relay1Mode") && enabled("Relay1Value"));
    EXPECT_EQ(Board::Child<QLabel>(*form, "unitRelay1")->text(), QStringLiteral("-"));
    Board::Pick(*form, "Relay1Type", 0);
    EXPECT_FALSE(enabled("Relay1Mode") || enabled("Relay1Value"));

    Board::Pick(*form, "WM2PulseWeight", 4);
    EXPECT_EQ(Board::Child<QLabel>(*form, "WM2Unit")->text(), QStringLiteral("m3"));
}

// Every value of the form in the one command, in the control's order.
TEST(FormCOMIOConfig, TheWholeConfigurationAsTheMeterHearsIt) {
    Board board;
    const auto form = board.Open();
    Board::Child<QLineEdit>(*form, "Relay1Value")->setText(QStringLiteral("3.5"));
    Board::Pick(*form, "Baudrate", 4);
    const QString command = board.Configure(*form);
    const QString expected = QStringLiteral(
        "510F0C"
        "59"            // relay 1: type 1 mode 1; relay 2: type 5 mode 0
        "0A"            // analog 1: type 2 mode 1; analog 2: none
        "D4"            // analog 3: type 4 mode 0; analog 4: type 5 mode 1
        "02"            // KT310, no water meter (long list: four bits)
        "1234"          // ident
        "0D"            // 8 bits, 1 stop bit, even parity, enabled
        "00006040"      // 3.5
        "000010C0"      // -2.25
        "00000000" "0000C842" "00000000" "00000000" "0000003F" "00004841" "000020C1" "00007A43"
        "02" "03"       // pulse weights
        "78563412"      // WM1: 12345678 as read (10 L shows 1234)
        "00000000"      // WM2: 0 at 25 L
        "04"            // 19200
        "19");          // 25 ms
    EXPECT_EQ(command, expected);
}

TEST(FormCOMIOConfig, StoredValuesOutsideTheirListsGoBackUnchanged) {
    Board board;
    board.Set("COCENConf_AnalogType2", 6);
    board.Set("COCENConf_AnalogType2Mode", 1);
    const auto form = board.Open();
    EXPECT_EQ(Board::Child<QComboBox>(*form, "Analog2Type")->currentIndex(), -1);
    EXPECT_EQ(Board::Child<QLabel>(*form, "minAnalog2")->text(), QStringLiteral("-"));
    const QString command = board.Configure(*form);
    // Analog 2 in the high nibble of the second byte: type 6, mode 1.
    EXPECT_EQ(command.mid(8, 2), QStringLiteral("EA"));
}

TEST(FormCOMIOConfig, ReadFailuresKeepTheWindowClosed) {
    {
        Board board;
        sim::ProductMeterFaults faults;
        faults.silent = true;
        board.Rig.Meter->setFaults(faults);
        const auto form = board.Open();
        EXPECT_FALSE(form->ConfigRead);
        EXPECT_EQ(board.Rig.Ui.Events,
                  (QStringList{QStringLiteral("HideWait"), Error(LoadStr(1075) + "\n" + LoadStr(1077))}));
    }
    {
        Board board;
        sim::ProductMeterFaults faults;
        faults.silentRamReadAt = uint16_t(*board.Rig.Meter->ramVariable("WM_Index1"));
        board.Rig.Meter->setFaults(faults);
        const auto form = board.Open();
        EXPECT_FALSE(form->ConfigRead);
        EXPECT_EQ(board.Rig.Ui.Events, (QStringList{QStringLiteral("HideWait"), Error(LoadStr(1075))}));
    }
}

TEST(FormCOMIOConfig, TheToolsFrameOpensItForAKT400) {
    Board board;
    TMainFrameTools frame(nullptr, board.Rig.Variables.get());
    bool shown = false;
    WhenModal([&](QWidget* modal) {
        shown = modal->objectName() == QLatin1String("TFormCOMIOConfig");
        EXPECT_EQ(modal->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentWidget()->objectName(),
                  QStringLiteral("TabSheet3"));
        ClickChild(modal, QStringLiteral("btCancel"));
    });
    frame.findChild<QToolButton*>(QStringLiteral("btCOMIOConfig"))->click();
    EXPECT_TRUE(shown);
}

}  // namespace
