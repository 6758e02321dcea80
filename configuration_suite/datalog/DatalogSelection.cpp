#include "configuration_suite/datalog/DatalogSelection.h"

#include <array>

#include "configuration_suite/shell/StringTable.h"

namespace {

using Kind = TDatalogValueKind;
using Scale = TDatalogScaleSource;

const std::array<TDatalogVariable, DatalogSelectionBits> kVariables = {{
    {" [kW]", DATALOG_UNIT_KW, Kind::Float3, Scale::None, -1},               // power
    {" [m3/h]", DATALOG_UNIT_M3H, Kind::Float3, Scale::None, -1},            // flow
    {" [°C]", DATALOG_UNIT_CELSIUS, Kind::Float2, Scale::None, -1},          // supply temperature
    {" [°C]", DATALOG_UNIT_CELSIUS, Kind::Float2, Scale::None, -1},          // return temperature
    {" [°C]", DATALOG_UNIT_CELSIUS, Kind::Float2, Scale::None, -1},          // instantaneous bonus
    {"", DATALOG_UNIT_ENERGY, Kind::Counter, Scale::Energy, 0},              // energy heating
    {"", DATALOG_UNIT_ENERGY, Kind::Counter, Scale::Energy, 1},              // energy cooling
    {" [m3]", DATALOG_UNIT_VOLUME, Kind::Counter, Scale::Volume, 2},         // volume
    {" [m3]", DATALOG_UNIT_VOLUME, Kind::Counter, Scale::WM1, 3},            // water meter 1 volume
    {" [m3]", DATALOG_UNIT_VOLUME, Kind::Counter, Scale::WM2, 4},            // water meter 2 volume
    {" [°C]", DATALOG_UNIT_CELSIUS, Kind::Float2, Scale::None, -1},          // cumulated bonus
    {"", DATALOG_UNIT_ENERGY, Kind::Counter, Scale::Energy, 5},              // energy over threshold 1
    {" [m3]", DATALOG_UNIT_VOLUME, Kind::Counter, Scale::Volume, 6},         // volume over threshold 1
    {" [hrs]", DATALOG_UNIT_HOUR, Kind::DecimalText, Scale::None, -1},       // time over threshold 1
    {"", DATALOG_UNIT_ENERGY, Kind::Counter, Scale::Energy, 7},              // energy over threshold 2
    {" [m3]", DATALOG_UNIT_VOLUME, Kind::Counter, Scale::Volume, 8},         // volume over threshold 2
    {" [hrs]", DATALOG_UNIT_HOUR, Kind::DecimalText, Scale::None, -1},       // time over threshold 2
    {" [kW]", DATALOG_UNIT_KW, Kind::Float2, Scale::None, -1},               // power peak value
    {"", DATALOG_UNIT_DATETIME, Kind::DateTime, Scale::None, -1},            // power peak time
    {" [m3/h]", DATALOG_UNIT_M3H, Kind::Float2, Scale::None, -1},            // flow peak value
    {"", DATALOG_UNIT_DATETIME, Kind::DateTime, Scale::None, -1},            // flow peak time
    {" [°C]", DATALOG_UNIT_CELSIUS, Kind::Float2, Scale::None, -1},          // supply temperature peak
    {"", DATALOG_UNIT_DATETIME, Kind::DateTime, Scale::None, -1},            // supply temperature peak time
}};

}  // namespace

const TDatalogVariable& DatalogVariable(int bit) { return kVariables.at(static_cast<size_t>(bit)); }

QString DatalogVariableTitle(int bit) { return LoadStr(DatalogTitleString + bit); }

std::vector<int> DatalogColumnBits(int64_t mask) {
    std::vector<int> bits;
    for (int bit = 0; bit < DatalogSelectionBits && static_cast<int>(bits.size()) < DatalogMaxValues; ++bit)
        if ((mask >> bit & 1) != 0) bits.push_back(bit);
    return bits;
}
