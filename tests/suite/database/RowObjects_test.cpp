/*
 * Checks the row objects that store configurations and products, comparing each one against the
 * database by writing it with Insert or Update and reading it back with FindPrimary or raw SQL.
 * FillShared and ExpectSharedEqual cover the TProductConfigTable members shared by templates and
 * by read or written rows, and FillTemplate and ExpectTemplateEqual add the template's own
 * members. Texts carry quotes, backslashes, control characters and multibyte UTF-8 to test
 * escaping, and CommaFormatSettings switches the decimal separator to prove floats stay
 * locale-independent. Further tests cover foreign-key failures, cascading deletes, padding and
 * cutting to eight characters, and NULL columns for settings a template does not hold.
 */
#include <gtest/gtest.h>

#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/database/KnownProductsTable.h"
#include "configuration_suite/database/OVISQueryBuilder.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "mbus/FormatSettings.h"
#include "tests/suite/database/rig/SharedDatabaseTest.h"

namespace {

// Texts that break an unescaped statement or a careless encoding.
const std::string kHardTexts[] = {
    "O'Brien", "say \"hi\"", "C:\\temp\\new", "line\\nfeed\\t", "CR\r\nLF", "Zo\xC3\xAB \xCE\xA9 \xF0\x9F\x98\x80",
    std::string(60, 'x'), "'; DROP TABLE UserConfigs; --"};

// Sticker paths mix single and doubled backslashes, CRLF and an apostrophe, and the seed is
// appended so two fillings differ.
const std::string kStickers = "C:\\Labels\\KT25.lbl\r\nC:\\Labels\\new\\tag's.lbl\r\n\\\\server\\share\\x.lbl";

TDateTime Date(int year, int month, int day, int hour, int minute, int second) {
    return EncodeDateTime(year, month, day, hour, minute, second);
}

// Every shared member a value of its own, seeded so two fillings differ.
void FillShared(TProductConfigTable& row, int seed) {
    // A pointer table lets one loop give each integer a distinct value, seed*100 + i - 7; with
    // seed 3, Application (index 0) gets 293, the text expected from the written rows below.
    int* const integers[] = {&row.Application,   &row.Position,       &row.EnergyUnit,     &row.Baudrate1,
                             &row.Baudrate2,     &row.WM1PulseWeight, &row.WM2PulseWeight, &row.PeakIntegTime,
                             &row.KT20Emulation, &row.EnergyDecimals, &row.VolumeDecimals, &row.HydraulicNumber,
                             &row.CoolingTh,     &row.InputPulseWeight, &row.FDiv,         &row.TariffMode1,
                             &row.TariffMode2,   &row.DTConfig,       &row.DisplayON};
    for (int i = 0; i < static_cast<int>(std::size(integers)); ++i) *integers[i] = seed * 100 + i - 7;
    // Bonus and Hydrometer always get opposite values, so a swap between the two columns would be
    // caught.
    row.Bonus = seed % 2 == 1;
    row.Hydrometer = seed % 2 == 0;
    // All of these values are exact in binary (multiples of 0.125), so exact equality can hold
    // after a round trip; seed 3 gives 7.5, -0.375, 203, 28.5 and 18.5.
    row.TariffValue1 = 2.5f * seed;
    row.TariffValue2 = -0.125f * seed;
    row.Sanitary = static_cast<uint8_t>(200 + seed);
    row.SanitaryValue = 25.5f + seed;
    row.SanitarySummerValue = 15.5f + seed;
}

// Covers every member that FillShared sets, so a new shared member has to be added to both
// functions.
void ExpectSharedEqual(const TProductConfigTable& a, const TProductConfigTable& b) {
    EXPECT_EQ(a.Application, b.Application);
    EXPECT_EQ(a.Position, b.Position);
    EXPECT_EQ(a.EnergyUnit, b.EnergyUnit);
    EXPECT_EQ(a.Baudrate1, b.Baudrate1);
    EXPECT_EQ(a.Baudrate2, b.Baudrate2);
    EXPECT_EQ(a.WM1PulseWeight, b.WM1PulseWeight);
    EXPECT_EQ(a.WM2PulseWeight, b.WM2PulseWeight);
    EXPECT_EQ(a.PeakIntegTime, b.PeakIntegTime);
    EXPECT_EQ(a.KT20Emulation, b.KT20Emulation);
    EXPECT_EQ(a.EnergyDecimals, b.EnergyDecimals);
    EXPECT_EQ(a.VolumeDecimals, b.VolumeDecimals);
    EXPECT_EQ(a.Bonus, b.Bonus);
    EXPECT_EQ(a.HydraulicNumber, b.HydraulicNumber);
    EXPECT_EQ(a.CoolingTh, b.CoolingTh);
    EXPECT_EQ(a.InputPulseWeight, b.InputPulseWeight);
    EXPECT_EQ(a.FDiv, b.FDiv);
    EXPECT_EQ(a.TariffMode1, b.TariffMode1);
    EXPECT_EQ(a.TariffMode2, b.TariffMode2);
    EXPECT_EQ(a.TariffValue1, b.TariffValue1);
    EXPECT_EQ(a.TariffValue2, b.TariffValue2);
    EXPECT_EQ(a.Hydrometer, b.Hydrometer);
    EXPECT_EQ(a.Sanitary, b.Sanitary);
    EXPECT_EQ(a.SanitaryValue, b.SanitaryValue);
    EXPECT_EQ(a.DTConfig, b.DTConfig);
    EXPECT_EQ(a.DisplayON, b.DisplayON);
    EXPECT_EQ(a.SanitarySummerValue, b.SanitarySummerValue);
}

void FillTemplate(TUserConfigsTable& row, const std::string& name, int seed) {
    FillShared(row, seed);
    row.Name = name;
    // The seconds of CreationDate equal the seed, so seeds 1 and 2 store different dates.
    row.CreationDate = Date(2026, 12, 12, 13, 45, seed);
    row.FreqType = seed + 3;
    row.StickerTemplates = kStickers + std::to_string(seed);
    // With seed 1 the twelve values run from 19.25 to 30.25, and every one is exactly
    // representable.
    for (int i = 0; i < 12; ++i) row.Tvirtual[i] = 20.25f + i - seed;
}

void ExpectTemplateEqual(const TUserConfigsTable& a, const TUserConfigsTable& b) {
    ExpectSharedEqual(a, b);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.CreationDate, b.CreationDate);
    EXPECT_EQ(a.FreqType, b.FreqType);
    EXPECT_EQ(a.StickerTemplates, b.StickerTemplates);
    EXPECT_EQ(a.Tvirtual, b.Tvirtual);
}

// The format settings with a comma, as under a German or French locale.
class CommaFormatSettings {
public:
    // Saves the current format settings and switches only the decimal separator to a comma; the
    // destructor puts the saved settings back so later tests see the original ones.
    CommaFormatSettings() : saved_(GetFormatSettings()) {
        TFormatSettings comma = saved_;
        comma.DecimalSeparator = ',';
        SetFormatSettings(comma);
    }
    ~CommaFormatSettings() { SetFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

class RowObjectsTest : public SharedDatabaseTest {
protected:
    // A known product with one configuration entry.
    int AddEntry(const std::string& product) {
        // The product row is inserted first because the entry refers to it by manufacturer number.
        TKnownProductsTable known;
        known.SetManufacturerNumber(product);
        EXPECT_TRUE(known.Insert(MySQL));
        TIUConfigsTable entry;
        // Takes the number from the product object after its setter padded it, not the raw text,
        // so the two rows match.
        entry.ManufacturerNumber = known.ManufacturerNumber;
        EXPECT_TRUE(entry.Insert(MySQL));
        // Insert fills ConfigID with the key the database assigned.
        return entry.ConfigID;
    }
};

TEST_F(RowObjectsTest, TemplateRoundTripsEveryMemberWithHardTexts) {
    CommaFormatSettings comma;
    for (const std::string& name : kHardTexts) {
        SCOPED_TRACE(name);
        // The database's own template object is reused on every pass, and each Insert adds a new
        // row, so the final count equals the number of hard texts.
        TUserConfigsTable& saved = *Database->UserConfigs;
        FillTemplate(saved, name, 1);
        ASSERT_TRUE(saved.Insert(MySQL));
        ASSERT_GT(saved.ID, 0);

        TUserConfigsTable loaded;
        // Only the key is set, so every other member has to come from FindPrimary.
        loaded.ID = saved.ID;
        ASSERT_TRUE(loaded.FindPrimary(MySQL));
        ExpectTemplateEqual(loaded, saved);
        EXPECT_EQ(loaded.ID, saved.ID);

        EXPECT_TRUE(saved.Update(MySQL)) << "an unchanged template saves";
        // Replacing the first character keeps the length, so the 60-character text stays at the
        // limit of the varchar(60) name column, and seed 2 changes every other member.
        FillTemplate(saved, "2" + name.substr(1), 2);
        ASSERT_TRUE(saved.Update(MySQL));
        ASSERT_TRUE(loaded.FindPrimary(MySQL));
        ExpectTemplateEqual(loaded, saved);
    }
    // One row per text, which also shows the text shaped like an injected DROP TABLE ran only as
    // data.
    EXPECT_EQ(Rows(MySQL, "SELECT COUNT(*) FROM UserConfigs"), (TRows{{std::to_string(std::size(kHardTexts))}}));
}

TEST_F(RowObjectsTest, TemplateThatIsNotThereLeavesTheMembers) {
    TUserConfigsTable row;
    FillTemplate(row, "kept", 4);
    row.ID = 987654;
    const TUserConfigsTable before = row;
    // An unknown key makes FindPrimary, Update and Delete return false, and the lookup leaves
    // every member as it was.
    EXPECT_FALSE(row.FindPrimary(MySQL));
    ExpectTemplateEqual(row, before);
    EXPECT_FALSE(row.Update(MySQL));
    EXPECT_FALSE(row.Delete(MySQL));
}

TEST_F(RowObjectsTest, TemplateSavedBeforeVersion4ReadsEmptyPulseWeightAsZero) {
    // A row with only a name stands for a template saved before the later columns had values.
    ASSERT_TRUE(Exec(MySQL, "INSERT INTO UserConfigs(USERCONFIG_Name) VALUES('old')"));
    TUserConfigsTable row;
    row.ID = static_cast<int>(mysql_insert_id(MySQL));
    // Presetting 9 proves that FindPrimary overwrote the member with 0 from NULL rather than
    // skipping it.
    row.InputPulseWeight = 9;
    ASSERT_TRUE(row.FindPrimary(MySQL));
    EXPECT_EQ(row.Name, "old");
    EXPECT_EQ(row.InputPulseWeight, 0);
    EXPECT_EQ(row.CreationDate, 0);
    EXPECT_EQ(row.StickerTemplates, "");
}

TEST_F(RowObjectsTest, ReadAndWrittenRowsStoreEveryMember) {
    // The product text carries a quote, a double quote and a backslash, so the insert of the
    // foreign key has to escape them.
    const int config = AddEntry("1'2\"3\\4");
    for (TIUConfigsEntryTable* row : {static_cast<TIUConfigsEntryTable*>(Database->IUConfigsRead),
                                      static_cast<TIUConfigsEntryTable*>(Database->IUConfigsWrite)}) {
        SCOPED_TRACE(row->Prefix);
        FillShared(*row, 3);
        row->Config = static_cast<uint32_t>(config);
        row->Date = Date(2026, 12, 12, 14, 0, 1);
        row->PrimaryAddress = 250;
        // Five characters, padded with three zeros to "0009'\\\"5" as checked below.
        row->SetSecondaryAddress("9'\\\"5");
        row->FreqT = 1;
        row->FreqQus = 2;
        row->FreqVSon = 3;
        row->FreqSigAmp = 4;
        row->DateTime = Date(2027, 1, 31, 23, 59, 58);
        for (int i = 0; i < 12; ++i) row->Tvirtual[i] = -5.5f + i;
        ASSERT_TRUE(row->Insert(MySQL));
        ASSERT_GT(row->ID, 0);

        const std::string table = row->Prefix == "CONFIGREAD_" ? "IUConfigsRead" : "IUConfigsWrite";
        // The row is read back with raw SQL instead of the row object, which answers false to
        // FindPrimary at the end of this test.
        const TRows stored = Rows(MySQL, "SELECT * FROM " + table + " WHERE " + row->Prefix + "ID=" + std::to_string(row->ID));
        ASSERT_EQ(stored.size(), 1u);
        const TRows columns = Columns(MySQL, table);
        std::map<std::string, std::string> field;
        // DESCRIBE lists columns in the order SELECT * returns them, so index i pairs each name,
        // with the prefix cut off, with its stored text.
        for (size_t i = 0; i < columns.size(); ++i) field[columns[i][0].substr(row->Prefix.size())] = stored[0][i];
        EXPECT_EQ(field["Config"], std::to_string(config));
        EXPECT_EQ(field["Date"], "2026-12-12 14:00:01");
        EXPECT_EQ(field["PrimaryAddress"], "250");
        EXPECT_EQ(field["SecondaryAddress"], "0009'\\\"5");
        EXPECT_EQ(field["FreqSigAmp"], "4");
        EXPECT_EQ(field["DateTime"], "2027-01-31 23:59:58");
        EXPECT_EQ(field["Application"], "293");
        EXPECT_EQ(field["Bonus"], "1");
        EXPECT_EQ(field["Hydrometer"], "0");
        EXPECT_EQ(field["Sanitary"], "203");
        EXPECT_EQ(field["TariffValue1"], "7.5");
        EXPECT_EQ(field["SanitarySummerValue"], "18.5");
        // Tvirtual[0] is -5.5 + 0, and Tvirtual[11] is -5.5 + 11 = 5.5.
        EXPECT_EQ(field["Tvirtual1"], "-5.5");
        EXPECT_EQ(field["Tvirtual12"], "5.5");

        // For these row types FindPrimary, Update and Delete return false even right after a
        // successful insert.
        EXPECT_FALSE(row->FindPrimary(MySQL));
        EXPECT_FALSE(row->Update(MySQL));
        EXPECT_FALSE(row->Delete(MySQL));
    }
}

TEST_F(RowObjectsTest, ConfigThatNamesNoEntryFailsOnTheForeignKey) {
    TIUConfigsReadTable row;
    // No entry exists with this ConfigID, so the foreign key rejects the insert and nothing is
    // stored.
    row.Config = 4000000;
    EXPECT_FALSE(row.Insert(MySQL));
    EXPECT_EQ(Rows(MySQL, "SELECT COUNT(*) FROM IUConfigsRead"), (TRows{{"0"}}));
}

TEST_F(RowObjectsTest, DeletingAProductRemovesItsEntriesAndRows) {
    const int config = AddEntry("77");
    TIUConfigsReadTable read;
    read.Config = static_cast<uint32_t>(config);
    ASSERT_TRUE(read.Insert(MySQL));
    TIUConfigsWriteTable written;
    written.Config = static_cast<uint32_t>(config);
    ASSERT_TRUE(written.Insert(MySQL));

    TKnownProductsTable known;
    known.SetManufacturerNumber("77");
    // Deleting the product removes its entry and both rows that reference the entry, so all four
    // tables end empty, and a second delete returns false.
    ASSERT_TRUE(known.Delete(MySQL));
    for (const char* table : {"KnownProducts", "IUConfigs", "IUConfigsRead", "IUConfigsWrite"})
        EXPECT_EQ(Rows(MySQL, std::string("SELECT COUNT(*) FROM ") + table), (TRows{{"0"}})) << table;
    EXPECT_FALSE(known.Delete(MySQL));
}

TEST_F(RowObjectsTest, ConfigurationEntryInsertsUpdatesAndDeletes) {
    TIUConfigsTable& entry = *Database->IUConfigs;
    TKnownProductsTable known;
    known.SetManufacturerNumber("5");
    ASSERT_TRUE(known.Insert(MySQL));
    entry.ManufacturerNumber = known.ManufacturerNumber;
    entry.Status = 0;
    ASSERT_TRUE(entry.Insert(MySQL));
    const int first = entry.ConfigID;
    // A second insert gives the next key, and the object keeps the latest one, so the update below
    // changes row first + 1.
    ASSERT_TRUE(entry.Insert(MySQL));
    EXPECT_EQ(entry.ConfigID, first + 1);
    entry.Status = 1;
    EXPECT_TRUE(entry.Update(MySQL));
    // An update that changes nothing still returns true.
    EXPECT_TRUE(entry.Update(MySQL)) << "unchanged";
    EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_Status FROM IUConfigs WHERE IUCONFIG_ConfigID=" + std::to_string(first + 1)),
              (TRows{{"1"}}));
    EXPECT_FALSE(entry.FindPrimary(MySQL));
    EXPECT_TRUE(entry.Delete(MySQL));
    EXPECT_FALSE(entry.Delete(MySQL));
}

TEST_F(RowObjectsTest, KnownProductRoundTripsAndUpdatesUnchanged) {
    TKnownProductsTable& row = *Database->KnownProducts;
    row.SetManufacturerNumber("O'B\"\\n");
    row.SetCustomerNumber("a'\\b\"c\r\n");
    row.MetrologicalVersion = 12;
    row.ApplicativeVersion = 34;
    row.Generation = 2;
    row.ProductType = 5;
    row.TestVersion = 255;
    row.ProductState = 3;
    row.LastConnection = Date(2026, 2, 28, 8, 9, 10);
    ASSERT_TRUE(row.Insert(MySQL));
    EXPECT_TRUE(row.Update(MySQL)) << "unchanged";

    TKnownProductsTable loaded;
    loaded.SetManufacturerNumber("O'B\"\\n");
    ASSERT_TRUE(loaded.FindPrimary(MySQL));
    EXPECT_EQ(loaded.ManufacturerNumber, "00O'B\"\\n");
    EXPECT_EQ(loaded.CustomerNumber, "a'\\b\"c\r\n");
    EXPECT_EQ(loaded.MetrologicalVersion, 12);
    EXPECT_EQ(loaded.ApplicativeVersion, 34);
    EXPECT_EQ(loaded.Generation, 2);
    EXPECT_EQ(loaded.ProductType, 5);
    EXPECT_EQ(loaded.TestVersion, 255);
    EXPECT_EQ(loaded.ProductState, 3);
    EXPECT_EQ(loaded.LastConnection, row.LastConnection);

    TKnownProductsTable missing;
    missing.SetManufacturerNumber("1");
    missing.ProductType = 9;
    EXPECT_FALSE(missing.FindPrimary(MySQL));
    // A failed lookup leaves ProductType at its preset 9.
    EXPECT_EQ(missing.ProductType, 9);
}

TEST_F(RowObjectsTest, KnownProductsEntryPadsCutsAndAcceptsTheSameProductTwice) {
    const TDateTime now = Date(2026, 12, 12, 14, 5, 0);
    // Short numbers are zero-padded and long ones cut to eight characters, and repeating the same
    // product succeeds without adding a row.
    EXPECT_TRUE(Database->KnownProductsEntry("1234", 1, 2, "77", 3, 4, 5, 6, now));
    EXPECT_TRUE(Database->KnownProductsEntry("1234", 1, 2, "77", 3, 4, 5, 6, now));
    EXPECT_TRUE(Database->KnownProductsEntry("1234567890", 1, 2, "123456789", 3, 4, 5, 6, now));
    // The same product again updates its row: the new versions, and now + 1 (one day later in
    // TDateTime, 2026-12-13), replace the old ones, leaving two rows in all.
    EXPECT_TRUE(Database->KnownProductsEntry("1234", 9, 2, "77", 3, 4, 5, 7, now + 1));
    EXPECT_EQ(Rows(MySQL, "SELECT * FROM KnownProducts ORDER BY KNOWNPROD_ManufacturerNumber"),
              (TRows{{"00001234", "9", "2", "00000077", "3", "4", "5", "7", "2026-12-13 14:05:00"},
                     {"12345678", "1", "2", "12345678", "3", "4", "5", "6", "2026-12-12 14:05:00"}}));
}

TEST_F(RowObjectsTest, KnownProductsEntryCutsUtf8NumbersBetweenCharacters) {
    const TDateTime now = Date(2026, 12, 12, 14, 5, 0);
    // 7 digits and a two-byte character end at byte 9: a byte cut would split it.
    const std::string number = "1234567\xC3\xA9" "9";
    // Seven digits plus "é" make eight characters in nine bytes, so the trailing "9" is cut and
    // the two-byte character stays whole.
    const std::string stored = "1234567\xC3\xA9";
    for (int time = 0; time < 2; ++time)
        EXPECT_TRUE(Database->KnownProductsEntry(number, 1, 2, "\xCE\xA9", 3, 4, 5, 6, now + time)) << time;
    EXPECT_EQ(Rows(MySQL, "SELECT KNOWNPROD_ManufacturerNumber, KNOWNPROD_CustomerNumber FROM KnownProducts"),
              (TRows{{stored, "0000000\xCE\xA9"}}));
}

TEST_F(RowObjectsTest, TemplateStoresTheSettingsItDoesNotHoldAsNull) {
    TUserConfigsTable row;
    FillTemplate(row, "KT21", 1);
    // "Tvirtual" names all twelve Tvirtual columns, which the select shows as NULL at both ends.
    row.Absent = {"Baudrate2", "Hydrometer", "Tvirtual"};
    ASSERT_TRUE(row.Insert(MySQL));
    EXPECT_EQ(Rows(MySQL, "SELECT USERCONFIG_Baudrate1, USERCONFIG_Baudrate2, USERCONFIG_Hydrometer, "
                          "USERCONFIG_Tvirtual1, USERCONFIG_Tvirtual12 FROM UserConfigs"),
              (TRows{{std::to_string(row.Baudrate1), "NULL", "NULL", "NULL", "NULL"}}));
    TUserConfigsTable read;
    read.ID = row.ID;
    // FindPrimary replaces Absent with the settings stored as NULL, so the preset "Sanitary" is
    // dropped.
    read.Absent = {"Sanitary"};
    ASSERT_TRUE(read.FindPrimary(MySQL));
    EXPECT_EQ(read.Absent, (std::set<std::string>{"Baudrate2", "Hydrometer", "Tvirtual"}));
    EXPECT_TRUE(read.Holds("Baudrate1"));
    // An update of the name keeps them NULL; a template holding all has none.
    read.Name = "renamed";
    ASSERT_TRUE(read.Update(MySQL));
    EXPECT_EQ(Rows(MySQL, "SELECT USERCONFIG_Name, USERCONFIG_Baudrate2 FROM UserConfigs"), (TRows{{"renamed", "NULL"}}));
    // With nothing absent, the update writes every column, and a fresh read finds no NULLs.
    read.Absent.clear();
    ASSERT_TRUE(read.Update(MySQL));
    ASSERT_TRUE(read.FindPrimary(MySQL));
    EXPECT_TRUE(read.Absent.empty());
}

TEST_F(RowObjectsTest, WithoutConnectionEveryOperationFails) {
    TUserConfigsTable row;
    FillTemplate(row, "x", 1);
    // A null connection makes every operation return false.
    EXPECT_FALSE(row.Insert(nullptr));
    EXPECT_FALSE(row.FindPrimary(nullptr));
    TKnownProductsTable known;
    EXPECT_FALSE(known.Insert(nullptr));
    EXPECT_FALSE(known.FindPrimary(nullptr));
}

TEST(QueryBuilderTest, FloatsUseAPointWhateverTheFormatSettings) {
    CommaFormatSettings comma;
    TOVISQueryBuilder query(qbmInsert, "T", nullptr);
    // Under the comma settings these must still print with a point: 2.5, 25 without a fraction,
    // 0.1, and 1e+20.
    query.AddField("a", 2.5, qvtFloat);
    query.AddField("b", 25.0, qvtFloat);
    query.AddField("c", 0.1, qvtFloat);
    query.AddField("d", 1e20, qvtFloat);
    query.AddField("e", int64_t{-7}, qvtInteger);
    query.AddField("f", std::string("it's"), qvtString);
    // A date of 0 is TDateTime's origin, 1899-12-30 at midnight.
    query.AddField("g", 0.0, qvtDateTime);
    EXPECT_EQ(query.GetQuery(""),
              "INSERT INTO T(a,b,c,d,e,f,g) VALUES(2.5,25,0.1,1e+20,-7,'it\\'s','1899-12-30 00:00:00');");
    TOVISQueryBuilder update(qbmUpdate, "T", nullptr);
    update.AddField("a", 2.5f, qvtFloat);
    update.AddField("b", int64_t{1}, qvtInteger);
    // The update form takes the condition text as given and, unlike the insert form, ends without
    // a semicolon.
    EXPECT_EQ(update.GetQuery("id=3"), "UPDATE T SET a=2.5,b=1 WHERE id=3");
}

TEST(RowTextsTest, SettersPadOrCutToEightCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"123", "00000123"}, {"12345678", "12345678"}, {"123456789", "12345678"}, {"", "00000000"},
        // Counted in characters, never cut inside one.
        {"\xC3\xA9", "0000000\xC3\xA9"}, {"1234567\xC3\xA9" "9", "1234567\xC3\xA9"},
        {"\xF0\x9F\x98\x80" "2345678" "9", "\xF0\x9F\x98\x80" "2345678"}};
    for (const auto& [given, stored] : cases) {
        TKnownProductsTable known;
        known.SetManufacturerNumber(given);
        known.SetCustomerNumber(given);
        TIUConfigsWriteTable written;
        written.SetSecondaryAddress(given);
        EXPECT_EQ(known.ManufacturerNumber, stored);
        EXPECT_EQ(known.CustomerNumber, stored);
        EXPECT_EQ(written.SecondaryAddress, stored);
    }
    // Each backslash is doubled, so the single one becomes two and the pair becomes four.
    EXPECT_EQ(TOVISTable::EscapeBackslashes("C:\\a\\\\b"), "C:\\\\a\\\\\\\\b");
}

}  // namespace
