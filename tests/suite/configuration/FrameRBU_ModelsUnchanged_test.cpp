// Every model frame of the calculators on its sample (the KT25 with monthly
// and with seasonal virtual temperatures) through the built control and the
// simulated meter: values the spins and edits cannot show as they are go
// back to the product unchanged, and a template of another model changes
// none of the settings that model does not hold.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "configuration_suite/configuration/FrameRBU_KT21.h"
#include "configuration_suite/configuration/FrameRBU_KT25.h"
#include "configuration_suite/configuration/FrameRBU_KTWave.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "tests/suite/configuration/FrameProduct.h"

namespace {

sim::Bytes FloatBytes(float value) {
    sim::Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

using TVariables = std::vector<std::pair<const char*, sim::Bytes>>;

struct ModelCase {
    const char* Name;
    const char* Stem;
    std::function<std::unique_ptr<TFrameRBU_Common>()> Make;
    // The sample's settings, then values no spin or edit shows as they are.
    TVariables Values;
    // The template columns the model holds and the variables that hold them.
    std::map<std::string, std::vector<const char*>> Settings;
    const char* BaudrateEdit;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.Name; }

// Values every calculator model shares: display words that agree with the
// function mask (heat, no peaks, no bonus), a primary address above the
// spin's 250 (255 is the erased value), a customer number with a leading F nibble.
const TVariables kCommonEdges = {{"Display_ConfigL2", {0x3F, 0x70}},
                                 {"Display_ConfigL3", {0x41, 0x00}},
                                 {"Mbus_PrimaryAddr", {255}},
                                 {"Mbus_CustomerNumber", {0x34, 0x12, 0x00, 0xF0}}};

// Virtual temperatures: more decimals than the spin's, below and above its range.
TVariables VirtualTemps() {
    return {{"Temp_Tvirtual1", FloatBytes(20.125f)}, {"Temp_Tvirtual2", FloatBytes(-5)},
            {"Temp_Tvirtual3", FloatBytes(200)}};
}

const std::vector<const char*> kVirtualTemps = {"Temp_Tvirtual1", "Temp_Tvirtual2", "Temp_Tvirtual3"};

std::vector<ModelCase> Models() {
    TVariables ktwave = {{"Mbus_Baudrate", {5}}, {"FlowMeter_Number", {0x00, 0x00, 0xC0}}, {"Temp_VirtualSensor", {1}}};
    TVariables kt25 = {{"Volume_Fdiv", {1, 0, 0}},
                       {"Mbus_Baudrate_1", {7}},
                       {"Mbus_Baudrate_2", {2}},
                       {"Flow_Hydrometer", {1}},
                       {"Volume_PulseValue", {10, 0}},
                       {"Temp_PeriodT", {40}},
                       {"Tariff_ThresholdType1", {1}},
                       {"Tariff_ThresholdValue1", FloatBytes(20.125f)},
                       {"Tariff_ThresholdType2", {1}},
                       {"Tariff_ThresholdValue2", FloatBytes(-5)},
                       {"Temp_VirtualSensor", {1}}};
    // The KT25 of winter and summer values instead of monthly ones.
    TVariables seasons = kt25;
    seasons.push_back({"Temp_TvirtualWinter", FloatBytes(20.125f)});
    seasons.push_back({"Temp_TvirtualSummer", FloatBytes(-5)});
    for (TVariables* values : {&ktwave, &kt25})
        for (const auto& value : VirtualTemps()) values->push_back(value);
    std::map<std::string, std::vector<const char*>> kt25Settings = {
        {"Baudrate1", {"Mbus_Baudrate_1"}},
        {"Baudrate2", {"Mbus_Baudrate_2"}},
        {"InputPulseWeight", {"Volume_PulseValue"}},
        {"TariffMode1", {"Tariff_ThresholdType1"}},
        {"TariffValue1", {"Tariff_ThresholdValue1"}},
        {"TariffMode2", {"Tariff_ThresholdType2"}},
        {"TariffValue2", {"Tariff_ThresholdValue2"}},
        {"Hydrometer", {"Flow_Hydrometer"}},
        {"Sanitary", {"Temp_VirtualSensor"}},
        {"FreqType", {"Temp_PeriodT"}}};
    std::map<std::string, std::vector<const char*>> seasonsSettings = kt25Settings;
    kt25Settings["Tvirtual"] = kVirtualTemps;
    seasonsSettings["SanitaryValue"] = {"Temp_TvirtualWinter"};
    seasonsSettings["SanitarySummerValue"] = {"Temp_TvirtualSummer"};
    return {
        {"KTWave",
         "COMPACT_19-45",
         [] { return std::make_unique<TFrameRBU_KTWave>(nullptr); },
         ktwave,
         {{"Baudrate1", {"Mbus_Baudrate"}},
          {"HydraulicNumber", {"FlowMeter_Number"}},
          {"FreqType", {"Temp_PeriodT"}},
          {"Sanitary", {"Temp_VirtualSensor"}},
          {"Tvirtual", kVirtualTemps}},
         "editBaudrate"},
        {"KT25",
         "ADVANCED_10-21",
         [] { return std::make_unique<TFrameRBU_KT25>(nullptr); },
         kt25,
         kt25Settings,
         "editBaudrate1"},
        {"KT25Seasons",
         "ADVANCED_10-19",
         [] { return std::make_unique<TFrameRBU_KT25>(nullptr); },
         seasons,
         seasonsSettings,
         "editBaudrate1"},
        {"KT21",
         "STANDARD_11-25",
         [] { return std::make_unique<TFrameRBU_KT21>(nullptr); },
         {{"Mbus_Baudrate", {5}}, {"Temp_PeriodT", {40}}, {"Volume_PulseValue", {25, 0}}},
         {{"Baudrate1", {"Mbus_Baudrate"}}, {"FreqType", {"Temp_PeriodT"}}, {"InputPulseWeight", {"Volume_PulseValue"}}},
         "editBaudrate"},
    };
}

// The model's sample with its values, connected.
class ModelProduct : public FrameProduct {
public:
    explicit ModelProduct(const ModelCase& model) : FrameProduct(model.Stem), Model(model) {
        for (const TVariables* values : {&kCommonEdges, &model.Values})
            for (const auto& [name, bytes] : *values) rig.Meter->setVariable(name, bytes);
    }
    std::unique_ptr<TFrameRBU_Common> Read() {
        std::unique_ptr<TFrameRBU_Common> frame = Model.Make();
        frame->SetApplicationVariables(rig.Variables.get());
        EXPECT_TRUE(frame->GetConfigFromActiveX()) << rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
        return frame;
    }
    // The configuration areas as the meter holds them.
    sim::Bytes Areas() const {
        sim::Bytes bytes;
        for (const char* area : {"DS", "SETTABLE"}) {
            const auto place = rig.Meter->eepromArea(area);
            EXPECT_TRUE(place.has_value()) << area;
            if (!place) continue;
            const sim::Bytes part = rig.Meter->eeprom(place->address, place->size);
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
        return bytes;
    }
    sim::Bytes Variable(const char* name) const {
        const std::string text(name);
        const size_t size = text.starts_with("Temp_Tvirtual") || text.starts_with("Tariff_ThresholdValue") ? 4
                            : text == "FlowMeter_Number"                                                 ? 3
                            : text == "Volume_PulseValue"                                                ? 2
                                                                                                         : 1;
        const std::optional<size_t> address = rig.Meter->eepromVariable(name);
        EXPECT_TRUE(address.has_value()) << name;
        return address ? rig.Meter->eeprom(*address, size) : sim::Bytes{};
    }

    const ModelCase& Model;
};

// A template as the model's frame saves it from its own sample.
TUserConfigsTable TemplateOf(const ModelCase& model) {
    ModelProduct product(model);
    EXPECT_TRUE(product.Connect());
    const std::unique_ptr<TFrameRBU_Common> frame = product.Read();
    EXPECT_TRUE(frame->SetTemplateConfigIntoDatabase());
    TUserConfigsTable row = *product.rig.Variables->Database->UserConfigs;
    row.Name = model.Name;
    return row;
}

class ModelFrame : public testing::TestWithParam<ModelCase> {};

TEST_P(ModelFrame, WritesBackWhatItReadAndKeepsWhatAnotherModelsTemplateDoesNotHold) {
    const ModelCase& model = GetParam();
    // The templates of the other models, and one of every column saved before
    // the columns a model does not hold were stored as NULL.
    std::vector<std::pair<TUserConfigsTable, std::set<std::string>>> templates;
    for (const ModelCase& other : Models()) {
        if (std::string(other.Name) == model.Name) continue;
        std::set<std::string> held;
        for (const auto& [column, variables] : other.Settings) held.insert(column);
        templates.emplace_back(TemplateOf(other), held);
    }
    TUserConfigsTable old;
    old.Name = "saved before";
    std::set<std::string> everyColumn;
    for (const auto& [column, variables] : model.Settings) everyColumn.insert(column);
    everyColumn.erase("InputPulseWeight");
    templates.emplace_back(old, everyColumn);

    ModelProduct product(model);
    ASSERT_TRUE(product.Connect());
    const sim::Bytes read = product.Areas();
    {
        const std::unique_ptr<TFrameRBU_Common> frame = product.Read();
        EXPECT_EQ(frame->findChild<QLineEdit*>(QString::fromLatin1(model.BaudrateEdit))->text(),
                  QStringLiteral("300 bds"));
        ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
    }
    ASSERT_TRUE(product.WriteAreas());
    EXPECT_EQ(product.Areas(), read);

    TOVISDatabase& database = *product.rig.Variables->Database;
    ASSERT_TRUE(database.ConnectMySQL());
    for (auto& [stored, held] : templates) {
        SCOPED_TRACE(stored.Name);
        ASSERT_TRUE(stored.Insert(database.MySQL));
        std::map<std::string, sim::Bytes> before;
        for (const auto& [column, variables] : model.Settings)
            for (const char* variable : variables) before[variable] = product.Variable(variable);
        {
            const std::unique_ptr<TFrameRBU_Common> frame = product.Read();
            TUserConfigsTable& row = *database.UserConfigs;
            row = TUserConfigsTable();
            row.ID = stored.ID;
            ASSERT_TRUE(row.FindPrimary(database.MySQL));
            ASSERT_TRUE(frame->GetConfigFromTemplate());
            ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
        }
        ASSERT_TRUE(product.WriteAreas());
        for (const auto& [column, variables] : model.Settings) {
            if (held.contains(column)) continue;
            for (const char* variable : variables)
                EXPECT_EQ(product.Variable(variable), before[variable]) << column << " " << variable;
        }
    }
    database.DisconnectMySQL();
}

INSTANTIATE_TEST_SUITE_P(Models, ModelFrame, testing::ValuesIn(Models()),
                         [](const testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.Name); });

}  // namespace
