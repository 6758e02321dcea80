#pragma once
// Parameters of the connected product, read from its .prm file: the chunk
// limits of memory transfers, EEPROM addresses of tests and data log, the RAM
// address of the stand-alone correction grid and the texts of the error bits.
#include <cstdint>
#include <string>
#include <vector>

#include "mbus/ConversionTools.h"

// The largest memory transfers one maker frame carries: a write frame holds at
// most 249 data bytes; a read answer holds C, A, CI, the 12-byte header, DIF,
// VIF and three prefix bytes before the data in at most 255 bytes.
constexpr int32_t MaxFrameWriteBytes = 249;
constexpr int32_t MaxFrameReadBytes = 255 - 3 - 12 - 2 - 3;
// Line-addressed EEPROM moves whole 16-byte lines.
constexpr int32_t EEPROMLineBytes = 16;

// The file name of a product's .map or .prm file: product word, "_",
// metrological version, "-", applicative version and the extension (".map").
std::string ProductFileName(const std::string& metrologicalVersion,
                            const std::string& applicativeVersion, int32_t productType,
                            const std::string& extension);
// Folder and file name joined by one "/"; a trailing "/" or "\" of the folder
// counts as the separator.
std::string JoinProductPath(const std::string& folder, const std::string& fileName);
// The path of the file in the folder: the exact name when it exists, else the
// first name of the folder that equals it without regard to case; empty when
// there is none.
std::string FindProductFile(const std::string& folder, const std::string& fileName);

class TProductParameters {
public:
    // Reads the .prm file of the product from the map folder; a missing file
    // sets FileNotFound. Raises EConvertError for a bad Mask_CRC,
    // DataloggingBeginAddress or StandAloneCorrectionGrid.
    TProductParameters(const std::string& metrologicalVersion,
                       const std::string& applicativeVersion, int32_t productType,
                       const std::string& mapFolder);

    static std::string FileName(const std::string& metrologicalVersion,
                                const std::string& applicativeVersion, int32_t productType);
    // The text of a bit of an error word (TErrorType); "Not Used" for an
    // unknown type or a bit outside 0 to 15.
    std::string GetErrorDescription(int32_t errorType, int32_t bitIndex) const;
    // The two versions read together as one hexadecimal number ("19", "34"
    // give 0x1934); EConvertError when they are not hexadecimal.
    int32_t GetVersionNumber() const;

    int32_t MaxEEPROMAnywhereReadBytes = 96;
    int32_t MaxRAMAnywhereReadBytes = 98;
    int32_t MaxEEPROMAnywhereWriteBytes = 16;
    int32_t MaxRAMAnywhereWriteBytes = 98;
    bool FileNotFound = false;
    int32_t EEPROM_High = 80;
    int32_t EEPROM_Low = 0;
    int32_t Mask_CRC = 0x0200;
    int32_t ProductType;
    std::string FilePath;
    std::string MetrologicalVersion;
    std::string ApplicativeVersion;
    int32_t DataloggingBeginAddress = 0x0423;
    static constexpr int32_t DefaultStandAloneCorrectionGrid = 0x3C8;
    int32_t StandAloneCorrectionGrid = DefaultStandAloneCorrectionGrid;
    std::vector<std::string> ErrorInternalTexts;
    std::vector<std::string> ErrorExternalTexts;
    std::vector<std::string> FlowErrorInternalTexts;
    std::vector<std::string> StandAloneErrorInternalTexts;
    std::vector<std::string> FlowAcqTreatBitsTexts;
};
