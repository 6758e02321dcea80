// The calibration restore file LastCalib.txt of any content: it reads with
// its defaults, and a file that reads complete writes back the same values.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "configuration_suite/calibration/CalibSaveFileRestore.h"
#include "tests/common/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ovtest::TempFolder folder("ovis-fuzz-");
    const QString path = QString::fromStdString(
        folder.write("LastCalib.txt", std::string(reinterpret_cast<const char*>(data), size)));
    TCalibSaveFileRestore file(path);
    if (!file.Read() || !file.IsComplete()) return 0;
    TCalibSaveFileRestore copy(path);
    copy.NumSerie = file.NumSerie;
    copy.FreqGexp = file.FreqGexp;
    copy.FreqVSon = file.FreqVSon;
    copy.FreqSignalAmpl = file.FreqSignalAmpl;
    copy.FreqQus = file.FreqQus;
    if (!copy.Write()) std::abort();
    TCalibSaveFileRestore again(path);
    if (!again.Read() || again.NumSerie != file.NumSerie || again.FreqGexp != file.FreqGexp ||
        again.FreqVSon != file.FreqVSon || again.FreqSignalAmpl != file.FreqSignalAmpl ||
        again.FreqQus != file.FreqQus)
        std::abort();
    return 0;
}
