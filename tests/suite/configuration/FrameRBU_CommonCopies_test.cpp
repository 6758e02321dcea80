// The common frame's copies into the read, written and template rows and the
// application of a saved template, on the simulated meter through the built
// control, with the suite's database started in this process.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <map>
#include <optional>

#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "platform/Clock.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/configuration/FrameProduct.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

// Background that each edit in kColouredEdits must report through TSettingEdit::Background once a
// template has been applied.
const QColor kTemplateColour(0x00, 0x80, 0x80);
// Nine edits whose text is saved before the frame is changed and must come back, each in
// kTemplateColour, when the template is applied.
const char* const kColouredEdits[] = {"editApplication", "editPosition", "editWM1",    "editWM2",      "editPeak",
                                      "editKT20",        "editDisplayConfig", "editBonus", "editCoolingTh"};

// Message for GTEST_SKIP when Start returns false, because this process's database server was
// already taken.
const char* const kServerTaken = "the server of this process is taken; run each test alone (ctest)";

// The sample product with the suite's database of this process.
class FrameCopiesTest : public testing::Test {
protected:
    // Connects to the product; false when an earlier test of this process
    // took the server.
    bool Start(const std::string& stem) {
        // Builds a fresh product for each test, and its constructor loads the sample settings into
        // the meter. A test that needs other meter variables must set them after Start and before
        // Read.
        product = std::make_unique<FrameProduct>(stem);
        TOVISDatabase* started = product->rig.Variables->Database.get();
        // Returning before database is assigned means TearDown never disconnects a connection that
        // was not opened.
        if (!started->ConnectMySQL()) return false;
        database = started;
        // A failed connection is only recorded. The test goes on, so its later reads fail with the
        // rig's UI events in the message.
        EXPECT_TRUE(product->Connect());
        return true;
    }
    // Disconnects only when Start reached the assignment of database.
    void TearDown() override {
        if (database != nullptr) database->DisconnectMySQL();
    }

    // A configuration entry of a known product, the key of the read and written rows.
    uint32_t AddEntry() {
        // The manufacturer number matches the customer number the sample meter holds (bytes 0x78
        // 0x56 0x34 0x12, least significant first), which the copies store as SecondaryAddress.
        EXPECT_TRUE(database->KnownProductsEntry("12345678", 1, 2, "00000005", 1, 1, 0, 0, 0));
        TIUConfigsTable& entry = *database->IUConfigs;
        entry.ManufacturerNumber = "12345678";
        EXPECT_TRUE(entry.Insert(database->MySQL));
        // The ConfigID filled in by Insert is the key that each read or written row points to
        // through its Config field.
        return static_cast<uint32_t>(entry.ConfigID);
    }

    // The columns of the row of the table with the key, by name without the prefix.
    std::map<std::string, std::string> Stored(const std::string& table, const std::string& prefix, int id) {
        // Column i is paired with field i of the selected row, so this relies on Columns listing
        // the table in the same order as SELECT *.
        const TRows rows = Rows(database->MySQL, "SELECT * FROM " + table + " WHERE " + prefix + "ID=" + std::to_string(id));
        const TRows columns = Columns(database->MySQL, table);
        std::map<std::string, std::string> field;
        // Returns an empty map unless exactly one row has the key. Callers assert that the map is
        // not empty.
        if (rows.size() != 1) return field;
        // The prefix is cut from each column name, so a column named by the prefix followed by
        // Application is found under "Application".
        for (size_t i = 0; i < columns.size(); ++i) field[columns[i][0].substr(prefix.size())] = rows[0][i];
        return field;
    }

    // The template row saved from the frame, with another display
    // configuration when one is given, then loaded again by its key.
    void SaveTemplate(TTestModelFrame& frame, const std::optional<TDisplayConfiguration>& display = {}) {
        TUserConfigsTable& row = *database->UserConfigs;
        // The frame fills the UserConfigs row in memory. The optional display values below then
        // overwrite only the four display fields, to build templates that the frame's own menu
        // could not produce.
        ASSERT_TRUE(frame.SetTemplateConfigIntoDatabase());
        row.Name = "Night shift";
        if (display) {
            row.EnergyUnit = display->EnergyUnit;
            row.EnergyDecimals = display->EnergyDecimals;
            row.VolumeDecimals = display->VolumeDecimals;
            row.FDiv = display->FDiv;
        }
        // An ASSERT failure here returns from SaveTemplate only. The calling test goes on but is
        // already marked failed.
        ASSERT_TRUE(row.Insert(database->MySQL));
        const int id = row.ID;
        // Clearing the row and reloading it by ID makes the later GetConfigFromTemplate use what
        // the database stored, not what is left in memory.
        row = TUserConfigsTable();
        row.ID = id;
        ASSERT_TRUE(row.FindPrimary(database->MySQL));
    }

    std::unique_ptr<FrameProduct> product;
    // Not owned: it points into the rig's database and is set only after ConnectMySQL succeeds.
    TOVISDatabase* database = nullptr;
};

std::string Number(int value) { return std::to_string(value); }

TEST_F(FrameCopiesTest, ReadAndWrittenCopiesAreStoredAsTheFrameShowsThem) {
    if (!Start("COMPACT_19-45")) GTEST_SKIP() << kServerTaken;
    sim::SimProductMeter& m = *product->rig.Meter;
    // The combined application, peak time 15 and KT20 set to 1 differ from the constructor's
    // defaults, so the stored values prove they come from the read.
    m.setVariable("Energy_Combined", kCombined);
    m.setVariable("Display_ConfigL2", {0x00, 0x80});
    m.setVariable("Peak_IntegTime", {15, 0});
    m.setVariable("Mbus_KT20", {1});
    const auto frame = product->Read(1500);
    // The threshold of 25 is expected to be stored as CoolingTh "1".
    frame->Click("menuCoolingTh25");
    frame->DisplayMenu()->actions().at(2)->trigger();  // MWh - 3 / m3 - 2, divider 10
    const uint32_t config = AddEntry();

    // Each copy names its row object, its table, the frame method that fills the row and the
    // DTConfig it must store. The read copy stores 32768 and the written copy stores 1.
    const struct {
        TIUConfigsEntryTable* row;
        const char* table;
        bool (TFrameRBU_Common::*copy)();
        int dtConfig;
    } copies[] = {
        {database->IUConfigsRead, "IUConfigsRead", &TFrameRBU_Common::SetReadConfigIntoDatabase, 32768},
        {database->IUConfigsWrite, "IUConfigsWrite", &TFrameRBU_Common::SetWrittenConfigIntoDatabase, 1},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(c.table);
        // Copies run in array order, so the "Yes" is clicked only after the read copy has been
        // stored.
        if (c.dtConfig == 1) frame->Click("DTConfig_Yes");  // the user's "Yes" after the read
        ASSERT_TRUE(((*frame).*c.copy)());
        // Config is set after the copy, so the row is linked to the entry from AddEntry whatever
        // the copy put there.
        c.row->Config = config;
        ASSERT_TRUE(c.row->Insert(database->MySQL));
        const std::map<std::string, std::string> field = Stored(c.table, c.row->Prefix, c.row->ID);
        ASSERT_FALSE(field.empty());
        // PrimaryAddress 5 and the pulse weights 2 and 4 come from the constructor's variables.
        // EnergyUnit 1, decimals 3 and 2, and FDiv 10 come from the third display menu entry.
        const std::map<std::string, std::string> expected = {
            {"Application", "1"},
            {"Position", "1"},
            {"PrimaryAddress", "5"},
            {"SecondaryAddress", "12345678"},
            {"WM1PulseWeight", "2"},
            {"WM2PulseWeight", "4"},
            {"PeakIntegTime", "15"},
            {"KT20Emulation", "1"},
            {"Bonus", "0"},
            {"DateTime", FormatDateTime("yyyy-mm-dd hh:nn:ss", frame->DateTime)},
            {"CoolingTh", "1"},
            {"EnergyDecimals", "3"},
            {"VolumeDecimals", "2"},
            {"EnergyUnit", "1"},
            {"FDiv", "10"},
            {"DTConfig", Number(c.dtConfig)},
            {"DisplayON", Number(frame->DisplayON)},
            {"Baudrate1", "0"},  // the model frames' members stay as they were
        };
        // map::at throws for a column the table lacks, and the test reports that as a failure.
        for (const auto& [name, value] : expected) EXPECT_EQ(field.at(name), value) << name;
    }
}

TEST_F(FrameCopiesTest, ASavedTemplateComesBackInTheTemplateColour) {
    if (!Start("COMPACT_19-45")) GTEST_SKIP() << kServerTaken;
    auto frame = product->Read(1500);
    frame->Click("Combined1");
    frame->Click("Supply1");
    frame->Click("menuCoolingTh25");
    frame->editWM2ClickBtn();
    frame->Click("N250L1");
    frame->Click("N15min1");
    frame->Click("menuBonusActivated");
    frame->Click("Yes1");
    frame->Click("DTConfig_Yes");
    frame->Click("MenuDisplayON_Yes");
    frame->DisplayMenu()->actions().at(2)->trigger();
    // The template is saved with every choice above, including the third display entry (divider
    // 10).
    SaveTemplate(*frame);
    std::map<std::string, QString> saved;
    for (const char* edit : kColouredEdits) saved[edit] = frame->Text(edit);

    // Other values, addresses and clock of the product in the frame.
    frame->Click("Heat1");
    frame->Click("Return1");
    frame->Click("menuCoolingTh20");
    frame->editWM2ClickBtn();
    frame->Click("N1L1");
    frame->Click("menuPeakDeactivated");
    frame->Click("MenuBonusDeactivated");
    frame->Click("No1");
    frame->Click("DTConfig_No");
    frame->Click("MenuDisplayON_No");
    frame->DisplayMenu()->actions().at(0)->trigger();
    frame->findChild<QSpinBox*>(QStringLiteral("spinPrimary"))->setValue(17);
    frame->findChild<QLineEdit*>(QStringLiteral("editSecondary"))->setText(QStringLiteral("4242"));
    const TDateTime productClock = frame->DateTime;
    TOrvexClass& client = *product->rig.Variables->OrvexClass;
    // Reads the clock from the client's EEPROM image, to show that applying the template leaves
    // the image's clock unchanged.
    const auto imageClock = [&client] {
        return client.GetVariableValueAsString(MEM_EEPROM, QStringLiteral("Variable"), QStringLiteral("Calendar_DateAndTime"));
    };
    const QString clockInImage = imageClock();

    // The manual clock is installed only around GetConfigFromTemplate. The frame's DateTime must
    // then equal this clock's time instead of the product's.
    platform::ManualClock clock;
    clock.setSystemNow(std::chrono::sys_days{std::chrono::year{2027} / 2 / 3} + std::chrono::hours{4} +
                       std::chrono::minutes{5} + std::chrono::seconds{6});
    {
        platform::ScopedClock scoped(clock);
        EXPECT_TRUE(frame->GetConfigFromTemplate());
    }
    // Each coloured edit is back to its saved text and in the template colour.
    for (const char* edit : kColouredEdits) {
        EXPECT_EQ(frame->Text(edit), saved[edit]) << edit;
        EXPECT_EQ(frame->Colour(edit), kTemplateColour) << edit;
    }
    EXPECT_TRUE(frame->IsTemplateColored());
    EXPECT_EQ(frame->Text("editDTConfig"), QStringLiteral("Yes"));
    EXPECT_EQ(frame->DTConfig, 1);
    EXPECT_EQ(frame->Text("editDisplayON"), QStringLiteral("Yes"));
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("MWh - 3d|m3 - 2d"));
    EXPECT_EQ(frame->DisplayConfigIndex, 2);
    EXPECT_EQ(frame->FDiv, 10);
    // With divider 10 applied, lblResetFDR is expected to be shown. In the custom case with
    // divider 1 it stays hidden.
    EXPECT_TRUE(frame->Shown("lblResetFDR"));
    EXPECT_FALSE(frame->HasAlarms());
    // The primary address 17 and secondary "4242" typed after the save survive, so the template
    // leaves the addresses alone.
    EXPECT_EQ(frame->findChild<QSpinBox*>(QStringLiteral("spinPrimary"))->value(), 17);
    EXPECT_EQ(frame->Text("editSecondary"), QStringLiteral("4242"));
    EXPECT_EQ(frame->DateTime, DateTimeFromTimePoint(clock.systemNow()));
    EXPECT_NE(frame->DateTime, productClock);
    EXPECT_EQ(imageClock(), clockInImage);
    // Applying the template must not raise any UI event.
    EXPECT_TRUE(product->rig.Ui.Events.isEmpty()) << product->rig.Ui.Events.join(QLatin1Char('\n')).toStdString();

    // A value chosen afterwards is no longer the template's.
    frame->Click("N30min1");
    EXPECT_FALSE(frame->IsTemplateColored());
}

TEST_F(FrameCopiesTest, ATemplateDisplayInNoEntryLeavesTheProductsAsCustom) {
    if (!Start("COMPACT_19-45")) GTEST_SKIP() << kServerTaken;
    const auto frame = product->Read(1500);
    frame->DisplayMenu()->actions().at(4)->trigger();  // GJ, not what the product holds
    // Fields are energy unit, energy decimals, volume decimals and divider. Unit 1 with 1 and 0
    // decimals and divider 1000 is expected to match no catalogue entry.
    SaveTemplate(*frame, TDisplayConfiguration{1, 1, 0, 1000});
    ASSERT_TRUE(frame->GetConfigFromTemplate());
    EXPECT_EQ(frame->DisplayConfigIndex, -1);
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("Custom"));
    // The four display values equal those the FrameProduct constructor wrote into the meter (0, 3,
    // 3 and 1), not the GJ entry chosen before the save.
    EXPECT_EQ(frame->EnergyUnit, 0);
    EXPECT_EQ(frame->EnergyDecimals, 3);
    EXPECT_EQ(frame->VolumeDecimals, 3);
    EXPECT_EQ(frame->FDiv, 1);
    EXPECT_FALSE(frame->Shown("lblResetFDR"));
    const QList<QAction*> items = frame->DisplayMenu()->actions();
    // The menu ends with a sixth item, Custom, for the unmatched configuration.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.back()->text(), QStringLiteral("Custom"));
    EXPECT_TRUE(frame->IsTemplateColored());
}

// The catalogue of the settings now shown decides, not the one of the read.
struct CatalogueCase {
    const char* name;
    int classAfterRead;
    TDisplayConfiguration saved;
    int index;
    const char* shown;
};
// gtest prints only the case name in failure messages.
void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }

class FrameTemplateCatalogue : public FrameCopiesTest, public testing::WithParamInterface<CatalogueCase> {};

// The template is saved under class 1500. ClassValue then changes before the template is applied,
// so FindDisplayConfigurations searches the catalogue of the new class.
TEST_P(FrameTemplateCatalogue, MatchesOnTheRebuiltCatalogue) {
    const CatalogueCase& c = GetParam();
    if (!Start("COMPACT_19-45")) GTEST_SKIP() << kServerTaken;
    const auto frame = product->Read(1500);
    SaveTemplate(*frame, c.saved);
    frame->ClassValue = c.classAfterRead;
    ASSERT_TRUE(frame->GetConfigFromTemplate());
    EXPECT_EQ(frame->DisplayConfigIndex, c.index);
    EXPECT_EQ(frame->Text("editDisplayConfig"), QString::fromLatin1(c.shown));
}

// The name generator turns each case name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Classes, FrameTemplateCatalogue,
    testing::Values(
        // MWh 3 / 2, divider 10: third entry at the read, second after it.
        CatalogueCase{"EntryMovedUp", 2500, {1, 3, 2, 10}, 1, "MWh - 3d|m3 - 2d"},
        // GJ 3 / 2, divider 10: fifth entry at the read, in none of the three after it.
        CatalogueCase{"EntryBeyondTheNewEnd", 3500, {2, 3, 2, 10}, -1, "Custom"},
        CatalogueCase{"SameCatalogue", 1500, {2, 3, 2, 10}, 4, "GJ - 3d|m3 - 2d"}),
    [](const testing::TestParamInfo<CatalogueCase>& info) { return std::string(info.param.name); });

// A divider above 65535 left in place raises the display alarm.
struct DividerCase {
    const char* name;
    // Read least significant first, the second case's bytes give 0x01·65536 + 0x86·256 + 0xA0 =
    // 100000. The first case's bytes give a divider of 1.
    uint8_t productDivider[3];  // Volume_Fdiv, least significant byte first
    TDisplayConfiguration saved;
    int index;
};
void PrintTo(const DividerCase& c, std::ostream* os) { *os << c.name; }

class FrameTemplateDivider : public FrameCopiesTest, public testing::WithParamInterface<DividerCase> {};

TEST_P(FrameTemplateDivider, RaisesTheAlarmUntilAnEntryIsChosen) {
    const DividerCase& c = GetParam();
    if (!Start("ADVANCED_10-21")) GTEST_SKIP() << kServerTaken;
    product->rig.Meter->setVariable("Volume_Fdiv", {c.productDivider[0], c.productDivider[1], c.productDivider[2]});
    const auto frame = product->Read(10000);
    // The frame is shown so that the popup menu can become visible for the isVisible check below.
    frame->show();
    SaveTemplate(*frame, c.saved);
    ASSERT_TRUE(frame->GetConfigFromTemplate());
    EXPECT_EQ(frame->DisplayConfigIndex, c.index);
    // Both cases end with divider 100000. In the first case it comes from the catalogue entry, and
    // in the second it is the product's own, kept because divider 7 matches no entry.
    EXPECT_EQ(frame->FDiv, 100000);
    EXPECT_TRUE(frame->HasAlarms());
    EXPECT_TRUE(frame->Shown("shapeDisplay"));
    QMenu* menu = frame->findChild<QMenu*>(QStringLiteral("popDisplayConfigs"));
    // Applying the template opens the display menu. It is closed before the next clicks.
    EXPECT_TRUE(menu->isVisible());
    menu->close();

    frame->Click("N30min1");  // other settings leave the alarm
    EXPECT_TRUE(frame->HasAlarms());
    // Choosing the first catalogue entry clears the alarm and hides shapeDisplay.
    frame->DisplayMenu()->actions().at(0)->trigger();
    EXPECT_FALSE(frame->HasAlarms());
    EXPECT_FALSE(frame->Shown("shapeDisplay"));
}

INSTANTIATE_TEST_SUITE_P(
    Dividers, FrameTemplateDivider,
    testing::Values(
        // The catalogue entry MWh 0 / 0, divider 100000.
        DividerCase{"FromTheCatalogue", {0x01, 0x00, 0x00}, {1, 0, 0, 100000}, 2},
        // The product's own divider, kept because the template's is in no entry.
        DividerCase{"FromTheProduct", {0xA0, 0x86, 0x01}, {0, 3, 3, 7}, -1}),
    [](const testing::TestParamInfo<DividerCase>& info) { return std::string(info.param.name); });

// Runs without the fixture or a database connection. The silent fault makes the read fail, and the
// row is filled in memory without being inserted.
TEST(FrameRBU_CommonTemplate, AFrameWhoseReadFailedBuildsItsCatalogue) {
    FrameProduct product("COMPACT_19-45");
    ASSERT_TRUE(product.Connect());
    sim::ProductMeterFaults silent;
    silent.silent = true;
    product.rig.Meter->setFaults(silent);
    TTestModelFrame frame(product.rig.Variables.get(), 1500);
    ASSERT_FALSE(frame.GetConfigFromActiveX());
    TUserConfigsTable& row = *product.rig.Variables->Database->UserConfigs;
    row.Application = 1;
    row.PeakIntegTime = 60;
    row.EnergyUnit = 2;
    row.EnergyDecimals = 3;
    row.VolumeDecimals = 2;
    row.FDiv = 10;
    // The catalogue is built from ClassValue even though the read failed. GJ 3/2 with divider 10
    // is index 4, as in the SameCatalogue case.
    EXPECT_TRUE(frame.GetConfigFromTemplate());
    EXPECT_EQ(frame.Text("editApplication"), QStringLiteral("Combined"));
    EXPECT_EQ(frame.Text("editPeak"), QStringLiteral("60"));
    EXPECT_TRUE(frame.IsTemplateColored());
    ASSERT_NE(frame.DisplayConfigs, nullptr);
    EXPECT_EQ(frame.DisplayConfigIndex, 4);
    EXPECT_EQ(frame.Text("editDisplayConfig"), QStringLiteral("GJ - 3d|m3 - 2d"));
}

TEST_F(FrameCopiesTest, LogsEachCopyAndTheTemplate) {
    if (!Start("COMPACT_19-45")) GTEST_SKIP() << kServerTaken;
    const auto frame = product->Read(1500);
    TCapturedLog log;
    ASSERT_TRUE(frame->SetReadConfigIntoDatabase());
    ASSERT_TRUE(frame->SetWrittenConfigIntoDatabase());
    ASSERT_TRUE(frame->SetTemplateConfigIntoDatabase());
    ASSERT_TRUE(frame->GetConfigFromTemplate());
    // The filtered text holds one entry line and one result line for each of the three copies, in
    // call order.
    EXPECT_EQ(log.Text(QStringLiteral("IntoDatabase")),
              "Functions - TFrameRBU_Common::SetReadConfigIntoDatabase\n"
              "Functions - TFrameRBU_Common::SetReadConfigIntoDatabase returns true\n"
              "Functions - TFrameRBU_Common::SetWrittenConfigIntoDatabase\n"
              "Functions - TFrameRBU_Common::SetWrittenConfigIntoDatabase returns true\n"
              "Functions - TFrameRBU_Common::SetTemplateConfigIntoDatabase\n"
              "Functions - TFrameRBU_Common::SetTemplateConfigIntoDatabase returns true");
    const QStringList lines = log.Lines();
    const qsizetype apply = lines.indexOf(QStringLiteral("Functions - TFrameRBU_Common::GetConfigFromTemplate"));
    ASSERT_GE(apply, 0);
    // SetApplication is the first step logged after GetConfigFromTemplate is entered.
    EXPECT_EQ(lines.at(apply + 1).toStdString(), "Functions - TFrameRBU_Common::SetApplication");
    // The last line logged is the template colouring.
    EXPECT_EQ(lines.back().toStdString(), "Functions - TFrameRBU_Common::SetColors, TemplateColor=true");
}

}  // namespace
