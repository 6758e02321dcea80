/*
 * Checks TSensibility's coefficient table. FindQp returns the group of references for one Qp, and
 * GetSensibility picks a coefficient by Qp, zero-based position in that group and temperature. The
 * parameterised cases compare exact float values, and the last test expects 0.0 and a logged error
 * for lookups outside the table.
 */
#include "configuration_suite/calibration/Sensibility.h"

#include <gtest/gtest.h>

#include "tests/suite/common/CapturedLog.h"

namespace {

TEST(SensibilityTest, GroupsListTheirReferencesInTableOrder) {
    const TSensibility table;
    const SensibilityArray* group = table.FindQp(600);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->size(), 4u);
    EXPECT_EQ((*group)[0].Ref, "Qp 0.6 L110");
    EXPECT_EQ((*group)[1].Ref, "Qp 0.6 L130");
    EXPECT_EQ((*group)[2].Ref, "Qp 0.6 V2 L130 (Qp 1.5 housing)");
    // Positions 2 and 3 share a reference name, yet the cases below give them different
    // coefficients, so lookup is by position and not by name.
    EXPECT_EQ((*group)[3].Ref, (*group)[2].Ref);
    EXPECT_EQ(table.FindQp(1000), nullptr);
    int references = 0;
    // Seven groups hold 25 references in all. A Qp between them, such as 1000, has no group.
    for (int qp : {600, 1500, 2500, 3500, 6000, 10000, 15000}) {
        ASSERT_NE(table.FindQp(qp), nullptr) << qp;
        references += static_cast<int>(table.FindQp(qp)->size());
    }
    EXPECT_EQ(references, 25);
    EXPECT_EQ(table.FindQp(15000)->back().Ref, "Qp 15 Dn50 L270 F");
}

struct SensibilityCase {
    int qp, position, temperature;
    float expected;  // the float nearest to the table's decimal
};

class SensibilityCases : public ::testing::TestWithParam<SensibilityCase> {};

TEST_P(SensibilityCases, GiveTheCoefficientOfThePositionAndTemperature) {
    const SensibilityCase c = GetParam();
    const double value = TSensibility().GetSensibility(c.qp, c.position, c.temperature);
    // The float comparison checks the table entry. The double comparison below shows the value was
    // stored as a float.
    EXPECT_EQ(static_cast<float>(value), c.expected);
    // Widened exactly from the stored float.
    EXPECT_EQ(value, static_cast<double>(c.expected));
}

// Positions count from 0: Qp 600 accepts positions 0 to 3, matching its four references.
INSTANTIATE_TEST_SUITE_P(
    Table, SensibilityCases,
    ::testing::Values(
        // Equal names at positions 2 and 3, different coefficients.
        SensibilityCase{600, 3, 1, -3.44f}, SensibilityCase{600, 2, 1, -3.48f},
        SensibilityCase{600, 0, 1, -2.31f}, SensibilityCase{600, 0, 2, -2.53f},
        SensibilityCase{10000, 1, 2, -1.0849537f}, SensibilityCase{10000, 3, 2, -1.0849537f},
        SensibilityCase{10000, 2, 2, -1.6069193f}, SensibilityCase{6000, 2, 1, -1.2742099f},
        SensibilityCase{15000, 1, 1, -0.94769627f},
        // Any temperature but 1 is the 50 °C coefficient.
        SensibilityCase{1500, 1, 0, -1.41f}, SensibilityCase{1500, 1, 3, -1.41f},
        SensibilityCase{1500, 1, 2, -1.41f}, SensibilityCase{1500, 1, 1, -1.37f}));

TEST(SensibilityTest, OutsideTheTableGivesZeroAndAnErrorLine) {
    // Created before the lookups so that their error lines land in the captured file.
    const TCapturedLog log;
    const TSensibility table;
    EXPECT_EQ(table.GetSensibility(1000, 0, 1), 0.0);
    // Position 2 is outside the Qp 1500 group, which therefore holds at most two references.
    EXPECT_EQ(table.GetSensibility(1500, 2, 1), 0.0);
    EXPECT_EQ(table.GetSensibility(1500, -1, 1), 0.0);
    EXPECT_NE(log.Text(QStringLiteral("Errors - TSensibility::GetSensibility")), "");
}

}  // namespace
