// Each test starts the embedded server of its own process (ctest runs every
// test as a process of its own, in a fresh program folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/database/rig/OwnDatabaseTest.h"

namespace {

// The six tables whose column lists are compared against ExpectedColumns after a start.
const char* const kTables[] = {"KnownProducts", "IUConfigs", "IUConfigsRead", "IUConfigsWrite", "System", "UserConfigs"};

// The program folder text with data appended directly, so the program folder must supply its own
// trailing separator.
std::filesystem::path DataFolder() { return GetProgramFolder().toStdString() + "data"; }

class DatabaseStartTest : public OwnDatabaseTest {};

// In a fresh folder there is no data folder yet. Connecting creates it with an ovis subfolder and
// builds the schema at version 10 without any message.
TEST_F(DatabaseStartTest, FirstStartCreatesTheDatabaseAtVersion10WithoutMessage) {
    ASSERT_FALSE(std::filesystem::exists(DataFolder()));
    ASSERT_TRUE(Database.ConnectMySQL());
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "ovis"));
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(Database.MySQL), 10);
    for (const char* table : kTables) EXPECT_EQ(Columns(Database.MySQL, table), ExpectedColumns(table)) << table;

    // Keys, indexes and cascades as the scripts declare them.
    const TRows keys = Rows(Database.MySQL,
                            "SELECT TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME FROM information_schema.KEY_COLUMN_USAGE "
                            "WHERE TABLE_SCHEMA='ovis' AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY TABLE_NAME");
    EXPECT_EQ(keys, (TRows{{"IUConfigs", "IUCONFIG_ManufacturerNumber", "KnownProducts"},
                           {"IUConfigsRead", "CONFIGREAD_Config", "IUConfigs"},
                           {"IUConfigsWrite", "CONFIGWRITE_Config", "IUConfigs"}}));
    // A single distinct rule means every foreign key cascades on delete.
    EXPECT_EQ(Rows(Database.MySQL, "SELECT DISTINCT DELETE_RULE FROM information_schema.REFERENTIAL_CONSTRAINTS "
                                   "WHERE CONSTRAINT_SCHEMA='ovis'"),
              (TRows{{"CASCADE"}}));
    // The backslash before _ makes LIKE match a literal underscore, so only index names ending in
    // _ind are listed.
    EXPECT_EQ(Rows(Database.MySQL, "SELECT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS WHERE "
                                   "TABLE_SCHEMA='ovis' AND INDEX_NAME LIKE '%\\_ind' ORDER BY TABLE_NAME"),
              (TRows{{"IUConfigs", "manuf_ind"}, {"IUConfigsRead", "config_ind"}, {"IUConfigsWrite", "config_ind"}}));
    // A single distinct engine means every table uses InnoDB.
    EXPECT_EQ(Rows(Database.MySQL, "SELECT DISTINCT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA='ovis'"),
              (TRows{{"InnoDB"}}));

    // One server per process: ended once, never started again.
    EXPECT_TRUE(Database.DisconnectMySQL());
    // A second disconnect still reports success.
    EXPECT_TRUE(Database.DisconnectMySQL());
    EXPECT_EQ(Database.MySQL, nullptr);
    EXPECT_FALSE(Database.ConnectMySQL());
}

TEST_F(DatabaseStartTest, Version10StartShowsNoMessage) {
    // The database is prepared in a child process, since this process can start its own server
    // only once. The lambda changes nothing, so the stored version stays 10.
    ASSERT_TRUE(PrepareInChildProcess([](TOVISDatabase&) { return true; }));
    ASSERT_TRUE(Database.ConnectMySQL());
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(Database.MySQL), 10);
}

TEST_F(DatabaseStartTest, Version7StartTellsTheUpdateAndItsSuccess) {
    // Leaves a version 7 schema, so connecting runs the upgrade and reports it in two info
    // messages, in this order.
    ASSERT_TRUE(PrepareInChildProcess([](TOVISDatabase& db) { return BuildSchema(db.MySQL, 7); }));
    ASSERT_TRUE(Database.ConnectMySQL());
    EXPECT_EQ(Messages.Messages,
              (std::vector<TRecordedMessage>{
                  {"info", "Your database needs to be updated to a newer version.\nIt will be updated now."},
                  {"info", "Database update successfully completed"}}));
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(Database.MySQL), 10);
    for (const char* table : kTables) EXPECT_EQ(Columns(Database.MySQL, table), ExpectedColumns(table)) << table;
}

// Version 2 stored, or no version row at all (read as 0): no step exists.
class DatabaseStartBelow3Test : public DatabaseStartTest, public testing::WithParamInterface<int> {};

TEST_P(DatabaseStartBelow3Test, TellsTheFailureAndChangesNothing) {
    const int version = GetParam();
    // Builds version 3 tables, then either stores 2 or deletes the version row, which then reads
    // as 0.
    ASSERT_TRUE(PrepareInChildProcess([version](TOVISDatabase& db) {
        return BuildSchema(db.MySQL, 3) &&
               Exec(db.MySQL, version == 0 ? "DELETE FROM System"
                                           : "UPDATE System SET SYSTEM_Version=" + std::to_string(version));
    }));
    ASSERT_TRUE(Database.ConnectMySQL());
    // The info text joins string table entries 1106 and 1107 with a line end; the error follows
    // it.
    EXPECT_EQ(Messages.Messages,
              (std::vector<TRecordedMessage>{
                  {"info", LoadStr(1106) + "\n" + LoadStr(1107)},
                  {"error", "There has been an error during database update"}}));
    // The stored version stays as prepared, 2 or 0.
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(Database.MySQL), version);
    // IUConfigsRead keeps its version 3 layout, 24 columns fewer than at version 10.
    EXPECT_EQ(Columns(Database.MySQL, "IUConfigsRead").size(), ExpectedColumns("IUConfigsRead").size() - 24);
}

INSTANTIATE_TEST_SUITE_P(Versions, DatabaseStartBelow3Test, testing::Values(2, 0));

TEST_F(DatabaseStartTest, FailedTableCreationLeavesNoDatabaseBehind) {
    QTemporaryDir scripts;
    ASSERT_TRUE(scripts.isValid());
    // The column type does not exist, so creating UserConfigs fails.
    std::ofstream(scripts.filePath("SCRIPT_USERCONFIG").toStdString()) << "CREATE TABLE UserConfigs (x NOSUCHTYPE);";
    // The temporary folder is searched before the built-in :/sql resources, so only this one
    // script is replaced; the search path is restored right after connecting.
    QDir::setSearchPaths("sql", {scripts.path(), ":/sql"});
    const bool connected = Database.ConnectMySQL();
    QDir::setSearchPaths("sql", {":/sql"});

    EXPECT_FALSE(connected);
    EXPECT_EQ(Database.MySQL, nullptr);
    // String 1154, filled with the data folder path and a trailing /.
    EXPECT_EQ(Database.ConnectFailure, LoadStr(1154).arg(QString::fromStdString(DataFolder().string() + "/")));
    // Nothing half-built is left: the next start builds the folder afresh.
    EXPECT_FALSE(std::filesystem::exists(DataFolder()));
    // No sibling folder with .new appended remains either.
    EXPECT_FALSE(std::filesystem::exists(DataFolder().string() + ".new"));
}

TEST_F(DatabaseStartTest, DataFolderThatCannotBeCreatedStartsNoServer) {
    const QByteArray programFolder = qgetenv("OVIS_PROGRAM_DIR");
    // Points the program folder at one that does not exist; it is restored right after the
    // attempt, so the second connect uses the real folder.
    qputenv("OVIS_PROGRAM_DIR", programFolder + "/missing/folder/");
    const bool connected = Database.ConnectMySQL();
    qputenv("OVIS_PROGRAM_DIR", programFolder);

    EXPECT_FALSE(connected);
    EXPECT_EQ(Database.MySQL, nullptr);
    // No server was started, so this process can still start it.
    EXPECT_TRUE(Database.ConnectMySQL());
}

}  // namespace
