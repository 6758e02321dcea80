#pragma once
// The restore file "LastCalib.txt": the serial number of the product under
// calibration and its sampling periods as they were, as ini text, so that
// they can be put back when a calibration is abandoned.
#include <QString>
#include <cstdint>

#include "platform/IniFile.h"

class TCalibSaveFileRestore {
public:
    explicit TCalibSaveFileRestore(const QString& path);

    // Replaces the file with [Product] NumSerie and [Frequence] FreqGexp,
    // FreqVSon, FreqSignalAmpl, FreqQus; false when it could not be written.
    bool Write();
    // Reads the file; a missing key or a period that is not a number takes
    // its default ("00000000", 60, 10, 10, 1). False when the file cannot be read.
    bool Read();
    // True when the file read holds every key, each period an integer that
    // the product's period variable holds (0 to 255).
    bool IsComplete() const;

    QString NumSerie;
    int32_t FreqGexp = 0;
    int32_t FreqVSon = 0;
    int32_t FreqSignalAmpl = 0;
    int32_t FreqQus = 0;

private:
    const QString Path;
    platform::IniFile Ini;
};
