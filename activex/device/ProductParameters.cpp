/*
 * Finds and parses a product's .prm parameter file. The constructor builds the file name from the
 * product word and both versions, then looks for it in the map folder under its exact name or,
 * failing that, under a name that differs only in case. It loads the file as an INI file and fills
 * the chunk limits (clamped to what one frame carries), the test EEPROM addresses, the CRC mask,
 * the data-log and correction-grid addresses and sixteen error-bit texts per error section. A
 * missing or unloadable file sets FileNotFound and leaves every field at its default.
 * GetErrorDescription and GetVersionNumber only read the stored fields afterwards.
 */
#include "activex/device/ProductParameters.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "activex/OrvexTypes.h"
#include "mbus/ConversionTools.h"
#include "platform/IniFile.h"

namespace {

// Each error section is read as keys "bit0" to "bit15", one text per bit of a 16-bit error word.
constexpr int ErrorBitCount = 16;
// Default text for a missing bit key, and GetErrorDescription's answer for an unknown type or bit.
const char* const NotUsed = "Not Used";

// Lowers ASCII letters only, so the comparison does not depend on the locale; every other byte is
// compared as it is.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The length check comes first, so std::equal never reads past the end of b.
bool sameNameWithoutCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// All five bench types share the word "BENCH". An unknown type gives an empty word, so the file
// name then starts with "_".
const char* ProductWord(int32_t productType) {
    switch (productType) {
    case PRODUCTTYPE_COMPACT_REMOVABLE: return "COMPACT";
    case PRODUCTTYPE_STANDARD: return "STANDARD";
    case PRODUCTTYPE_ADVANCED: return "ADVANCED";
    case PRODUCTTYPE_FLOWMETER: return "FLOWMETER";
    case PRODUCTTYPE_INTERFACE: return "INTERFACE";
    case PRODUCTTYPE_WATERMETER: return "WATERMETER";
    case PRODUCTTYPE_KT310: return "KT310";
    case PRODUCTTYPE_BENCH:
    case PRODUCTTYPE_BENCH_1:
    case PRODUCTTYPE_BENCH_2:
    case PRODUCTTYPE_BENCH_3:
    case PRODUCTTYPE_BENCH_4: return "BENCH";
    default: return "";
    }
}

// A chunk limit of the file: its default when it allows no progress, at most
// what one frame carries; line limits are whole lines of at least one line.
int32_t ByteLimit(int32_t value, int32_t defaultValue, int32_t frameLimit) {
    // Zero or a negative value would give no progress per chunk, so the default is used instead.
    if (value <= 0) return defaultValue;
    // Example: a value of 300 against the write frame limit of 249 gives 249.
    return std::min(value, frameLimit);
}

int32_t LineLimit(int32_t value, int32_t defaultValue, int32_t frameLimit) {
    // Rounds down to whole lines after clamping. Example: 100 against the read limit 235 gives
    // 100/16*16 = 96; a value of 10 rounds to 0 and so takes the default; the read limit itself
    // gives at most 224.
    const int32_t lines = std::min(value, frameLimit) / EEPROMLineBytes * EEPROMLineBytes;
    return lines < EEPROMLineBytes ? defaultValue : lines;
}

// A hexadecimal or decimal value of the file; one that does not convert
// raises EConvertError naming the file, the entry and the reason.
int32_t ReadNumber(const platform::IniFile& ini, const std::string& path, const std::string& section,
                   const std::string& key, const std::string& prefix, const std::string& defaultText) {
    // The default text passes through the same prefix and conversion as a text read from the file.
    const std::string text = ini.readString(section, key, defaultText);
    try {
        // With the prefix "0x", the file writes bare hexadecimal digits ("0423" becomes "0x0423").
        // With an empty prefix, the text must carry its own notation.
        return StrToInt(prefix + text);
    } catch (const EConvertError& e) {
        // Example message: "<path> [Globals] line 'DataloggingBeginAddress=0G23': " followed by
        // the reason from the original error.
        throw EConvertError(path + " [" + section + "] line '" + key + "=" + text + "': " + e.what());
    }
}

// Always 16 entries, so every bit from 0 to 15 has a text, "Not Used" when its key is absent.
std::vector<std::string> ReadErrorTexts(const platform::IniFile& ini, const std::string& section) {
    std::vector<std::string> texts;
    for (int bit = 0; bit < ErrorBitCount; ++bit)
        texts.push_back(ini.readString(section, "bit" + std::to_string(bit), NotUsed));
    return texts;
}

}  // namespace

// Example: STANDARD with versions "19", "34" and ".prm" gives "STANDARD_19-34.prm".
std::string ProductFileName(const std::string& metrologicalVersion,
                            const std::string& applicativeVersion, int32_t productType,
                            const std::string& extension) {
    return std::string(ProductWord(productType)) + "_" + metrologicalVersion + "-" + applicativeVersion + extension;
}

std::string JoinProductPath(const std::string& folder, const std::string& fileName) {
    // With no folder, the bare name is relative to the current directory.
    if (folder.empty()) return fileName;
    const char last = folder.back();
    // A trailing backslash is replaced by "/" rather than kept, so the result has one "/"
    // separator.
    if (last == '/' || last == '\\') return folder.substr(0, folder.size() - 1) + "/" + fileName;
    return folder + "/" + fileName;
}

std::string FindProductFile(const std::string& folder, const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string exact = JoinProductPath(folder, fileName);
    // The error_code overloads never throw; a missing folder or file just leads to the
    // case-insensitive search.
    if (fs::is_regular_file(exact, error)) return exact;
    // Joining with an empty name gives the folder with one trailing "/".
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(JoinProductPath(folder, ""));
    std::vector<std::string> matches;
    // Iteration stops at the first error from opening or advancing, keeping whatever matches were
    // found before it.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Directories whose names match are skipped.
        if (sameNameWithoutCase(name, fileName) && it->is_regular_file(error)) matches.push_back(name);
    }
    if (matches.empty()) return std::string();
    // Sorting makes the choice among several case variants repeatable: the smallest name in byte
    // order wins.
    std::sort(matches.begin(), matches.end());
    return JoinProductPath(folder, matches.front());
}

TProductParameters::TProductParameters(const std::string& metrologicalVersion,
                                       const std::string& applicativeVersion, int32_t productType,
                                       const std::string& mapFolder)
    : ProductType(productType), MetrologicalVersion(metrologicalVersion), ApplicativeVersion(applicativeVersion) {
    const std::string fileName = FileName(metrologicalVersion, applicativeVersion, productType);
    const std::string found = FindProductFile(mapFolder, fileName);
    // FilePath holds the expected path even when nothing was found, so it can name the missing
    // file.
    FilePath = found.empty() ? JoinProductPath(mapFolder, fileName) : found;
    platform::IniFile ini;
    // A file that exists but fails to load is handled like a missing one, leaving all fields at
    // their defaults.
    if (found.empty() || !ini.loadFromFile(found)) {
        FileNotFound = true;
        return;
    }
    // These defaults equal the member initializers, so a missing key and a missing file give the
    // same limits.
    MaxRAMAnywhereReadBytes = ByteLimit(ini.readInteger("Globals", "MaxRAMAnywhereReadBytes", 98), 98, MaxFrameReadBytes);
    MaxEEPROMAnywhereReadBytes =
        LineLimit(ini.readInteger("Globals", "MaxEEPROMAnywhereReadBytes", 96), 96, MaxFrameReadBytes);
    MaxRAMAnywhereWriteBytes =
        ByteLimit(ini.readInteger("Globals", "MaxRAMAnywhereWriteBytes", 98), 98, MaxFrameWriteBytes);
    MaxEEPROMAnywhereWriteBytes =
        LineLimit(ini.readInteger("Globals", "MaxEEPROMAnywhereWriteBytes", 16), 16, MaxFrameWriteBytes);
    EEPROM_High = ini.readInteger("Test", "EEPROM_High", 80);
    EEPROM_Low = ini.readInteger("Test", "EEPROM_Low", 0);
    // Unlike the next line, Mask_CRC gets no "0x" prefix, so its file text carries its own
    // notation.
    Mask_CRC = ReadNumber(ini, found, "Test", "Mask_CRC", "", "0x0200");
    DataloggingBeginAddress = ReadNumber(ini, found, "Globals", "DataloggingBeginAddress", "0x", "0423");
    StandAloneCorrectionGrid = ReadNumber(ini, found, "Globals", "StandAloneCorrectionGrid", "", "0x3C8");
    ErrorInternalTexts = ReadErrorTexts(ini, "Error_Internal");
    ErrorExternalTexts = ReadErrorTexts(ini, "Error_External");
    FlowErrorInternalTexts = ReadErrorTexts(ini, "Flow_Error_Internal");
    StandAloneErrorInternalTexts = ReadErrorTexts(ini, "SA_Error_Internal");
    FlowAcqTreatBitsTexts = ReadErrorTexts(ini, "Flow_Acq_Treat_Bits");
}

std::string TProductParameters::FileName(const std::string& metrologicalVersion,
                                         const std::string& applicativeVersion, int32_t productType) {
    return ProductFileName(metrologicalVersion, applicativeVersion, productType, ".prm");
}

std::string TProductParameters::GetErrorDescription(int32_t errorType, int32_t bitIndex) const {
    const std::vector<std::string>* texts = nullptr;
    switch (errorType) {
    case ERROR_INTERNAL: texts = &ErrorInternalTexts; break;
    case ERROR_EXTERNAL: texts = &ErrorExternalTexts; break;
    case FLOW_ERROR_INTERNAL: texts = &FlowErrorInternalTexts; break;
    case STANDALONE_ERROR_INTERNAL: texts = &StandAloneErrorInternalTexts; break;
    case FLOW_ACQ_TREAT_BITS: texts = &FlowAcqTreatBitsTexts; break;
    default: return NotUsed;
    }
    // When FileNotFound is set, the text vectors are empty and every bit gives "Not Used".
    if (bitIndex < 0 || static_cast<size_t>(bitIndex) >= texts->size()) return NotUsed;
    return (*texts)[static_cast<size_t>(bitIndex)];
}

int32_t TProductParameters::GetVersionNumber() const {
    // The "$" prefix makes StrToInt read the joined versions as hexadecimal.
    return StrToInt("$" + MetrologicalVersion + ApplicativeVersion);
}
