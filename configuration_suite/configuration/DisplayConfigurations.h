#pragma once
// The display configurations a model allows for one class value of its flow
// input (pulse value, pulse weight or nominal flow), read from the catalogue
// dc.xml in the program's folder.
#include <QString>
#include <cstdint>
#include <vector>

struct TDisplayConfiguration {
    int32_t EnergyUnit = 0;  // 0 "kWh", 1 "MWh", 2 any other unit
    int32_t EnergyDecimals = 0;
    int32_t VolumeDecimals = 0;
    int32_t FDiv = 0;

    bool operator==(const TDisplayConfiguration&) const = default;
};

class TApplicationMessages;

class TDisplayConfigurations {
public:
    // Messages tells the user once per run that the catalogue is no XML or
    // cut short; none: the log alone.
    explicit TDisplayConfigurations(TApplicationMessages* messages = nullptr) : Messages(messages) {}

    // Loads the configurations of the model and class value; their number,
    // 0 when none was found or the catalogue can't be read (logged).
    int SeekConfigurations(int productType, bool flowHydrometer, int value);
    int GetCount() const;
    // Callers pass an index below GetCount.
    TDisplayConfiguration GetConfiguration(int index) const;
    // The index of the first entry equal on every field; -1 when none is.
    int CheckConfiguration(int energyDecimals, int volumeDecimals, int energyUnit, int fDiv) const;
    // The same on the volume decimals and the divider alone.
    int CheckFenwiraConfiguration(int volumeDecimals, int fDiv) const;
    static int EnergyUnitCode(const QString& text);

private:
    TApplicationMessages* Messages;
    int Count = 0;
    std::vector<TDisplayConfiguration> Configurations;
};
