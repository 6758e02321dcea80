#pragma once
// Display texts of the codes stored in the configuration tables; a code
// outside its table gives "Not a valid value".
#include <QString>
#include <cstdint>

class TConversions {
public:
    static QString ApplicationToText(int32_t code);
    static QString PositionToText(int32_t code);
    static QString EnergyUnitToText(int32_t code);
    // The code is read unsigned: a negative code is outside the table too.
    static QString PulseWeightIndexToText(int32_t code);
    // The code in tenths of a litre.
    static QString PulseWeightToText(int32_t code);
    static QString YesNoToText(int32_t code);
    static QString ActivationToText(int32_t code);
    static QString CoolingThresholdToText(int32_t code);
};
