/*
 * Runs the schema upgrade from each older version up to 10 on the shared database, then checks the
 * columns, the stored version and the values that rows end up with. Each parameterised case builds
 * its starting schema, inserts two rows per configuration table, optionally adds one later column
 * holding 5 beforehand, and upgrades. A column that existed before keeps its values, NULL where
 * rows never set it, while a column added by the upgrade takes its default. Triggers that refuse
 * UPDATE make a step fail partway, to check that the stored version does not advance and that a
 * later run completes the work.
 */
#include "configuration_suite/database/DatabaseUpgrade.h"

#include <gtest/gtest.h>

#include "configuration_suite/database/DatabaseTools.h"
#include "tests/suite/database/rig/SharedDatabaseTest.h"

namespace {

// Each later column is checked in all three tables, under that table's prefix.
const char* const kConfigTables[][2] = {
    {"IUConfigsRead", "CONFIGREAD_"}, {"IUConfigsWrite", "CONFIGWRITE_"}, {"UserConfigs", "USERCONFIG_"}};

struct UpgradeCase {
    const char* Name;
    int From;
    // False builds the starting schema without the columns that LaterColumns marks with Version 6.
    bool WithSanitary;
    // A column present beforehand in IUConfigsRead, holding 5 in every row.
    const char* PresentColumn;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const UpgradeCase& c, std::ostream* os) { *os << c.Name; }

class DatabaseUpgradeTest : public SharedDatabaseTest, public testing::WithParamInterface<UpgradeCase> {
protected:
    // A product with one configuration entry, its read and written rows and
    // a template, holding only the columns of the first version.
    void InsertRows() {
        ASSERT_TRUE(Exec(MySQL, "INSERT INTO KnownProducts(KNOWNPROD_ManufacturerNumber) VALUES('00000001')"));
        ASSERT_TRUE(Exec(MySQL, "INSERT INTO IUConfigs(IUCONFIG_ManufacturerNumber, IUCONFIG_Status) VALUES('00000001', 1)"));
        // Two of each, so a SELECT DISTINCT returning a single value shows that every row got it.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Exec(MySQL, "INSERT INTO IUConfigsRead(CONFIGREAD_Config, CONFIGREAD_Application) VALUES(1, 3)"));
            ASSERT_TRUE(Exec(MySQL, "INSERT INTO IUConfigsWrite(CONFIGWRITE_Config, CONFIGWRITE_Application) VALUES(1, 3)"));
            ASSERT_TRUE(Exec(MySQL, "INSERT INTO UserConfigs(USERCONFIG_Name, USERCONFIG_Application) VALUES('t', 3)"));
        }
    }
};

TEST_P(DatabaseUpgradeTest, BringsColumnsAndDefaultsToVersion10) {
    const UpgradeCase& c = GetParam();
    ASSERT_TRUE(BuildSchema(MySQL, c.From, c.WithSanitary));
    if (c.PresentColumn != nullptr) {
        // Added before the rows are inserted; FDiv is an integer column, any other present column
        // a float.
        ASSERT_TRUE(Exec(MySQL, std::string("ALTER TABLE IUConfigsRead ADD COLUMN CONFIGREAD_") + c.PresentColumn +
                                    (std::string(c.PresentColumn) == "FDiv" ? " INTEGER" : " FLOAT")));
    }
    InsertRows();
    if (c.PresentColumn != nullptr) {
        ASSERT_TRUE(Exec(MySQL, std::string("UPDATE IUConfigsRead SET CONFIGREAD_") + c.PresentColumn + "=5"));
    }

    ASSERT_TRUE(TDatabaseUpgrade::UpgradeDatabase(MySQL, c.From, 10));

    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 10);
    for (const auto& [table, prefix] : kConfigTables) {
        EXPECT_EQ(Columns(MySQL, table), ExpectedColumns(table)) << table;
        for (const TLaterColumn& column : LaterColumns()) {
            const bool sanitary = column.Version == 6;
            // A column counts as present beforehand when its version is not above the start,
            // except that the Version 6 columns also need WithSanitary.
            const bool present = column.Version <= c.From && (c.WithSanitary || !sanitary);
            const bool presentHere =
                c.PresentColumn != nullptr && column.Suffix == std::string(c.PresentColumn) && table == kConfigTables[0][0];
            // The pre-added column keeps 5. A column present from the start stays NULL, since the
            // inserted rows never set it, and a column the upgrade adds gets its default. So
            // From6WithoutSanitary expects the default in the Version 6 columns, while
            // From6WithSanitary expects NULL there.
            const std::string expected = presentHere ? "5" : present ? "NULL" : column.Default;
            EXPECT_EQ(Rows(MySQL, std::string("SELECT DISTINCT ") + prefix + column.Suffix + " FROM " + table),
                      (TRows{{expected}}))
                << table << " " << column.Suffix;
        }
    }
}

// Test names use each case's Name field instead of an index.
INSTANTIATE_TEST_SUITE_P(
    FromVersions, DatabaseUpgradeTest,
    testing::Values(UpgradeCase{"From3", 3, true, nullptr}, UpgradeCase{"From4", 4, true, nullptr},
                    UpgradeCase{"From5", 5, true, nullptr}, UpgradeCase{"From6WithSanitary", 6, true, nullptr},
                    UpgradeCase{"From6WithoutSanitary", 6, false, nullptr}, UpgradeCase{"From7", 7, true, nullptr},
                    UpgradeCase{"From8", 8, true, nullptr}, UpgradeCase{"From9WithTvirtual1", 9, true, "Tvirtual1"},
                    // Step 4 cut short after its first column.
                    UpgradeCase{"From4CutShort", 4, true, "FDiv"}),
    [](const testing::TestParamInfo<UpgradeCase>& info) { return std::string(info.param.Name); });

class DatabaseUpgradeBelow3Test : public SharedDatabaseTest, public testing::WithParamInterface<int> {};

TEST_P(DatabaseUpgradeBelow3Test, FailsAndChangesNothing) {
    ASSERT_TRUE(BuildSchema(MySQL, 3));
    const TRows before = Columns(MySQL, "IUConfigsRead");
    // The stored version is 3, but the start passed is 2 or 0. The upgrade returns false and
    // leaves the columns and the stored version untouched.
    EXPECT_FALSE(TDatabaseUpgrade::UpgradeDatabase(MySQL, GetParam(), 10));
    EXPECT_EQ(Columns(MySQL, "IUConfigsRead"), before);
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 3);
}

INSTANTIATE_TEST_SUITE_P(Versions, DatabaseUpgradeBelow3Test, testing::Values(2, 0));

TEST_F(SharedDatabaseTest, UpgradeFromTheCurrentVersionRunsNoStep) {
    ASSERT_TRUE(BuildSchema(MySQL, 10));
    // With nothing to do, the upgrade still reports success.
    EXPECT_TRUE(TDatabaseUpgrade::UpgradeDatabase(MySQL, 10, 10));
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 10);
}

TEST_F(SharedDatabaseTest, Step9StoresVersion10OnlyWithAllTwelveColumns) {
    ASSERT_TRUE(BuildSchema(MySQL, 9));
    // Every UPDATE of the templates fails, so their Tvirtual columns get no default.
    ASSERT_TRUE(Exec(MySQL, "INSERT INTO UserConfigs(USERCONFIG_Name) VALUES('t')"));
    ASSERT_TRUE(Exec(MySQL, "CREATE TRIGGER refuse BEFORE UPDATE ON UserConfigs FOR EACH ROW SIGNAL SQLSTATE '45000'"));
    // Step 9 returns false and the stored version stays 9. EXPECT lets the test go on, so the
    // trigger is dropped for the tests that follow.
    EXPECT_FALSE(TDatabaseUpgrade::UpgradeVersion9(MySQL));
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 9);
    ASSERT_TRUE(Exec(MySQL, "DROP TRIGGER refuse"));
}

// Configuration entries 1 to count of one product.
void InsertEntries(int count) {
    // A free function has no fixture members, so it reaches the shared connection directly.
    MYSQL* mysql = SharedDatabase()->MySQL;
    ASSERT_TRUE(Exec(mysql, "INSERT INTO KnownProducts(KNOWNPROD_ManufacturerNumber) VALUES('00000001')"));
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(Exec(mysql, "INSERT INTO IUConfigs(IUCONFIG_ManufacturerNumber, IUCONFIG_Status) VALUES('00000001', 1)"));
}

TEST_F(SharedDatabaseTest, Step6FailsWhenItsStep5Fails) {
    ASSERT_TRUE(BuildSchema(MySQL, 6, false));
    // The UPDATE of step 5 is refused, so its columns get no default.
    InsertEntries(1);
    // A read row for the refused UPDATE to hit.
    ASSERT_TRUE(Exec(MySQL, "INSERT INTO IUConfigsRead(CONFIGREAD_Config) VALUES(1)"));
    ASSERT_TRUE(Exec(MySQL, "CREATE TRIGGER refuse BEFORE UPDATE ON IUConfigsRead FOR EACH ROW SIGNAL SQLSTATE '45000'"));
    EXPECT_FALSE(TDatabaseUpgrade::UpgradeDatabase(MySQL, 6, 10));
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 6);
    ASSERT_TRUE(Exec(MySQL, "DROP TRIGGER refuse"));
}

TEST_F(SharedDatabaseTest, AnUpgradeStoppedBetweenAlterAndUpdateGivesTheDefaultsWhenRunAgain) {
    ASSERT_TRUE(BuildSchema(MySQL, 4));
    InsertEntries(2);
    ASSERT_TRUE(Exec(MySQL, "INSERT INTO IUConfigsRead(CONFIGREAD_Config) VALUES(1),(2)"));
    ASSERT_TRUE(Exec(MySQL, "INSERT INTO IUConfigsWrite(CONFIGWRITE_Config) VALUES(1),(2)"));
    // The first start stops after the ALTER of IUConfigsWrite, before its UPDATE.
    ASSERT_TRUE(Exec(MySQL, "CREATE TRIGGER refuse BEFORE UPDATE ON IUConfigsWrite FOR EACH ROW SIGNAL SQLSTATE '45000'"));
    // The first run fails; the trigger is dropped right after so the second run can complete.
    EXPECT_FALSE(TDatabaseUpgrade::UpgradeDatabase(MySQL, 4, 10));
    ASSERT_TRUE(Exec(MySQL, "DROP TRIGGER refuse"));
    // The FDiv column of IUConfigsWrite was added but never filled: NULL in both rows.
    ASSERT_EQ(Rows(MySQL, "SELECT DISTINCT CONFIGWRITE_FDiv FROM IUConfigsWrite"), (TRows{{"NULL"}}));
    // A row a user stored meanwhile keeps its value.
    ASSERT_TRUE(Exec(MySQL, "UPDATE IUConfigsRead SET CONFIGREAD_FDiv=5 WHERE CONFIGREAD_Config=2"));

    // Starts from whatever version the failed run left stored.
    ASSERT_TRUE(TDatabaseUpgrade::UpgradeDatabase(MySQL, TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 10));
    EXPECT_EQ(TDatabaseTools::GetDatabaseVersionMySQL(MySQL), 10);
    EXPECT_EQ(Rows(MySQL, "SELECT DISTINCT CONFIGWRITE_FDiv, CONFIGWRITE_SanitaryValue FROM IUConfigsWrite"),
              (TRows{{"70000", "25"}}));
    // Config 1 gets the default 70000 while config 2 keeps its 5, so the rerun fills the rows
    // still NULL and leaves set values alone.
    EXPECT_EQ(Rows(MySQL, "SELECT CONFIGREAD_FDiv FROM IUConfigsRead ORDER BY CONFIGREAD_Config"),
              (TRows{{"70000"}, {"5"}}));
}

}  // namespace
