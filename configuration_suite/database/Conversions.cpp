/*
 * Each function maps a stored code to its text with a switch. Units and fixed values are written
 * in the code, words come from the string table by number, and every other code falls through to
 * the shared invalid-value text.
 */
#include "configuration_suite/database/Conversions.h"

#include "configuration_suite/shell/StringTable.h"

namespace {

// The one text shared by every code outside its table.
QString NotValid() { return LoadStr(1105); }

}  // namespace

QString TConversions::ApplicationToText(int32_t code) {
    switch (code) {
        case 0: return LoadStr(1079);
        case 1: return LoadStr(1080);
        default: return NotValid();
    }
}

QString TConversions::PositionToText(int32_t code) {
    switch (code) {
        case 0: return LoadStr(1082);
        case 1: return LoadStr(1081);
        default: return NotValid();
    }
}

QString TConversions::EnergyUnitToText(int32_t code) {
    switch (code) {
        case 0: return QStringLiteral("kWh");
        case 1: return QStringLiteral("MWh");
        case 2: return QStringLiteral("GJ");
        default: return NotValid();
    }
}

QString TConversions::PulseWeightIndexToText(int32_t code) {
    // Example: -1 becomes 4294967295 here, matches no case and reaches default.
    switch (static_cast<uint32_t>(code)) {
        case 0: return QStringLiteral("1L");
        case 1: return QStringLiteral("2.5L");
        case 2: return QStringLiteral("10L");
        case 3: return QStringLiteral("25L");
        case 4: return QStringLiteral("100L");
        case 5: return QStringLiteral("250L");
        default: return NotValid();
    }
}

// Tenths of a litre, matching the index table: index 2 and code 100 both give "10L".
QString TConversions::PulseWeightToText(int32_t code) {
    switch (code) {
        case 10: return QStringLiteral("1L");
        case 25: return QStringLiteral("2.5L");
        case 100: return QStringLiteral("10L");
        case 250: return QStringLiteral("25L");
        case 1000: return QStringLiteral("100L");
        case 2500: return QStringLiteral("250L");
        default: return NotValid();
    }
}

QString TConversions::YesNoToText(int32_t code) {
    switch (code) {
        case 0: return LoadStr(1012);
        case 1: return LoadStr(1011);
        default: return NotValid();
    }
}

QString TConversions::ActivationToText(int32_t code) {
    switch (code) {
        case 0: return LoadStr(1094);
        case 1: return LoadStr(1095);
        default: return NotValid();
    }
}

QString TConversions::CoolingThresholdToText(int32_t code) {
    switch (code) {
        case 0: return QStringLiteral("20\u00B0C");
        case 1: return QStringLiteral("25\u00B0C");
        default: return NotValid();
    }
}
