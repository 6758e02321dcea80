// The Ultrax frame without a product: its pulse-weight texts and the
// pulse-weight catalogue us.xml, with its errors in the log.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>

#include "configuration_suite/configuration/FrameRBU_Ultrax.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/common/CapturedLog.h"

namespace {

// The old us.xml beside the program is removed first so that no earlier case's file survives. A
// null array then leaves no file at all, which is how the NoFile case gets a missing catalogue.
void WriteCatalogue(const QByteArray& text) {
    const QString path = GetProgramFolder() + QStringLiteral("us.xml");
    QFile::remove(path);
    if (text.isNull()) return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(FrameRBU_Ultrax, PulseWeightTexts) {
    TFrameRBU_Ultrax frame(nullptr);
    auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("editPW"));
    const std::pair<const char*, QString> items[] = {{"N1Lp1", "1 L/p"},       {"N25Lp1", "2.5 L/p"},
                                                     {"N10Lp1", "10 L/p"},     {"N25Lp2", "25 L/p"},
                                                     {"N100Lp1", "100 L/p"},   {"N250Lp1", "250 L/p"}};
    // The weights are in tenths of a litre: 1 L/p is 10 and 250 L/p is 2500.
    const int weights[] = {10, 25, 100, 250, 1000, 2500};
    for (size_t i = 0; i < std::size(items); ++i) {
        frame.findChild<QAction*>(QString::fromLatin1(items[i].first))->trigger();
        EXPECT_EQ(edit->text(), items[i].second);
        EXPECT_EQ(frame.PulseWeight, weights[i]);
    }
    // 40 tenths shows as 4 L/p, a weight none of the actions offers. Without a read of a product,
    // Qp stays 0, the serial number stays empty and there are no alarms.
    frame.SetPulseWeight(40);
    EXPECT_EQ(edit->text(), QStringLiteral("4 L/p"));
    EXPECT_EQ(frame.GetQp(), 0);
    EXPECT_TRUE(frame.GetSerialNumber().isEmpty());
    EXPECT_FALSE(frame.HasAlarms());
}

struct CatalogueCase {
    const char* name;
    QByteArray file;  // null: no file
    int qp;
    int pulseWeight;
    int divider;
    const char* logged;  // the "Errors" line expected, or null
};

void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }

class UltraxCatalogue : public testing::TestWithParam<CatalogueCase> {};

// Each entry serves a case below. The q values " 600" and "1500.0" do not match as text, so the
// first node matching 1500 is the third. Its repeated weight 25 gives the first divider, 3, and
// the comment and the processing instruction are passed over. A zero divider, "x" and "ten" are
// read errors, and "ten" ends the 2500 search even though a valid weight 10 follows it. The second
// 1500 node is never searched, so its 1000 is not found.
const QByteArray kCatalogue = R"(<?xml version="1.0"?>
<us>
  <!-- nominal flows -->
  <q value=" 600"><p pw="10" fdiv="7"/></q>
  <q value="1500.0"><p pw="10" fdiv="8"/></q>
  <q value="1500">
    <p pw="10" fdiv="1"/>
    <?note?>
    <p pw="25" fdiv="3"/>
    <p pw="25" fdiv="4"/>
    <p pw="100" fdiv="0"/>
    <p pw="250" fdiv="x"/>
  </q>
  <q value="1500"><p pw="1000" fdiv="9"/></q>
  <q value="2500"><p pw="ten" fdiv="1"/><p pw="10" fdiv="2"/></q>
</us>
)";

TEST_P(UltraxCatalogue, Divider) {
    const CatalogueCase& c = GetParam();
    WriteCatalogue(c.file);
    TFrameRBU_Ultrax frame(nullptr);
    // The log is captured only after the frame is built, so the check covers what the lookup
    // itself logs. When no message is expected, the Errors text must be empty.
    const TCapturedLog log;
    EXPECT_EQ(frame.SeekUltraxConfiguration(c.qp, c.pulseWeight), c.divider);
    const std::string errors = log.Text(QStringLiteral("Errors - "));
    if (c.logged != nullptr)
        EXPECT_NE(errors.find(std::string("Errors - ") + c.logged), std::string::npos) << errors;
    else
        EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UltraxCatalogue,
    testing::Values(CatalogueCase{"Found", kCatalogue, 1500, 10, 1, nullptr},
                    CatalogueCase{"FirstOfTwoEqualWeights", kCatalogue, 1500, 25, 3, nullptr},
                    CatalogueCase{"OnlyTheFirstQpNode", kCatalogue, 1500, 1000, 0, "Unable to find class node"},
                    CatalogueCase{"QpMissing", kCatalogue, 1501, 10, 0, "Unable to find product node"},
                    CatalogueCase{"QpWithBlanksOrDecimalsNotMatched", kCatalogue, 600, 10, 0,
                                  "Unable to find product node"},
                    CatalogueCase{"DividerZero", kCatalogue, 1500, 100, 0, "Cannot read"},
                    CatalogueCase{"DividerNotAnInteger", kCatalogue, 1500, 250, 0, "Cannot read"},
                    CatalogueCase{"WeightNotAnInteger", kCatalogue, 2500, 10, 0, "Cannot read"},
                    CatalogueCase{"NoFile", QByteArray(), 1500, 10, 0, "Cannot read"},
                    CatalogueCase{"NotXml", QByteArray("<us><q value=\"1500\">"), 1500, 10, 0, "Cannot read"},
                    CatalogueCase{"NoChildren", QByteArray("<us/>"), 1500, 10, 0, "Unable to find product node"}),
    [](const testing::TestParamInfo<CatalogueCase>& info) { return std::string(info.param.name); });

TEST(FrameRBU_Ultrax, DeliveredCatalogueHasEveryWeightOfThreeNominalFlows) {
    QFile::remove(GetProgramFolder() + QStringLiteral("us.xml"));
    // Replaces any test file with the delivered catalogue. Each of the three flows must give every
    // one of the six weights a divider from 1 to 255, the range of the one-byte Flow_Fdiv.
    ASSERT_TRUE(QFile::copy(QStringLiteral(OV_SAMPLE_PRODUCTS_DIR "/us.xml"), GetProgramFolder() + QStringLiteral("us.xml")));
    TFrameRBU_Ultrax frame(nullptr);
    for (int qp : {600, 1500, 2500})
        for (int weight : {10, 25, 100, 250, 1000, 2500}) {
            const int divider = frame.SeekUltraxConfiguration(qp, weight);
            EXPECT_GT(divider, 0) << qp << " " << weight;
            EXPECT_LE(divider, 255) << qp << " " << weight;  // Flow_Fdiv is one byte
        }
}

}  // namespace
