// The KT21 configuration frame against the built control and the simulated
// KT21 sample: reading, changing through the menus, writing, reading again,
// the database rows, templates and sticker variables.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <functional>

#include "configuration_suite/configuration/FrameRBU_KT21.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/database/MySQLQuery.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "tests/suite/common/RecordingLabelApplication.h"
#include "tests/suite/configuration/FrameProduct.h"

namespace {

// Background of an edit holding a normally read value, compared with TSettingEdit::Background.
const QColor kNormal(0xC1, 0xEB, 0xFF);
// Background of an edit whose value came from a template.
const QColor kTemplate(0x00, 0x80, 0x80);

QString Text(const QWidget& frame, const char* edit) {
    return frame.findChild<QLineEdit*>(QString::fromLatin1(edit))->text();
}
QColor Colour(const QWidget& frame, const char* edit) {
    return frame.findChild<TSettingEdit*>(QString::fromLatin1(edit))->Background();
}
// Triggers the named menu action as if the user had chosen it, which runs the frame's handler for
// that choice; the action must exist.
void Click(const QWidget& frame, const char* item) { frame.findChild<QAction*>(QString::fromLatin1(item))->trigger(); }

// The KT21 sample at 2400 bd, Default period, 2.5 L pulses and a display
// configuration of that class (kWh, 0 and 2 decimals, divider 1).
class KT21Product : public FrameProduct {
public:
    // These bytes read back as 2400 bds, Default and 2.5 L. The pulse value {25, 0} is stored
    // least significant byte first, so it is 25, counted in tenths of a litre.
    KT21Product() : FrameProduct("STANDARD_11-25") {
        sim::SimProductMeter& m = *rig.Meter;
        m.setVariable("Mbus_Baudrate", {1});
        m.setVariable("Temp_PeriodT", {40});
        m.setVariable("Volume_PulseValue", {25, 0});
        m.setVariable("Energy_DisplayDecimNb", {0});
        m.setVariable("Volume_DisplayDecimNb", {2});
    }
    // Reads the product into a new frame. A failed read is reported with the recorded UI events,
    // but the frame is still returned so the test can go on checking it.
    std::unique_ptr<TFrameRBU_KT21> Read() {
        auto frame = std::make_unique<TFrameRBU_KT21>(nullptr);
        frame->SetApplicationVariables(rig.Variables.get());
        EXPECT_TRUE(frame->GetConfigFromActiveX()) << rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
        return frame;
    }
    // The meter's EEPROM variable, least significant byte first.
    unsigned Variable(const char* name, size_t size) const {
        // Looks up the variable's EEPROM address on the simulated meter and copies size bytes from
        // there.
        const sim::Bytes bytes = rig.Meter->eeprom(*rig.Meter->eepromVariable(name), size);
        unsigned value = 0;
        // Walks from the last byte down, so the first byte ends up least significant: {0xE8, 0x03}
        // gives 0x03E8, which is 1000.
        for (size_t i = size; i-- > 0;) value = (value << 8) | bytes[i];
        return value;
    }
    unsigned Baudrate() const { return Variable("Mbus_Baudrate", 1); }
    unsigned PeriodT() const { return Variable("Temp_PeriodT", 1); }
    unsigned PulseValue() const { return Variable("Volume_PulseValue", 2); }
};

// ---- The whole road: read, change, write, read again, rows stored

TEST(FrameRBU_KT21Product, ChangedSettingsAreWrittenShownAgainAndStored) {
    KT21Product product;
    ASSERT_TRUE(product.Connect());
    TOVISDatabase& database = *product.rig.Variables->Database;
    // The rows are stored in MySQL, so the test needs a live connection.
    ASSERT_TRUE(database.ConnectMySQL());
    // The configuration entry the rows belong to.
    ASSERT_TRUE(database.KnownProductsEntry("12345678", 0x11, 0x25, "12345678", 0, PRODUCTTYPE_STANDARD, 0, 2,
                                            CurrentDateTime()));
    // Inserts the configuration entry for that manufacturer number. Its ConfigID is then given to
    // both the read row and the written row.
    database.IUConfigs->ManufacturerNumber = "12345678";
    ASSERT_TRUE(database.IUConfigs->Insert(database.MySQL));
    database.IUConfigsRead->Config = uint32_t(database.IUConfigs->ConfigID);
    database.IUConfigsWrite->Config = uint32_t(database.IUConfigs->ConfigID);
    auto frame = product.Read();
    EXPECT_EQ(Text(*frame, "editBaudrate"), QStringLiteral("2400 bds"));
    EXPECT_EQ(Text(*frame, "editFrequencies"), QStringLiteral("Default"));
    EXPECT_EQ(Text(*frame, "editInputPulseWeight"), QStringLiteral("2.5 L"));
    EXPECT_EQ(Text(*frame, "editDisplayConfig"), QStringLiteral("kWh - 0d|m3 - 2d"));
    EXPECT_EQ(frame->PeriodT, 40);
    EXPECT_EQ(frame->GetQp(), 0);
    EXPECT_FALSE(frame->HasAlarms());
    // Fills the IUConfigsRead row from the values just read. The insert below stores it before
    // anything is changed.
    ASSERT_TRUE(frame->SetReadConfigIntoDatabase());
    ASSERT_TRUE(database.IUConfigsRead->Insert(database.MySQL)) << mysql_error(database.MySQL);

    // Each click is a user choice from the frame's menus: first 9600 bds, then the Traditional
    // preset.
    Click(*frame, "N9600bds1");
    Click(*frame, "Traditional30410101");
    Click(*frame, "MenuItem5");  // 100 L: a display configuration of that class must be chosen
    EXPECT_TRUE(frame->HasAlarms());
    auto* displayMenu = frame->findChild<QMenu*>(QStringLiteral("popDisplayConfigs"));
    EXPECT_TRUE(displayMenu->isVisible());
    ASSERT_EQ(displayMenu->actions().size(), 3);  // the class's three; the read one matched
    displayMenu->actions().at(1)->trigger();      // MWh - 2 digits / m3 - 0 digits, divider 100
    displayMenu->hide();
    // Choosing a display configuration of the new pulse weight's class clears the alarm.
    EXPECT_FALSE(frame->HasAlarms());
    // The written row is filled before SetConfigIntoActiveX, from the values the frame now shows.
    ASSERT_TRUE(frame->SetWrittenConfigIntoDatabase());
    ASSERT_TRUE(database.IUConfigsWrite->Insert(database.MySQL));
    ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
    // Writing turns the Traditional preset into its period, 20.
    EXPECT_EQ(frame->PeriodT, 20);
    // Only after the areas are written does the meter's EEPROM hold the new values checked next.
    ASSERT_TRUE(product.WriteAreas());

    // 9600 bds is stored as code 0, and 100 L as 1000, in the same tenths of a litre as the 25
    // read before.
    EXPECT_EQ(product.Baudrate(), 0u);
    EXPECT_EQ(product.PeriodT(), 20u);
    EXPECT_EQ(product.PulseValue(), 1000u);
    // A second read from the product must show the choices made above, which proves they were
    // written and not just displayed.
    frame = product.Read();
    EXPECT_EQ(Text(*frame, "editBaudrate"), QStringLiteral("9600 bds"));
    EXPECT_EQ(Text(*frame, "editFrequencies"), QStringLiteral("Traditional"));
    EXPECT_EQ(Text(*frame, "editInputPulseWeight"), QStringLiteral("100 L"));
    EXPECT_EQ(Text(*frame, "editDisplayConfig"), QStringLiteral("MWh - 2d|m3 - 0d"));

    // Reads the stored rows back by ID, to check what actually reached the database and not only
    // the table objects.
    TMySQLQuery query(database.MySQL);
    ASSERT_TRUE(query.Open("SELECT * FROM IUConfigsRead WHERE CONFIGREAD_ID=" +
                           std::to_string(database.IUConfigsRead->ID)));
    // The read row keeps the values found on the product: rate code 1, period 40, and 25 for 2.5
    // L.
    EXPECT_EQ(query.FieldAsInteger("CONFIGREAD_Baudrate1"), 1);
    EXPECT_EQ(query.FieldAsInteger("CONFIGREAD_Baudrate2"), 0);
    EXPECT_EQ(query.FieldAsInteger("CONFIGREAD_FreqT"), 40);
    EXPECT_EQ(query.FieldAsInteger("CONFIGREAD_InputPulseWeight"), 25);
    ASSERT_TRUE(query.Open("SELECT * FROM IUConfigsWrite WHERE CONFIGWRITE_ID=" +
                           std::to_string(database.IUConfigsWrite->ID)));
    EXPECT_EQ(query.FieldAsInteger("CONFIGWRITE_Baudrate1"), 0);
    EXPECT_EQ(query.FieldAsInteger("CONFIGWRITE_Baudrate2"), 0);
    EXPECT_EQ(query.FieldAsInteger("CONFIGWRITE_FreqT"), 20);  // the preset being written
    EXPECT_EQ(query.FieldAsInteger("CONFIGWRITE_InputPulseWeight"), 1000);
    // The divider of 100 comes from the display configuration chosen at index 1.
    EXPECT_EQ(query.FieldAsInteger("CONFIGWRITE_FDiv"), 100);  // the common part's
    frame.reset();
    database.DisconnectMySQL();
}

// ---- Edge cases: what the product holds, what the user picks, what is
// shown, written to the product and stored in the written row

struct EdgeCase {
    // Name shown by gtest for the case and used as the test name's suffix.
    const char* name;
    // Meter settings applied before connecting, so the first read already sees them. Null leaves
    // the sample as the fixture set it.
    std::function<void(sim::SimProductMeter&)> before;
    // User choices made on the read frame; null means none.
    std::function<void(TFrameRBU_KT21&)> change;
    // Texts the three edits must show after the change.
    const char* shownBaudrate;
    const char* shownPreset;
    const char* shownPulseWeight;
    // Values expected both in the written database row and in the meter's EEPROM after writing.
    unsigned writtenBaudrate;
    unsigned writtenPeriodT;
    unsigned writtenPulseValue;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class KT21EdgeCase : public testing::TestWithParam<EdgeCase> {};

TEST_P(KT21EdgeCase, ShownWrittenAndStored) {
    const EdgeCase& c = GetParam();
    KT21Product product;
    if (c.before) c.before(*product.rig.Meter);
    ASSERT_TRUE(product.Connect());
    {
        const auto frame = product.Read();
        if (c.change) c.change(*frame);
        EXPECT_EQ(Text(*frame, "editBaudrate"), QString::fromUtf8(c.shownBaudrate));
        EXPECT_EQ(Text(*frame, "editFrequencies"), QString::fromUtf8(c.shownPreset));
        EXPECT_EQ(Text(*frame, "editInputPulseWeight"), QString::fromUtf8(c.shownPulseWeight));
        // Only the written-row object is filled and compared here; nothing is inserted into MySQL.
        ASSERT_TRUE(frame->SetWrittenConfigIntoDatabase());
        const TIUConfigsWriteTable& row = *product.rig.Variables->Database->IUConfigsWrite;
        EXPECT_EQ(row.Baudrate1, int(c.writtenBaudrate));
        EXPECT_EQ(row.FreqT, int(c.writtenPeriodT));
        EXPECT_EQ(row.InputPulseWeight, int(c.writtenPulseValue));
        ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
    }
    ASSERT_TRUE(product.WriteAreas());
    EXPECT_EQ(product.Baudrate(), c.writtenBaudrate);
    EXPECT_EQ(product.PeriodT(), c.writtenPeriodT);
    EXPECT_EQ(product.PulseValue(), c.writtenPulseValue);
}

// Worked cases. Period 30 is no preset, so it shows Custom but is written back as 30. Choosing
// Custom keeps the read 40. {0xC4, 0x09} is 0x09C4, which is 2500, shown as 250 L. An unlisted 40
// shows 4 L and is kept. Rate code 4 shows 19200 bds and survives unless another rate is picked;
// 300 bds is code 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, KT21EdgeCase,
    testing::Values(
        EdgeCase{"UnchangedIsWrittenBack", nullptr, nullptr, "2400 bds", "Default", "2.5 L", 1, 40, 25},
        EdgeCase{"Period30IsCustomAndKept", [](sim::SimProductMeter& m) { m.setVariable("Temp_PeriodT", {30}); },
                 nullptr, "2400 bds", "Custom", "2.5 L", 1, 30, 25},
        EdgeCase{"DefaultChosenOnCustomWrites40", [](sim::SimProductMeter& m) { m.setVariable("Temp_PeriodT", {30}); },
                 [](TFrameRBU_KT21& f) { Click(f, "Default20610101"); }, "2400 bds", "Default", "2.5 L", 1, 40, 25},
        EdgeCase{"CustomChosenKeepsTheReadPeriod", nullptr, [](TFrameRBU_KT21& f) { Click(f, "Custom1"); },
                 "2400 bds", "Custom", "2.5 L", 1, 40, 25},
        EdgeCase{"FastPowerChangeWrites10", nullptr, [](TFrameRBU_KT21& f) { Click(f, "Fastpowerchange4210101"); },
                 "2400 bds", "Fast power change", "2.5 L", 1, 10, 25},
        EdgeCase{"PulseValue2500Shows250L",
                 [](sim::SimProductMeter& m) { m.setVariable("Volume_PulseValue", {0xC4, 0x09}); }, nullptr, "2400 bds",
                 "Default", "250 L", 1, 40, 2500},
        EdgeCase{"UnlistedPulseValue40IsKept", [](sim::SimProductMeter& m) { m.setVariable("Volume_PulseValue", {40, 0}); },
                 nullptr, "2400 bds", "Default", "4 L", 1, 40, 40},
        EdgeCase{"Choosing1000LWrites10000", nullptr, [](TFrameRBU_KT21& f) { Click(f, "N1000L1"); }, "2400 bds",
                 "Default", "1000 L", 1, 40, 10000},
        EdgeCase{"BaudrateCode4IsKept", [](sim::SimProductMeter& m) { m.setVariable("Mbus_Baudrate", {4}); }, nullptr,
                 "19200 bds", "Default", "2.5 L", 4, 40, 25},
        EdgeCase{"BaudratePickedOverCode4", [](sim::SimProductMeter& m) { m.setVariable("Mbus_Baudrate", {4}); },
                 [](TFrameRBU_KT21& f) { Click(f, "N300bds1"); }, "300 bds", "Default", "2.5 L", 3, 40, 25},
        EdgeCase{"NineThousandSixHundredShown", [](sim::SimProductMeter& m) { m.setVariable("Mbus_Baudrate", {0}); },
                 nullptr, "9600 bds", "Default", "2.5 L", 0, 40, 25}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---- Choosing a pulse weight asks for a display configuration

TEST(FrameRBU_KT21Product, AChosenPulseWeightRaisesTheDisplayAlarmUntilAConfigurationIsChosen) {
    KT21Product product;
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read();
    frame->SetColors(true);
    Click(*frame, "MenuItem2");  // the shown value: nothing happens
    EXPECT_FALSE(frame->HasAlarms());
    // A different pulse weight raises the display alarm and opens the display configuration menu
    // by itself.
    Click(*frame, "N1000L1");
    EXPECT_TRUE(frame->HasAlarms());
    auto* displayMenu = frame->findChild<QMenu*>(QStringLiteral("popDisplayConfigs"));
    EXPECT_TRUE(displayMenu->isVisible());
    displayMenu->hide();
    // The menu holds the catalogue of the new pulse weight.
    ASSERT_EQ(displayMenu->actions().size(), 3);
    // The third configuration of the 1000 L class: MWh with no decimals and a divider of 10000.
    displayMenu->actions().at(2)->trigger();
    EXPECT_FALSE(frame->HasAlarms());
    EXPECT_EQ(Text(*frame, "editDisplayConfig"), QStringLiteral("MWh - 0d|m3 - 0d"));
    EXPECT_EQ(frame->FDiv, 10000);
}

// ---- Colours, templates, stickers

TEST(FrameRBU_KT21Product, TemplateColoursTheModelEditsAndAChangeClearsIt) {
    KT21Product product;
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read();
    EXPECT_EQ(Colour(*frame, "editFrequencies"), kNormal);
    TUserConfigsTable& row = *product.rig.Variables->Database->UserConfigs;
    // Saves the read values as a template row. On this frame the Default preset is stored as
    // FreqType 1, and 2.5 L as 25.
    ASSERT_TRUE(frame->SetTemplateConfigIntoDatabase());
    EXPECT_EQ(row.Baudrate1, 1);
    EXPECT_EQ(row.Baudrate2, 0);
    EXPECT_EQ(row.FreqType, 1);
    EXPECT_EQ(row.InputPulseWeight, 25);

    // A Custom template leaves the shown preset but colours it as the template's.
    row.Baudrate1 = 2;
    row.FreqType = 0;
    row.InputPulseWeight = 100;
    // Loads the edited row into the frame as a template: Baudrate1 2 appears as 1200 bds, and
    // InputPulseWeight 100 as 10 L.
    ASSERT_TRUE(frame->GetConfigFromTemplate());
    EXPECT_EQ(Text(*frame, "editBaudrate"), QStringLiteral("1200 bds"));
    EXPECT_EQ(Text(*frame, "editFrequencies"), QStringLiteral("Custom"));
    EXPECT_EQ(Text(*frame, "editInputPulseWeight"), QStringLiteral("10 L"));
    EXPECT_FALSE(frame->HasAlarms());
    // Every model edit taken from the template gets the template background, the application edit
    // included.
    for (const char* edit : {"editBaudrate", "editFrequencies", "editInputPulseWeight", "editApplication"})
        EXPECT_EQ(Colour(*frame, edit), kTemplate) << edit;
    EXPECT_TRUE(frame->IsTemplateColored());

    Click(*frame, "N1200bds1");  // the shown rate: the colours stay
    EXPECT_TRUE(frame->IsTemplateColored());
    // A different preset is a real change, so it clears the template colouring on every edit, the
    // baud rate edit included.
    Click(*frame, "Default20610101");
    EXPECT_FALSE(frame->IsTemplateColored());
    EXPECT_EQ(Colour(*frame, "editBaudrate"), kNormal);
}

TEST(FrameRBU_KT21Product, StickerVariablesReceiveTheEditTexts) {
    KT21Product product;
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read();
    RecordingLabelApplication labels;
    // A label document declaring three variables, one of them spelled in lower case.
    auto& document = labels.Declare(QStringLiteral("kt21.lbl"), {QStringLiteral("OVIS_INPUT_PULSE_WEIGHT"),
                                                                 QStringLiteral("ovis_baudrate"),
                                                                 QStringLiteral("OVIS_BAUDRATE")});
    // Fills each declared variable whose name the frame knows with the text of the matching edit.
    EXPECT_TRUE(frame->ReplaceCodeSoftVariables(&document));
    EXPECT_EQ(document.Value(QStringLiteral("OVIS_BAUDRATE")), QStringLiteral("2400 bds"));
    EXPECT_EQ(document.Value(QStringLiteral("OVIS_INPUT_PULSE_WEIGHT")), QStringLiteral("2.5 L"));
    // Index 1 is ovis_baudrate. The lower-case name is not matched, so it stays unset.
    EXPECT_FALSE(document.variables[1]->set);
}

// ---- Failures

TEST(FrameRBU_KT21Product, AFailedReadEndsWithFalseAndShowsNothing) {
    KT21Product product;
    ASSERT_TRUE(product.Connect());
    sim::ProductMeterFaults silent;
    // A silent meter gives no answer, so the read must fail.
    silent.silent = true;
    product.rig.Meter->setFaults(silent);
    // A fresh frame that has never shown a value, so empty edits prove the failed read filled none
    // of them.
    TFrameRBU_KT21 frame(nullptr);
    frame.SetApplicationVariables(product.rig.Variables.get());
    EXPECT_FALSE(frame.GetConfigFromActiveX());
    EXPECT_TRUE(Text(frame, "editBaudrate").isEmpty());
    EXPECT_TRUE(Text(frame, "editFrequencies").isEmpty());
    EXPECT_TRUE(Text(frame, "editInputPulseWeight").isEmpty());
}

TEST(FrameRBU_KT21Product, UndoLooksUpTheCatalogueOfTheProductsPulseValue) {
    KT21Product product;
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read();
    // Picks 1000 L, then closes the display menu that this choice opens. The pulse weight is left
    // changed but without a display configuration.
    Click(*frame, "N1000L1");
    frame->findChild<QMenu*>(QStringLiteral("popDisplayConfigs"))->hide();
    // Reading again takes the product's 2.5 L back. It picks the display configuration from that
    // pulse weight's catalogue, not from the catalogue of 1000 L.
    ASSERT_TRUE(frame->GetConfigFromActiveX());
    EXPECT_EQ(Text(*frame, "editInputPulseWeight"), QStringLiteral("2.5 L"));
    EXPECT_EQ(frame->DisplayConfigIndex, 0);
    EXPECT_EQ(Text(*frame, "editDisplayConfig"), QStringLiteral("kWh - 0d|m3 - 2d"));
}

}  // namespace
