/*
 * Exercises TMySQLQuery against the shared database. SetUp empties UserConfigs and seeds three
 * names, and each test then opens a statement and reads it through the same sequence: Open sets
 * Active, RecordCount and FieldNames, and FieldByName reads the current row while Next advances
 * RecNo. The tests cover lookup by alias and by column name regardless of case, NULL and unknown
 * fields reading as empty, integer and date conversion, failing or result-less statements reading
 * as empty, and a second Open or a Close discarding the earlier result.
 */
#include "configuration_suite/database/MySQLQuery.h"

#include <gtest/gtest.h>

#include "tests/suite/database/rig/SharedDatabaseTest.h"

namespace {

class MySQLQueryTest : public SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        // Seeding needs a live connection, so without one the rows are simply not written.
        if (MySQL == nullptr) return;
        ASSERT_TRUE(Exec(MySQL, "DELETE FROM UserConfigs"));
        // Names go in as b, a, c so that the sorted cases prove ORDER BY rather than insertion
        // order.
        for (const char* name : {"b", "a", "c"})
            ASSERT_TRUE(Exec(MySQL, std::string("INSERT INTO UserConfigs(USERCONFIG_Name, USERCONFIG_CreationDate) "
                                                "VALUES('") + name + "', '2026-12-12 14:05:09')"));
    }
};

// What the caller pattern reads: one text per row of the named field.
std::vector<std::string> ReadAll(TMySQLQuery& query, const std::string& field) {
    // Reads the current row and then steps, once per row, so three rows leave RecNo at 3, which
    // equals RecordCount as checked after the call.
    std::vector<std::string> texts;
    for (int i = 0; i < query.RecordCount; ++i) {
        texts.push_back(query.FieldByName(field));
        query.Next();
    }
    return texts;
}

TEST_F(MySQLQueryTest, ReadsRowsByColumnName) {
    struct Case {
        const char* Select;
        const char* Field;
        std::vector<std::string> Texts;
    };
    // The cases are an alias, a real column name in different case, no matching row, a NULL column
    // that SetUp never filled, and an unknown field name, each of which reads as an empty text.
    const Case cases[] = {
        {"SELECT USERCONFIG_ID as id,USERCONFIG_Name as name FROM UserConfigs ORDER BY USERCONFIG_Name", "name",
         {"a", "b", "c"}},
        {"SELECT USERCONFIG_Name FROM UserConfigs ORDER BY USERCONFIG_Name", "userconfig_NAME", {"a", "b", "c"}},
        {"SELECT USERCONFIG_Name as name FROM UserConfigs WHERE USERCONFIG_Name='z'", "name", {}},
        {"SELECT USERCONFIG_InputPulseWeight as p FROM UserConfigs WHERE USERCONFIG_Name='a'", "p", {""}},
        {"SELECT USERCONFIG_Name as name FROM UserConfigs WHERE USERCONFIG_Name='a'", "nosuchcolumn", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Select);
        TMySQLQuery query(MySQL);
        EXPECT_TRUE(query.Open(c.Select));
        EXPECT_TRUE(query.Active);
        EXPECT_EQ(query.RecordCount, static_cast<int>(c.Texts.size()));
        EXPECT_EQ(ReadAll(query, c.Field), c.Texts);
        EXPECT_EQ(query.RecNo, query.RecordCount);
        EXPECT_FALSE(query.Next()) << "past the last row";
        // Past the last row, even a known field reads as empty.
        EXPECT_EQ(query.FieldByName(c.Field), "");
    }
}

TEST_F(MySQLQueryTest, ConvertsIntegersAndDates) {
    TMySQLQuery query(MySQL);
    query.Open("SELECT USERCONFIG_ID as id, USERCONFIG_InputPulseWeight, USERCONFIG_CreationDate, USERCONFIG_Name "
               "FROM UserConfigs WHERE USERCONFIG_Name='a'");
    // The alias is "id" but "ID" is asked for, so integer lookup ignores case too.
    EXPECT_GT(query.FieldAsInteger("ID"), 0);
    // The seeded row leaves this column NULL, and NULL converts to 0, as does a text with no
    // number.
    EXPECT_EQ(query.FieldAsInteger("USERCONFIG_InputPulseWeight"), 0) << "NULL";
    EXPECT_EQ(query.FieldAsInteger("USERCONFIG_Name"), 0) << "no number";
    EXPECT_EQ(query.FieldAsDateTime("USERCONFIG_CreationDate"), EncodeDateTime(2026, 12, 12, 14, 5, 9));
    EXPECT_EQ(query.FieldAsDateTime("missing"), 0);
}

TEST_F(MySQLQueryTest, FailingSelectGivesNoColumnsNoRows) {
    TMySQLQuery query(MySQL);
    // A select naming an unknown column still counts as opened and active, but it yields no
    // columns and no rows.
    EXPECT_TRUE(query.Open("SELECT nosuchcolumn FROM UserConfigs"));
    EXPECT_TRUE(query.Active);
    EXPECT_TRUE(query.FieldNames.empty());
    EXPECT_EQ(query.RecordCount, 0);
    EXPECT_FALSE(query.Next());
    EXPECT_EQ(query.FieldByName("nosuchcolumn"), "");

    // A statement without result set is as empty.
    TMySQLQuery noResult(MySQL);
    // "DO 1" succeeds without producing a result set.
    noResult.Open("DO 1");
    EXPECT_TRUE(noResult.FieldNames.empty());
    EXPECT_EQ(noResult.RecordCount, 0);
    EXPECT_FALSE(noResult.Next());
}

TEST_F(MySQLQueryTest, SecondOpenReplacesTheFirstAndCloseEndsReading) {
    TMySQLQuery query(MySQL);
    query.Open("SELECT USERCONFIG_Name as first FROM UserConfigs");
    // DESC makes "c" the first row, so reading "c" proves the second statement's result replaced
    // the first.
    query.Open("SELECT USERCONFIG_Name as second FROM UserConfigs ORDER BY USERCONFIG_Name DESC");
    EXPECT_EQ(query.FieldNames, std::vector<std::string>{"second"});
    EXPECT_EQ(query.FieldByName("second"), "c");
    EXPECT_EQ(query.FieldByName("first"), "");
    EXPECT_TRUE(query.Close());
    EXPECT_FALSE(query.Active);
    EXPECT_FALSE(query.Next());
    EXPECT_EQ(query.FieldByName("second"), "");
    // Closing an already closed query still reports success.
    EXPECT_TRUE(query.Close());
}

}  // namespace
