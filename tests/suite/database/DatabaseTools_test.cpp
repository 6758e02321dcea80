/*
 * Checks the static database helpers: converting dates to and from the server's text form, what
 * each helper returns without a connection, how script text is split and run, and reading and
 * writing the version row. The ExecuteScriptTest cases share one database and drop tables t1 and
 * t2 before use.
 */
#include "configuration_suite/database/DatabaseTools.h"

#include <gtest/gtest.h>

#include "mbus/ConversionTools.h"
#include "tests/suite/database/rig/SharedDatabaseTest.h"

namespace {

TEST(DatabaseToolsTest, DateTimesToAndFromSQLText) {
    const TDateTime value = EncodeDateTime(2026, 2, 28, 23, 5, 9);
    EXPECT_EQ(TDatabaseTools::DateTimeToSQL(value), "2026-02-28 23:05:09");
    EXPECT_EQ(TDatabaseTools::SQLToDateTime("2026-02-28 23:05:09"), value);
    // Separators are not read, only positions.
    EXPECT_EQ(TDatabaseTools::SQLToDateTime("2026/02/28T23h05m09"), value);
    // Empty text and all-zero text both give 0, meaning no date.
    EXPECT_EQ(TDatabaseTools::SQLToDateTime(""), 0);
    EXPECT_EQ(TDatabaseTools::SQLToDateTime("0000-00-00 00:00:00"), 0);
    // The server also keeps dates with a zero part: no date.
    for (const char* partlyZero : {"2007-05-00 10:00:00", "2007-00-12 10:00:00", "0000-05-12 10:00:00"})
        EXPECT_EQ(TDatabaseTools::SQLToDateTime(partlyZero), 0) << partlyZero;
    // 30 February is out of range, letters are not digits, and the last text has no time part;
    // each of the three throws EConvertError.
    for (const char* bad : {"2026-02-30 00:00:00", "abcd-02-28 00:00:00", "2026-02-28"})
        EXPECT_THROW(TDatabaseTools::SQLToDateTime(bad), EConvertError) << bad;
}

TEST(DatabaseToolsTest, WithoutConnectionNothingRunsAndNothingCrashes) {
    int count = 7;
    MYSQL_RES* result = nullptr;
    // With a null connection the query fails, and the result pointer stays null.
    EXPECT_FALSE(TOVISDatabase::ExecuteQueryMySQL(nullptr, "SELECT 1", count, result, true));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(nullptr), 0);
    EXPECT_EQ(TDatabaseTools::LastestIdentity(nullptr), 0);
    EXPECT_EQ(TDatabaseTools::GetLastMySQLError(nullptr), "");
    EXPECT_FALSE(TDatabaseTools::ExecuteScriptText(nullptr, "CREATE TABLE x (a INT);"));
}

class ExecuteScriptTest : public SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        // Only with a connection: drops any t1 and t2 that earlier tests left on the shared
        // database.
        if (MySQL != nullptr) {
            ASSERT_TRUE(Exec(MySQL, "DROP TABLE IF EXISTS t1, t2"));
        }
    }
    // In LIKE, _ matches any single character, so both t1 and t2 are listed.
    TRows Tables() { return Rows(MySQL, "SHOW TABLES LIKE 't_'"); }
};

TEST_F(ExecuteScriptTest, SplitsAtSemicolonsAndRunsEveryPiece) {
    struct Case {
        const char* Script;
        bool Result;
        TRows Tables;
    };
    const Case cases[] = {
        // The only statement lacks ';' and runs whole, line ends included.
        {"CREATE TABLE t1 (a INT)\r\n\r\n", true, {{"t1"}}},
        // A piece of 10 characters or fewer runs like the others.
        {"DO 1;\r\nCREATE TABLE t1 (a INT);\r\nDO 2;CREATE TABLE t2 (a INT);", true, {{"t1"}, {"t2"}}},
        // Line ends after the last statement are dropped.
        {"CREATE TABLE t1 (a INT);\r\n\r\n\r\n", true, {{"t1"}}},
        {"CREATE TABLE t1 (a INT);\nCREATE TABLE t2 (a INT);\n", true, {{"t1"}, {"t2"}}},
        // The first failure stops the script.
        {"CREATE TABLE t1 (a INT);\r\nCREATE TABLE t1 (a INT);\r\nCREATE TABLE t2 (a INT);", false, {{"t1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        // The cases share the database, so each one starts without t1 and t2.
        ASSERT_TRUE(Exec(MySQL, "DROP TABLE IF EXISTS t1, t2"));
        EXPECT_EQ(TDatabaseTools::ExecuteScriptText(MySQL, c.Script), c.Result);
        EXPECT_EQ(Tables(), c.Tables);
    }
}

TEST_F(ExecuteScriptTest, VersionRowMissingReadsZero) {
    ASSERT_TRUE(Exec(MySQL, "DELETE FROM System"));
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 0);
    // Updating needs an existing row, so it fails until CreateDatabaseVersionMySQL has inserted
    // one.
    EXPECT_FALSE(TDatabaseTools::UpdateDatabaseVersionMySQL(MySQL, 10));
    EXPECT_TRUE(TDatabaseTools::CreateDatabaseVersionMySQL(MySQL, 10));
    EXPECT_TRUE(TDatabaseTools::UpdateDatabaseVersionMySQL(MySQL, 10)) << "the same version again";
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 10);
    EXPECT_FALSE(TDatabaseTools::ExecuteScript(MySQL, "SCRIPT_NONE"));
}

}  // namespace
