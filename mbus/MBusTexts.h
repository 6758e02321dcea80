#pragma once
// Description texts of M-Bus codes: medium names and the texts of the primary
// VIF, the extension tables behind FB and FD, and the VIFE codes.
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/IniFile.h"

class TAdvLogging;

// One immutable text table, built from an ini collection with the sections
// "Medium", "PrimaryVIF", "SecondaryVIFFB", "SecondaryVIFFD" and "VIFE" and
// decimal keys. A missing section or key gives the lookup's default.
class TMBusTextTable {
public:
    explicit TMBusTextTable(const platform::IniFile& ini);

    // The built-in English table (544 texts), built once.
    static std::shared_ptr<const TMBusTextTable> BuiltIn();
    // The ini collection of the built-in set.
    static platform::IniFile BuiltInIni();

    // Medium byte of the answer header (0-255); default "Reserved".
    const std::string& GetMediumName(int medium) const;
    // The low 7 bits of the code are the key; default "Unknown".
    const std::string& GetPrimaryVIFText(int vif) const;
    const std::string& GetSecondaryVIFFBText(int code) const;
    const std::string& GetSecondaryVIFFDText(int code) const;
    const std::string& GetVIFEText(int vife) const;

private:
    using Table128 = std::array<std::optional<std::string>, 128>;
    std::array<std::optional<std::string>, 256> medium_;
    Table128 primaryVIF_, secondaryVIFFB_, secondaryVIFFD_, vife_;
};

// The text set in use (TVariables::s_MBusTexts), read by the worker threads
// while the host's thread may load another language. The table is replaced as
// a whole, never edited in place: a reader keeps the table it took for as long
// as it holds the pointer.
class TMBusTexts {
public:
    // Starts with the built-in table.
    TMBusTexts();

    std::shared_ptr<const TMBusTextTable> Current() const;

    // Puts the built-in table in place.
    void FillDefaultMBusTexts();
    // Loads a language file: an empty name or a file that does not exist puts
    // the built-in table in place (true); a file that exists but can't be read,
    // is binary or holds no key=text entry keeps the current table (false).
    // Stray lines (no "=", outside a section) are skipped and logged.
    bool LoadMBusTexts(const std::string& languageFile, TAdvLogging* logger = nullptr);

    // Lookups in the current table.
    std::string GetMediumName(int medium) const;
    std::string GetPrimaryVIFText(int vif) const;
    std::string GetSecondaryVIFFBText(int code) const;
    std::string GetSecondaryVIFFDText(int code) const;
    std::string GetVIFEText(int vife) const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const TMBusTextTable> table_;
};
