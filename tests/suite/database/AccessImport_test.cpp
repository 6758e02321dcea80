// The first start imports the older Access database lying beside the program.
// Each test starts the embedded server of its own process (see DatabaseRig.h).
#include <gtest/gtest.h>

#include <QLocale>
#include <filesystem>
#include <map>
#include <optional>

#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/database/rig/OwnDatabaseTest.h"

namespace {

namespace fs = std::filesystem;

// These are the tables compared after each start, one query per table.
const char* const kImportedTables[] = {"KnownProducts", "IUConfigs", "IUConfigsRead", "IUConfigsWrite", "UserConfigs"};

// A row written as the fixtures' README lists it: ',' between values, an
// empty value for NULL; the row is cut after `keep` values and filled with
// NULL up to `width` (the columns an older file lacks).
std::vector<std::string> Row(const std::string& line, size_t keep = 0, size_t width = 0) {
    // The split is done by hand, so an empty value between two commas, or after a trailing comma,
    // becomes "NULL". For example, "3,,1" gives {"3","NULL","1"}.
    std::vector<std::string> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        const std::string value = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        values.push_back(value.empty() ? "NULL" : value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // keep first cuts the row, and width then pads it. For example, Row(kRead5, 24, 48) keeps the
    // first 24 of the 48 values and adds 24 NULLs.
    if (keep > 0) values.resize(keep, "NULL");
    if (width > values.size()) values.resize(width, "NULL");
    return values;
}

// Join concatenates its parts in order. UserConfigs rows use it because values that hold commas or
// CR LF must be passed whole and not split by Row.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> row;
    for (const auto& part : parts) row.insert(row.end(), part.begin(), part.end());
    return row;
}

// Expected rows as the query returns them, every value as text, with leading zeros and seconds
// kept.
const TRows kKnownProducts = {Row("06120457,3,18,00031842,2,0,0,3,2006-11-20 14:32:10"),
                              Row("07051389,4,21,07051389,3,2,0,3,2007-05-03 08:05:00"),
                              Row("07200916,2,9,00000000,1,1,5,2,2008-01-15 16:47:33")};
const TRows kIUConfigs = {Row("3,06120457,1"), Row("7,07051389,1"), Row("12,07051389,1")};

// This string has 48 comma-separated values, one for each IUConfigsRead field. The empty values in
// kRead9 become NULL.
const std::string kRead5 =
    "5,3,2006-11-20 14:33:02,0,1,0,12,00031842,1,1,2,2,60,0,3,2,0,1,30,2,60,900,2006-11-20 14:32:00,0,1,70000,1,0,"
    "2.5,0,0,0,25,0,0,0,20.5,-2.25,0,0,0,0,0,0,0,0,0,0";
const std::string kRead9 =
    "9,7,2007-05-03 08:06:41,1,0,1,47,,0,1,3,0,0,1,2,3,1,214,8,1,120,3600,,1,,35000,3,5,12.5,,1,1,42.5,1,1,20,55.5,"
    "0.75,0,0,0,0,0,0,0,0,0,0";
const std::string kRead14 =
    "14,12,2007-05-03 08:12:09,1,0,1,48,07051389,0,1,3,0,30,1,2,3,1,214,8,1,120,3600,2007-06-01 00:00:00,1,2,70000,"
    "3,0,2.5,0,1,1,42.5,1,0,20,55.5,0.75,18,0,0,0,0,0,0,0,0,0";
const std::string kWrite2 =
    "2,3,2006-11-20 14:40:27,0,1,0,13,00031842,1,1,2,2,60,0,3,2,0,1,30,2,60,900,2006-11-20 14:40:00,0,1,70000,1,0,"
    "2.5,0,0,0,25,0,0,0,20.5,-2.25,0,0,0,0,0,0,0,0,0,0";
// The trailing run of commas makes Row fill the last write columns with NULL.
const std::string kWrite6 =
    "6,12,2007-05-03 08:15:30,1,0,1,48,07051389,0,1,3,0,30,1,2,3,1,214,8,1,120,3600,,1,2,70000,3,0,2.5,0,1,1,42.5,1,0,"
    "20,,,,,,,,,,,,";

const TRows kIUConfigsRead = {Row(kRead5), Row(kRead9), Row(kRead14)};
const TRows kIUConfigsWrite = {Row(kWrite2), Row(kWrite6)};

// The label list, with its backslashes and CR LF line ends, is placed in the row as one value so
// it is compared byte for byte.
const std::string kStickers = "C:\\labels\\new.lab\r\nC:\\labels\\t25 heat.lab\r\n\\\\srv01\\stickers\\Zone A.lab\r\n";
const TRows kUserConfigs = {
    Join({{"1", "Site \"Nord\", O'Brien Rd", "2007-03-14 10:20:00"}, Row("0,1,0,1,1,2,2,60,0,3,2,0,1,0,0"), {kStickers},
          Row("1,70000,1,0,2.5,0,0,0,25,0,0,0,20.5,0,0,0,0,0,0,0,0,0,0,0")}),
    Join({{"4", "KT25 standard heating", "2008-02-01 00:00:00"}, Row("1,0,1,0,1,3,0,0,1,2,3,1,214,1,1"), {"NULL", "NULL"},
          Row("35000,3,5,12.5,0,1,1,42.5,1,1,20,0,0,0,0,0,0,0,0,0,0,0,0")})};

struct TImportCase {
    const char* Name;
    // A null File means no old file is copied for that case.
    const char* File;  // copied as "ovis.mdb"; none: no old file
    std::map<std::string, TRows> Tables;
    // What the error message lists after its first line; none: no message.
    std::optional<std::string> NotImported;
    bool Imported;  // renamed "ovis.mdb.imported"
};

// PrintTo lets gtest show a case by its Name instead of dumping the struct's bytes.
void PrintTo(const TImportCase& c, std::ostream* os) { *os << c.Name; }

// Every imported table is expected to be empty. This applies when no old file was imported.
const std::map<std::string, TRows> kNothing = {
    {"KnownProducts", {}}, {"IUConfigs", {}}, {"IUConfigsRead", {}}, {"IUConfigsWrite", {}}, {"UserConfigs", {}}};
const std::map<std::string, TRows> kBasic = {{"KnownProducts", kKnownProducts}, {"IUConfigs", kIUConfigs},
                                             {"IUConfigsRead", kIUConfigsRead}, {"IUConfigsWrite", kIUConfigsWrite},
                                             {"UserConfigs", {}}};

// The map is taken by value, so each call returns a changed copy and kBasic itself stays as it is.
std::map<std::string, TRows> With(std::map<std::string, TRows> tables, const std::string& table, TRows rows) {
    tables[table] = std::move(rows);
    return tables;
}

// NotImported and Imported together choose the expected message. A value with Imported true means
// a partial import. A value with Imported false means the file could not be opened, as in
// NotAnAccessFile with its empty text.
const TImportCase kCases[] = {
    {"NoOldFile", nullptr, kNothing, std::nullopt, false},
    // Dates to the second, midnight kept, ids and references unchanged, leading
    // zeros, floats, NULL in each kind of column; no UserConfigs table, no error.
    {"Basic", "ovis-basic.mdb", kBasic, std::nullopt, true},
    // Quotes, comma, backslashes and CR LF byte for byte.
    {"Templates", "ovis-templates.mdb", With(kBasic, "UserConfigs", kUserConfigs), std::nullopt, true},
    // Read row 11 names configuration 9, which does not exist.
    {"Orphan", "ovis-orphan.mdb", kBasic, "IUConfigsRead: 1 of 4 rows not imported", true},
    // Shorter configuration tables: the columns the file lacks are NULL.
    {"OldSchema", "ovis-old-schema.mdb",
     With(With(With(kBasic, "IUConfigsRead", {Row(kRead5, 24, 48), Row(kRead9, 24, 48), Row(kRead14, 24, 48)}),
               "IUConfigsWrite", {Row(kWrite2, 24, 48), Row(kWrite6, 24, 48)}),
          "UserConfigs",
          {Join({{"4", "KT25 standard heating", "2008-02-01 00:00:00"}, Row("1,0,1,0,1,3,0,0,1,2,3,1,214,1,1"),
                 {"C:\\labels\\standard.lab"}, std::vector<std::string>(24, "NULL")})}),
     std::nullopt, true},
    {"NotAnAccessFile", "not-an-mdb.mdb", kNothing, "", false},
};

std::string ProgramFolder() { return GetProgramFolder().toStdString(); }

// overwrite_existing lets a second copy replace an "ovis.mdb" that is already there, as the
// restart test does.
void CopyFixture(const char* file) {
    fs::copy_file(fs::path(OV_SOURCE_DIR) / "tests/suite/database/access" / file, ProgramFolder() + "ovis.mdb",
                  fs::copy_options::overwrite_existing);
}

class AccessImportTest : public OwnDatabaseTest, public testing::WithParamInterface<TImportCase> {
protected:
    void SetUp() override {
        // The base SetUp runs first so the database rig is in place before the locale is changed.
        OwnDatabaseTest::SetUp();
        // Number texts must not follow the user's decimal comma.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SetFormatSettingsFromLocale(QLocale());
    }
    void TearDown() override {
        // The C locale is restored after the base TearDown, so tests that run later in the process
        // do not inherit the German settings.
        OwnDatabaseTest::TearDown();
        QLocale::setDefault(QLocale::c());
        SetFormatSettingsFromLocale(QLocale::c());
    }
};

TEST_P(AccessImportTest, FirstStartImportsTheOldFileOnce) {
    const TImportCase& c = GetParam();
    if (c.File != nullptr) CopyFixture(c.File);

    // This first connection is the first start, and it is the point where the old file is
    // imported.
    ASSERT_TRUE(Database.ConnectMySQL());
    for (const char* table : kImportedTables)
        EXPECT_EQ(Rows(Database.MySQL, std::string("SELECT * FROM ") + table + " ORDER BY 1"), c.Tables.at(table))
            << table;

    std::vector<TRecordedMessage> expected;
    const QString file = QString::fromStdString(ProgramFolder() + "ovis.mdb");
    // With no NotImported value, no message is expected at all.
    if (c.NotImported && c.Imported)
        expected.push_back({"error", "The older database \"" + file + "\" was not imported completely:\n" +
                                         QString::fromStdString(*c.NotImported)});
    else if (c.NotImported)
        expected.push_back({"error", "The older database \"" + file + "\" could not be opened; nothing was imported from it."});
    EXPECT_EQ(Messages.Messages, expected);

    // The old file stays under its own name only when there was one and it was not imported.
    // Otherwise it was renamed or never existed.
    EXPECT_EQ(fs::exists(ProgramFolder() + "ovis.mdb"), c.File != nullptr && !c.Imported);
    EXPECT_EQ(fs::exists(ProgramFolder() + "ovis.mdb.imported"), c.Imported);
    // data/ovis/data.txt must not remain after the start.
    EXPECT_FALSE(fs::exists(ProgramFolder() + "data/ovis/data.txt"));
}

INSTANTIATE_TEST_SUITE_P(OldFiles, AccessImportTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TImportCase>& info) { return info.param.Name; });

class AccessImportRestartTest : public AccessImportTest {};

// PrepareInChildProcess does the first start in a child. That start imports ids 3, 7 and 12, and
// the insert must then get 13, one past the largest imported id.
TEST_F(AccessImportRestartTest, SecondStartImportsNothingAndNewIdsFollowTheImportedOnes) {
    CopyFixture("ovis-basic.mdb");
    ASSERT_TRUE(PrepareInChildProcess([](TOVISDatabase& db) {
        db.IUConfigs->ManufacturerNumber = "07200916";
        db.IUConfigs->Status = 1;
        return db.IUConfigs->Insert(db.MySQL) && db.IUConfigs->ConfigID == 13;
    }));
    ASSERT_TRUE(fs::exists(ProgramFolder() + "ovis.mdb.imported"));

    // An old file lying there again is not looked at: the database exists.
    CopyFixture("ovis-templates.mdb");
    // The second start finds the database already there and does not touch the new ovis.mdb, so no
    // message appears and UserConfigs stays empty.
    ASSERT_TRUE(Database.ConnectMySQL());
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_TRUE(fs::exists(ProgramFolder() + "ovis.mdb"));
    EXPECT_EQ(Rows(Database.MySQL, "SELECT COUNT(*) FROM UserConfigs"), (TRows{{"0"}}));
    EXPECT_EQ(Rows(Database.MySQL, "SELECT IUCONFIG_ConfigID FROM IUConfigs ORDER BY 1"),
              (TRows{{"3"}, {"7"}, {"12"}, {"13"}}));

    Database.IUConfigs->ManufacturerNumber = "07200916";
    ASSERT_TRUE(Database.IUConfigs->Insert(Database.MySQL));
    // New ids keep counting after 13, so the next insert gets 14.
    EXPECT_EQ(Database.IUConfigs->ConfigID, 14);
}

}  // namespace
