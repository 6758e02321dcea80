// Reading the older Access database file without any server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "configuration_suite/database/AccessDatabase.h"

namespace {

// Builds a fixture's path from OV_SOURCE_DIR, which is set at build time, so the fixtures are
// found whatever the working directory is.
std::string Fixture(const char* file) {
    return (std::filesystem::path(OV_SOURCE_DIR) / "tests/suite/database/access" / file).string();
}

TEST(AccessDatabaseTest, ListsUserTablesAndReadsFieldsWithTheirTypes) {
    TDatabaseModule module;
    ASSERT_TRUE(module.OVISConnection.Open(Fixture("ovis-templates.mdb")));
    std::vector<std::string> names = module.OVISConnection.GetTableNames();
    // The names are sorted before comparing, so the test does not depend on the order in which
    // GetTableNames lists the tables.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"IUConfigs", "IUConfigsRead", "IUConfigsWrite", "KnownProducts",
                                               "UserConfigs"}));

    ASSERT_TRUE(module.KnownProductsTable.Open());
    EXPECT_EQ(module.KnownProductsTable.RecordCount(), 3);
    TAccessRecord record;
    ASSERT_TRUE(module.KnownProductsTable.Next(record));
    // KnownProducts rows have nine fields. The types array below gives their expected kinds in
    // column order.
    ASSERT_EQ(record.size(), 9u);
    using T = TAccessFieldType;
    const T types[] = {T::Text, T::Integer, T::Integer, T::Text, T::Integer, T::Integer, T::Integer, T::Integer,
                       T::DateTime};
    for (size_t i = 0; i < record.size(); ++i) {
        EXPECT_EQ(record[i].Type, types[i]) << i;
        EXPECT_FALSE(record[i].IsNull) << i;
    }
    // The leading zero shows that the first field is read as text, not as a number. The integer in
    // field 2 also comes back as its text "18".
    EXPECT_EQ(record[0].Text, "06120457");
    EXPECT_EQ(record[2].Text, "18");
    // DateTime is a floating value, so it is compared with EncodeDateTime's result within 1e-9
    // rather than exactly.
    EXPECT_NEAR(record[8].DateTime, EncodeDateTime(2006, 11, 20, 14, 32, 10), 1e-9);
    ASSERT_TRUE(module.KnownProductsTable.Next(record));
    ASSERT_TRUE(module.KnownProductsTable.Next(record));
    // After the three rows counted by RecordCount, Next returns false.
    EXPECT_FALSE(module.KnownProductsTable.Next(record));

    // Read row 9: NULL in a Text, a Date/Time, a Long Integer and a Double field.
    ASSERT_TRUE(module.IUConfigsReadTable.Open());
    // Two calls to Next reach the file's second row, whose id is 9.
    ASSERT_TRUE(module.IUConfigsReadTable.Next(record));
    ASSERT_TRUE(module.IUConfigsReadTable.Next(record));
    // A read row has 48 fields. Only the four positions named here may be NULL, and every other
    // field of this row must have a value.
    ASSERT_EQ(record.size(), 48u);
    EXPECT_EQ(record[0].Text, "9");
    for (size_t i = 0; i < record.size(); ++i)
        EXPECT_EQ(record[i].IsNull, i == 7 || i == 22 || i == 24 || i == 29) << i;
    EXPECT_EQ(record[28].Type, T::Float);
    EXPECT_EQ(record[28].Text, "12.5");
    EXPECT_EQ(record[37].Text, "0.75");
}

TEST(AccessDatabaseTest, FileOrTableThatCannotBeReadIsAnError) {
    TDatabaseModule module;
    EXPECT_FALSE(module.OVISConnection.Open(Fixture("not-an-mdb.mdb")));
    EXPECT_FALSE(module.OVISConnection.Errors.empty());
    EXPECT_FALSE(module.OVISConnection.Connected());
    // A failed Open leaves nothing connected, so the table list is empty and any table Open fails
    // with this fixed text.
    EXPECT_TRUE(module.OVISConnection.GetTableNames().empty());
    EXPECT_FALSE(module.KnownProductsTable.Open());
    EXPECT_EQ(module.KnownProductsTable.Error, "the database is not open");

    ASSERT_TRUE(module.OVISConnection.Open(Fixture("ovis-basic.mdb")));
    // ovis-basic.mdb has no UserConfigs table, so Open fails with an error that names the table.
    EXPECT_FALSE(module.UserConfigsTable.Open());
    EXPECT_EQ(module.UserConfigsTable.Error, "no table UserConfigs");
    // A failed Open of a missing file leaves the connection closed, even though ovis-basic.mdb was
    // open just before.
    EXPECT_FALSE(module.OVISConnection.Open(Fixture("missing.mdb")));
    EXPECT_FALSE(module.OVISConnection.Connected());
}

}  // namespace
