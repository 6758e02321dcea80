/*
 * Saves and reloads, as ini text through one IniFile, the serial number and four sampling periods
 * of the product under calibration. Write and Read each start from an empty IniFile, so IsComplete
 * judges whatever the last of them built or loaded.
 */
#include "configuration_suite/calibration/CalibSaveFileRestore.h"

#include <QFile>

#include "configuration_suite/shell/SuiteHelpers.h"

namespace {

const std::string ProductSection = "Product";
const std::string FrequenceSection = "Frequence";
const char* const PeriodKeys[] = {"FreqGexp", "FreqVSon", "FreqSignalAmpl", "FreqQus"};
// The products keep each period in a byte.
constexpr int MaxPeriod = 255;

}  // namespace

TCalibSaveFileRestore::TCalibSaveFileRestore(const QString& path) : Path(path) {}

bool TCalibSaveFileRestore::Write() {
    Ini.clear();
    Ini.writeString(ProductSection, "NumSerie", NumSerie.toStdString());
    const int32_t periods[] = {FreqGexp, FreqVSon, FreqSignalAmpl, FreqQus};
    for (int i = 0; i < 4; ++i) Ini.writeString(FrequenceSection, PeriodKeys[i], std::to_string(periods[i]));
    try {
        // SaveBytesToFile reports failure by throwing EFCreateError, which becomes a false return.
        SaveBytesToFile(Path, QByteArray::fromStdString(Ini.toText()));
    } catch (const EFCreateError&) {
        return false;
    }
    return true;
}

bool TCalibSaveFileRestore::Read() {
    Ini.clear();
    // The fields below are set even when loading fails, so a failed Read still leaves the defaults
    // in them.
    const bool read = Ini.loadFromFile(QFile::encodeName(Path).toStdString());
    NumSerie = QString::fromStdString(Ini.readString(ProductSection, "NumSerie", "00000000"));
    FreqGexp = Ini.readInteger(FrequenceSection, PeriodKeys[0], 60);
    FreqVSon = Ini.readInteger(FrequenceSection, PeriodKeys[1], 10);
    FreqSignalAmpl = Ini.readInteger(FrequenceSection, PeriodKeys[2], 10);
    FreqQus = Ini.readInteger(FrequenceSection, PeriodKeys[3], 1);
    return read;
}

bool TCalibSaveFileRestore::IsComplete() const {
    if (!Ini.valueExists(ProductSection, "NumSerie")) return false;
    for (const char* key : PeriodKeys) {
        int value = 0;
        // The text is parsed here because readInteger would turn a non-numeric value into its
        // default and hide it; a value such as "300" fails the range check.
        if (!Ini.valueExists(FrequenceSection, key) ||
            !platform::parseInteger(Ini.readString(FrequenceSection, key, std::string()), value) || value < 0 ||
            value > MaxPeriod)
            return false;
    }
    return true;
}
