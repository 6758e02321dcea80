// The common sticker variables filled into a document of the recording label
// application, from known values and from the samples read on the simulated meter.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <functional>
#include <map>

#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/RecordingLabelApplication.h"
#include "tests/suite/common/SuiteRig.h"
#include "tests/suite/configuration/FrameProduct.h"

namespace {

// All 16 sticker names the frame fills. Some tests declare them all as the document's variables;
// others use subsets, reorderings or unknown names.
const QStringList kCommonNames = {
    "OVIS_APPLICATION", "OVIS_POSITION",    "OVIS_SECONDARY_ADDRESS", "OVIS_WM1_PULSE_WEIGHT", "OVIS_WM2_PULSE_WEIGHT",
    "OVIS_DAY",         "OVIS_MONTH",       "OVIS_YEAR_4D",           "OVIS_YEAR_2D",          "OVIS_HOUR",
    "OVIS_MINUT",       "OVIS_ENERGY_UNIT", "OVIS_PRIMARY_ADDRESS",   "OVIS_COOLING_THRESHOLD", "OVIS_PEAK_PERIOD",
    "OVIS_KT20_EMULATION"};

// A frame showing known values: combined, supply, secondary address 1234,
// 2.5 L and 250 L, 5 March 2009 at 08:07:09, MWh, primary address 250, 25 °C,
// peaks deactivated, no KT20 emulation.
class FrameStickers {
public:
    // The frame takes suite.Variables in the initializer list. This works because suite is
    // declared before frame, and members are built in declaration order.
    FrameStickers() : frame(suite.Variables.get(), 1500) {
        frame.SetApplication(1);
        frame.SetPosition(1);
        // "1234" is filled as "00001234", so the sticker pads the secondary address to eight
        // digits.
        Secondary(QStringLiteral("1234"));
        // With this construction, WM1 code 1 and WM2 code 5 show on the sticker as "2.5 L" and
        // "250 L".
        frame.SetWM1(1);
        frame.SetWM2(5);
        // The seconds given here appear on no sticker variable. Day, month and hour are filled
        // without leading zeros, while the two-digit year keeps one, as in "09".
        frame.SetDateTime(EncodeDateTime(2009, 3, 5, 8, 7, 9));
        frame.EnergyUnit = 1;
        frame.findChild<QSpinBox*>(QStringLiteral("spinPrimary"))->setValue(250);
        // With this construction, cooling code 1 fills as "25°C".
        frame.SetCoolingTh(1);
        frame.SetPeak(0);
        frame.SetKT20(0);
    }
    // Sets the secondary address through the edit's text, so the sticker reads what the edit
    // holds.
    void Secondary(const QString& text) { frame.findChild<QLineEdit*>(QStringLiteral("editSecondary"))->setText(text); }

    TScriptedSuite suite;
    TTestModelFrame frame;
    // Records what the frame sets on each declared document: value, whether it was set, and how
    // often it was printed.
    RecordingLabelApplication labels;
};

struct StickerCase {
    const char* name;
    // Runs after the constructor's known values; null keeps them.
    std::function<void(FrameStickers&)> change;  // after the known values
    // The document is declared with exactly these names, so they may include unknown or badly
    // cased names.
    QStringList variables;                       // of the document, in order
    // Maps each name that must be set to its exact text.
    std::map<QString, QString> filled;           // the others stay untouched
};
// Gives gtest the case name when it prints a failing parameter.
void PrintTo(const StickerCase& c, std::ostream* os) { *os << c.name; }

class FrameFillsTheSticker : public testing::TestWithParam<StickerCase> {};

// Only names in filled may be set, each to its listed text; every other declared variable must
// stay unset.
TEST_P(FrameFillsTheSticker, ByExactName) {
    const StickerCase& c = GetParam();
    FrameStickers stickers;
    if (c.change) c.change(stickers);
    RecordingLabelApplication::Document& document = stickers.labels.Declare(QStringLiteral("/labels/a.lab"), c.variables);
    EXPECT_TRUE(stickers.frame.ReplaceCodeSoftVariables(&document));
    for (const auto& variable : document.variables) {
        const auto expected = c.filled.find(variable->name);
        if (expected == c.filled.end()) {
            EXPECT_FALSE(variable->set) << variable->name.toStdString();
        } else {
            EXPECT_TRUE(variable->set) << variable->name.toStdString();
            EXPECT_EQ(variable->value, expected->second) << variable->name.toStdString();
        }
    }
    // Filling variables never prints the document.
    EXPECT_EQ(document.printed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameFillsTheSticker,
    testing::Values(
        StickerCase{"EveryCommonVariable", nullptr, kCommonNames,
                    {{"OVIS_APPLICATION", "Combined"},
                     {"OVIS_POSITION", "Supply (hot)"},
                     {"OVIS_SECONDARY_ADDRESS", "00001234"},
                     {"OVIS_WM1_PULSE_WEIGHT", "2.5 L"},
                     {"OVIS_WM2_PULSE_WEIGHT", "250 L"},
                     {"OVIS_DAY", "5"},
                     {"OVIS_MONTH", "3"},
                     {"OVIS_YEAR_4D", "2009"},
                     {"OVIS_YEAR_2D", "09"},
                     {"OVIS_HOUR", "8"},
                     {"OVIS_MINUT", "7"},
                     {"OVIS_ENERGY_UNIT", "MWh"},
                     {"OVIS_PRIMARY_ADDRESS", "250"},
                     {"OVIS_COOLING_THRESHOLD", "25°C"},
                     {"OVIS_PEAK_PERIOD", "0"},
                     {"OVIS_KT20_EMULATION", "0"}}},
        StickerCase{"Peaks15AndKT20",
                    [](FrameStickers& s) {
                        s.frame.SetPeak(15);
                        s.frame.SetKT20(1);
                    },
                    {"OVIS_PEAK_PERIOD", "OVIS_KT20_EMULATION"},
                    {{"OVIS_PEAK_PERIOD", "15"}, {"OVIS_KT20_EMULATION", "1"}}},
        StickerCase{"FullSecondaryAndTwoDigitDate",
                    [](FrameStickers& s) {
                        s.Secondary(QStringLiteral("87654321"));
                        // The five-argument EncodeDateTime gives 23:59 on 31 December 2031; the
                        // year fills OVIS_YEAR_2D as "31".
                        s.frame.SetDateTime(EncodeDateTime(2031, 12, 31, 23, 59));
                    },
                    {"OVIS_SECONDARY_ADDRESS", "OVIS_DAY", "OVIS_MONTH", "OVIS_YEAR_2D", "OVIS_HOUR", "OVIS_MINUT"},
                    {{"OVIS_SECONDARY_ADDRESS", "87654321"},
                     {"OVIS_DAY", "31"},
                     {"OVIS_MONTH", "12"},
                     {"OVIS_YEAR_2D", "31"},
                     {"OVIS_HOUR", "23"},
                     {"OVIS_MINUT", "59"}}},
        StickerCase{"UnitOutsideTheTable", [](FrameStickers& s) { s.frame.EnergyUnit = 7; }, {"OVIS_ENERGY_UNIT"},
                    {{"OVIS_ENERGY_UNIT", "error"}}},
        // The water meter's frame hides the KT20 edit: the flag is still the edit's value.
        StickerCase{"WaterMeterUnitAndHiddenKT20",
                    [](FrameStickers& s) {
                        // With the fenwira flag, the energy unit fills as "Not applicable", while
                        // KT20 still takes SetKT20's value even though its edit is hidden.
                        s.frame.FenwiraFlag = true;
                        s.frame.SetKT20(1);
                        s.frame.findChild<QLineEdit*>(QStringLiteral("editKT20"))->hide();
                    },
                    {"OVIS_ENERGY_UNIT", "OVIS_KT20_EMULATION"},
                    {{"OVIS_ENERGY_UNIT", "Not applicable"}, {"OVIS_KT20_EMULATION", "1"}}},
        StickerCase{"OtherCaseAndUnknownNamesLeftAlone", nullptr,
                    {"ovis_application", "OVIS_Application", "OVIS_BAUDRATE", "OVIS_SERIAL_NUMBER", " OVIS_DAY",
                     "OVIS_POSITION", "OVIS_YEAR"},
                    {{"OVIS_POSITION", "Supply (hot)"}}},
        StickerCase{"NoVariables", nullptr, {}, {}}),
    [](const testing::TestParamInfo<StickerCase>& info) { return std::string(info.param.name); });

// The heat settings of a sample as read by the frame: a water meter's
// frame hides them and the sticker prints what it shows in their place, but
// the KT20 flag, which stays "0" or "1".
struct SampleStickerCase {
    const char* stem;
    bool fenwira;
    std::map<QString, QString> filled;
};
// Gives gtest the sample stem when printing the parameter.
void PrintTo(const SampleStickerCase& c, std::ostream* os) { *os << c.stem; }

class FrameFillsTheStickerOfTheSample : public testing::TestWithParam<SampleStickerCase> {};

// Reads the sample like the product tests do, then fills all 16 common names from that frame.
TEST_P(FrameFillsTheStickerOfTheSample, WithWhatTheFrameShows) {
    const SampleStickerCase& c = GetParam();
    FrameProduct product(c.stem);
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read(1500, c.fenwira);
    RecordingLabelApplication labels;
    RecordingLabelApplication::Document& document = labels.Declare(QStringLiteral("/labels/a.lab"), kCommonNames);
    ASSERT_TRUE(frame->ReplaceCodeSoftVariables(&document));
    // Compares as std::string, so a mismatch prints the texts themselves.
    for (const auto& [name, value] : c.filled)
        EXPECT_EQ(document.Value(name).toStdString(), value.toStdString()) << name.toStdString();
    // The texts of the settings that have a line on the frame are the ones shown there.
    const struct {
        const char* variable;
        const char* edit;
        const char* none;
    } rows[] = {{"OVIS_APPLICATION", "editApplication", "lblNoneApplication"},
                {"OVIS_POSITION", "editPosition", "lblNonePosition"},
                {"OVIS_COOLING_THRESHOLD", "editCoolingTh", "lblNoneCooling"}};
    for (const auto& row : rows) {
        // Each row names the edit and the "none" label that can stand for the setting. Whichever
        // is shown gives the text the sticker must carry.
        const char* shown = frame->Shown(row.edit) ? row.edit : row.none;
        EXPECT_TRUE(frame->Shown(shown)) << row.variable;
        EXPECT_EQ(document.Value(QString::fromLatin1(row.variable)).toStdString(),
                  frame->findChild<QWidget*>(QString::fromLatin1(shown))->property("text").toString().toStdString())
            << row.variable;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, FrameFillsTheStickerOfTheSample,
                         testing::Values(SampleStickerCase{"COMPACT_19-45",
                                                           false,
                                                           {{"OVIS_APPLICATION", "Heat"},
                                                            {"OVIS_POSITION", "Return (cold)"},
                                                            {"OVIS_ENERGY_UNIT", "kWh"},
                                                            {"OVIS_COOLING_THRESHOLD", "20°C"},
                                                            {"OVIS_KT20_EMULATION", "0"},
                                                            {"OVIS_WM1_PULSE_WEIGHT", "10 L"}}},
                                         SampleStickerCase{"WATERMETER_19-12",
                                                           true,
                                                           {{"OVIS_APPLICATION", "Water"},
                                                            {"OVIS_POSITION", "Not applicable"},
                                                            {"OVIS_ENERGY_UNIT", "Not applicable"},
                                                            {"OVIS_COOLING_THRESHOLD", "Not applicable"},
                                                            {"OVIS_KT20_EMULATION", "0"},
                                                            {"OVIS_WM1_PULSE_WEIGHT", "10 L"}}}),
                         [](const testing::TestParamInfo<SampleStickerCase>& info) {
                             // Same naming as the product tests: stem up to the first underscore.
                             std::string name = info.param.stem;
                             return name.substr(0, name.find('_'));
                         });

TEST(FrameRBU_CommonStickers, LogsTheFill) {
    FrameStickers stickers;
    RecordingLabelApplication::Document& document = stickers.labels.Declare(QStringLiteral("/labels/a.lab"), kCommonNames);
    // The captured log is created just before the fill, so it holds only the lines written by this
    // call.
    TCapturedLog log;
    ASSERT_TRUE(stickers.frame.ReplaceCodeSoftVariables(&document));
    // Text is given the class prefix as its argument; the fill must log one entry line and one
    // line with its result.
    EXPECT_EQ(log.Text(QStringLiteral("TFrameRBU_Common::")),
              "Functions - TFrameRBU_Common::ReplaceCodeSoftVariables\n"
              "Functions - TFrameRBU_Common::ReplaceCodeSoftVariables returns true");
}

TEST(FrameRBU_CommonStickers, ARefusedValueStopsTheFillAndAnswersFalse) {
    FrameStickers stickers;
    RecordingLabelApplication::Document& document = stickers.labels.Declare(
        QStringLiteral("/labels/a.lab"), {"OVIS_APPLICATION", "OVIS_POSITION", "OVIS_DAY"});
    // The second variable refuses its value. The first is already set, and the third is never
    // reached, so the fill stops at the first refusal.
    document.variables[1]->failing = true;
    TCapturedLog log;
    EXPECT_FALSE(stickers.frame.ReplaceCodeSoftVariables(&document));
    EXPECT_EQ(document.Value(QStringLiteral("OVIS_APPLICATION")), QStringLiteral("Combined"));
    EXPECT_FALSE(document.variables[1]->set);
    EXPECT_FALSE(document.variables[2]->set);
    // Even after stopping early, the fill logs its exit with the false result.
    EXPECT_EQ(log.Text(QStringLiteral("TFrameRBU_Common::")),
              "Functions - TFrameRBU_Common::ReplaceCodeSoftVariables\n"
              "Functions - TFrameRBU_Common::ReplaceCodeSoftVariables returns false");
}

}  // namespace
