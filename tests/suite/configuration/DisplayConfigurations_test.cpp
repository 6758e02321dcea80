// The display-configuration catalogue over small catalogue files and over the
// one delivered beside the sample products.
#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "configuration_suite/configuration/DisplayConfigurations.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

// A null array leaves no dc.xml at all (the missing-file case), while an empty but non-null array
// would leave an empty file.
void WriteCatalogue(const QByteArray& text) {
    const QString path = GetProgramFolder() + QStringLiteral("dc.xml");
    QFile::remove(path);
    if (text.isNull()) return;
    QFile file(path);
    // ASSERT here returns only from this helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Copies the records through the public accessors, so whole lists can be compared with operator==.
std::vector<TDisplayConfiguration> Records(const TDisplayConfigurations& catalogue) {
    std::vector<TDisplayConfiguration> records;
    for (int i = 0; i < catalogue.GetCount(); ++i) records.push_back(catalogue.GetConfiguration(i));
    return records;
}

// Comments and a processing instruction sit between elements, and the case table expects them to
// be ignored. Class 10 appears twice in the first KT21 node, and a second KT21 node holds class
// 11. Fenwira has one entry whose eng_dec is no number, and KTWave2 starts with a class whose
// value is no integer.
const QByteArray kKT21 = R"(<?xml version="1.0"?>
<dc>
  <!-- standard calculator -->
  <product type="KT21">
    <class value="10">
      <c unit="kWh" eng_dec="0" vol_dec="2" fdiv="1"/>
      <?note first class?>
      <c unit="MWh" eng_dec="3" vol_dec="2" fdiv="1"/>
    </class>
    <class value="10"><c unit="GJ" eng_dec="1" vol_dec="1" fdiv="1"/></class>
    <class value="25">
      <c unit="GJ" eng_dec="3" vol_dec="2" fdiv="1"/>
      <c unit="kwh" eng_dec="3" vol_dec="2" fdiv="1"/>
      <c unit="MWh" eng_dec="2" vol_dec="1" fdiv="70000"/>
      <c unit="MWh" eng_dec="2" vol_dec="1" fdiv="70000"/>
    </class>
  </product>
  <product type="KT21"><class value="11"><c unit="kWh" eng_dec="0" vol_dec="0" fdiv="1"/></class></product>
  <product type="KT25Hydrometer"><class value="3"><c unit="kWh" eng_dec="0" vol_dec="3" fdiv="1"/></class></product>
  <product type="KT25"><class value="3"><c unit="MWh" eng_dec="3" vol_dec="3" fdiv="1"/></class></product>
  <product type="Fenwira">
    <class value="1500">
      <c unit="kWh" eng_dec="x" vol_dec="3" fdiv="1"/>
      <c unit="kWh" eng_dec="0" vol_dec="3" fdiv="1"/>
      <c unit="kWh" eng_dec="0" vol_dec="2" fdiv="10"/>
    </class>
  </product>
  <product type="KTWave2"><class value="many"/><class value="1500"><c unit="kWh" eng_dec="3" vol_dec="3" fdiv="1"/></class></product>
</dc>
)";

struct SeekCase {
    const char* name;
    QByteArray file;  // null: no file
    int productType;
    bool flowHydrometer;
    int value;
    // As built in the table: energy unit code, energy decimals, volume decimals, divider; "kWh"
    // with 0, 2 and 1 gives {0, 0, 2, 1}.
    std::vector<TDisplayConfiguration> records;
};

class SeekConfigurations : public testing::TestWithParam<SeekCase> {};

TEST_P(SeekConfigurations, FindsTheRecordsOfTheFirstProductAndClassNode) {
    const SeekCase& c = GetParam();
    WriteCatalogue(c.file);
    TDisplayConfigurations catalogue;
    // An earlier search's result never survives the next one.
    WriteCatalogue(kKT21);
    // Fills the catalogue with KT21 class 10's two records first, so a case expecting none shows
    // that they were cleared.
    ASSERT_EQ(catalogue.SeekConfigurations(1, false, 10), 2);
    // Written again between the searches, so the second search must read the file anew.
    WriteCatalogue(c.file);
    EXPECT_EQ(catalogue.SeekConfigurations(c.productType, c.flowHydrometer, c.value), int(c.records.size()));
    EXPECT_EQ(catalogue.GetCount(), int(c.records.size()));
    EXPECT_EQ(Records(catalogue), c.records);
}

// Product types in these cases are 1 for KT21, 2 for KT25 (2 with the hydrometer flag for
// KT25Hydrometer), 5 for Fenwira and 0 for KTWave2; 4 is listed nowhere. Only the first matching
// product node and its first matching class count: class 10 gives two records, not three, and
// class 11 of the second KT21 node gives none. "GJ" and lowercase "kwh" both give code 2. The
// Fenwira entry with eng_dec="x" is dropped and the rest are kept. KTWave2's non-integer class
// comes first and the case expects nothing, even though a later class 1500 has a record.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, SeekConfigurations,
    testing::Values(SeekCase{"KT21Class10", kKT21, 1, false, 10, {{0, 0, 2, 1}, {1, 3, 2, 1}}},
                    SeekCase{"ClassOfASecondProductNode", kKT21, 1, false, 11, {}},
                    SeekCase{"UnknownUnitsGiveCode2", kKT21, 1, false, 25,
                             {{2, 3, 2, 1}, {2, 3, 2, 1}, {1, 2, 1, 70000}, {1, 2, 1, 70000}}},
                    SeekCase{"KT25WithHydrometer", kKT21, 2, true, 3, {{0, 0, 3, 1}}},
                    SeekCase{"KT25", kKT21, 2, false, 3, {{1, 3, 3, 1}}},
                    SeekCase{"UnlistedType", kKT21, 4, false, 10, {}},
                    SeekCase{"BadConfigurationSkipped", kKT21, 5, false, 1500, {{0, 0, 3, 1}, {0, 0, 2, 10}}},
                    SeekCase{"NonIntegerClassValue", kKT21, 0, false, 1500, {}},
                    SeekCase{"MissingFile", QByteArray(), 1, false, 10, {}},
                    SeekCase{"NotXml", QByteArray("unit=kWh;eng_dec=0\n"), 1, false, 10, {}},
                    SeekCase{"EmptyDocument", QByteArray("<dc/>"), 1, false, 10, {}}),
    [](const testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

// A catalogue that is no XML or is cut short is told once, naming the file.
TEST(DisplayConfigurations, BrokenCatalogueIsToldAtTheFirstReadOnly) {
    TMessageRecorder messages;
    TDisplayConfigurations catalogue(&messages);
    // Cut just before the first "</class>", which leaves elements unclosed.
    WriteCatalogue(kKT21.left(kKT21.indexOf("</class>")));
    EXPECT_EQ(catalogue.SeekConfigurations(1, false, 10), 0);
    WriteCatalogue(QByteArray("unit=kWh;eng_dec=0\n"));
    // A second, new catalogue reading a different broken file adds no message, so the single
    // message holds across catalogue objects.
    EXPECT_EQ(TDisplayConfigurations(&messages).SeekConfigurations(1, false, 10), 0);
    const QString file = GetProgramFolder() + QStringLiteral("dc.xml");
    // String 14200 of the table, with the file's full path in place of its %1.
    EXPECT_EQ(messages.Messages, (std::vector<TRecordedMessage>{{"error", LoadStr(14200).arg(file)}}));
}

TEST(DisplayConfigurations, ChecksFindTheFirstEqualEntry) {
    WriteCatalogue(kKT21);
    TDisplayConfigurations catalogue;
    // Before any search the catalogue is empty, so every check gives -1.
    EXPECT_EQ(catalogue.CheckConfiguration(3, 2, 1, 1), -1);  // empty catalogue
    ASSERT_EQ(catalogue.SeekConfigurations(1, false, 25), 4);
    // Arguments are energy decimals, volume decimals, unit code and divider; they match the third
    // record, {1, 2, 1, 70000}, at index 2 and not its twin at 3.
    EXPECT_EQ(catalogue.CheckConfiguration(2, 1, 1, 70000), 2);
    // Records 0 and 1 are equal, and the first of them, index 0, is the answer.
    EXPECT_EQ(catalogue.CheckConfiguration(3, 2, 2, 1), 0);
    // kWh, code 0, is not in class 25; the lowercase "kwh" there was coded 2.
    EXPECT_EQ(catalogue.CheckConfiguration(3, 2, 0, 1), -1);
    // The Fenwira check compares only volume decimals and divider: (2, 1) matches record 0.
    EXPECT_EQ(catalogue.CheckFenwiraConfiguration(2, 1), 0);
    EXPECT_EQ(catalogue.CheckFenwiraConfiguration(1, 70000), 2);
    EXPECT_EQ(catalogue.CheckFenwiraConfiguration(1, 1), -1);
    // Outside the catalogue: an empty record, never a read past it.
    EXPECT_TRUE(catalogue.GetConfiguration(4) == TDisplayConfiguration{});
}

TEST(DisplayConfigurations, EnergyUnitCodes) {
    EXPECT_EQ(TDisplayConfigurations::EnergyUnitCode(QStringLiteral("kWh")), 0);
    EXPECT_EQ(TDisplayConfigurations::EnergyUnitCode(QStringLiteral("MWh")), 1);
    EXPECT_EQ(TDisplayConfigurations::EnergyUnitCode(QStringLiteral("GJ")), 2);
    // The comparison is case-sensitive; any text other than the three units, even an empty one,
    // gives 2.
    EXPECT_EQ(TDisplayConfigurations::EnergyUnitCode(QStringLiteral("kwh")), 2);
    EXPECT_EQ(TDisplayConfigurations::EnergyUnitCode(QString()), 2);
}

TEST(DisplayConfigurations, TheDeliveredCatalogue) {
    QFile delivered(QStringLiteral(OV_SAMPLE_PRODUCTS_DIR "/dc.xml"));
    ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
    WriteCatalogue(delivered.readAll());
    TDisplayConfigurations catalogue;
    // The samples' display defaults (kWh, 3 and 3 decimals, divider 1) are listed
    // for their nominal flow and pulse value.
    for (const auto& [type, value] : std::vector<std::pair<int, int>>{{0, 1500}, {5, 1500}, {1, 10}, {2, 10}}) {
        ASSERT_GT(catalogue.SeekConfigurations(type, false, value), 1) << type;
        // (3, 3, 0, 1) is the samples' default (energy decimals 3, volume decimals 3, kWh, divider
        // 1), expected as each class's first entry.
        EXPECT_EQ(catalogue.CheckConfiguration(3, 3, 0, 1), 0) << type;
    }
    for (int value : {10, 25, 100, 250, 1000, 2500, 10000}) {
        EXPECT_GE(catalogue.SeekConfigurations(1, false, value), 2) << value;
        EXPECT_GE(catalogue.SeekConfigurations(2, false, value), 2) << value;
    }
    // The same type 2 with the hydrometer flag, over its own class values.
    for (int value : {3, 5, 9, 10, 12, 15, 20, 30, 40, 50, 100, 200, 600})
        EXPECT_GE(catalogue.SeekConfigurations(2, true, value), 2) << value;
    ASSERT_GT(catalogue.SeekConfigurations(1, false, 100), 0);
    // For KT21 class 100 the default combination is not listed at all.
    EXPECT_EQ(catalogue.CheckConfiguration(3, 3, 0, 1), -1);
}

}  // namespace
