/*
 * Holds the M-Bus text tables that turn medium, VIF, FB and FD extension and VIFE codes into
 * readable names. The built-in texts are first written into an ini object, one section per table
 * with decimal code keys. TMBusTextTable reads any ini of that shape into fixed arrays of optional
 * texts. TMBusTexts keeps the current table behind a shared pointer under a mutex: LoadMBusTexts
 * filters a language file, builds a new table and swaps it in. Every getter works on its own
 * snapshot of the pointer, so a swap never changes a table a reader is still using.
 */
#include "mbus/MBusTexts.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>

#include "mbus/AdvLogging.h"

namespace {

// Section names are shared by the built-in writer and the reader, so a language file must use them
// exactly as written here.
const std::string kMedium = "Medium";
const std::string kPrimaryVIF = "PrimaryVIF";
const std::string kSecondaryVIFFB = "SecondaryVIFFB";
const std::string kSecondaryVIFFD = "SecondaryVIFFD";
const std::string kVIFE = "VIFE";
// Fallback for a medium code without text; the other tables fall back to Unknown.
const std::string kReserved = "Reserved";
const std::string kUnknown = "Unknown";

// Writes consecutive keys from firstKey: the quantity, a space and each piece,
// or the piece alone without a quantity.
void AddRow(platform::IniFile& ini, const std::string& section, int firstKey, const char* quantity,
            std::initializer_list<const char*> pieces) {
    // E.g. firstKey 32, quantity "On Time" and pieces [s], [m] write key 32 as "On Time [s]" and
    // key 33 as "On Time [m]". Keys are decimal, while the comments in the tables below name codes
    // in hexadecimal, so key 123 is code 7B.
    int key = firstKey;
    for (const char* piece : pieces) {
        ini.writeString(section, std::to_string(key++),
                        quantity == nullptr ? std::string(piece) : std::string(quantity) + " " + piece);
    }
}

void AddReserved(platform::IniFile& ini, const std::string& section, int firstKey, int lastKey) {
    // Both ends inclusive: AddReserved(ini, s, 16, 21) writes six keys.
    for (int key = firstKey; key <= lastKey; ++key) ini.writeString(section, std::to_string(key), kReserved);
}

// Five temperature-like rows share one pattern of milli, 10 milli, 100 milli and base unit.
#define OV_MILLI_ROW(unit) "[m" unit "]", "[10] [m" unit "]", "[100] [m" unit "]", "[" unit "]"
// Each byte escape is a literal of its own; inside one literal with the text after it, a following
// C, F or A would be read as part of the hexadecimal escape.
#define OV_DEG_C "\xB0" "C"
#define OV_DEG_F "\xB0" "F"
#define OV_MICRO "\xB5"

void AddMedium(platform::IniFile& ini) {
    const std::string& s = kMedium;
    // Together these rows write every key from 0 to 31.
    AddRow(ini, s, 0, nullptr,
           {"Other", "Oil", "Electricity", "Gas", "Heat_(outlet)", "Steam", "Hot_Water", "Water"});
    AddRow(ini, s, 8, nullptr,
           {"Heat_Cost_Alloc.", "Compressed_Air", "Cooling_(outlet)", "Cooling_(inlet)", "Heat_(inlet)",
            "Heat/Cooling", "Bus/System", "Unknown"});
    AddReserved(ini, s, 16, 21);
    AddRow(ini, s, 22, nullptr, {"Cold_Water", "Dual_Water", "Pressure", "A/D_Converter"});
    AddReserved(ini, s, 26, 31);
}

void AddPrimaryVIF(platform::IniFile& ini) {
    const std::string& s = kPrimaryVIF;
    // These rows write every key from 0 to 127 without a gap.
    AddRow(ini, s, 0, "Energy",
           {"[mWh]", "[10] [mWh]", "[100] [mWh]", "[Wh]", "[10] [Wh]", "[100] [Wh]", "[kWh]", "[10] [kWh]"});
    AddRow(ini, s, 8, "Energy",
           {"[J]", "[10] [J]", "[100] [J]", "[kJ]", "[10] [kJ]", "[100] [kJ]", "[MJ]", "[10] [MJ]"});
    AddRow(ini, s, 16, "Volume",
           {"[ml]", "[10] [ml]", "[100] [ml]", "[l]", "[10] [l]", "[100] [l]", "[m3]", "[10] [m3]"});
    AddRow(ini, s, 24, "Mass", {"[g]", "[10] [g]", "[100] [g]", "[kg]", "[10] [kg]", "[100] [kg]", "[t]", "[10] [t]"});
    AddRow(ini, s, 32, "On Time", {"[s]", "[m]", "[h]", "[d]"});
    AddRow(ini, s, 36, "Operating Time", {"[s]", "[m]", "[h]", "[d]"});
    AddRow(ini, s, 40, "Power",
           {"[mW]", "[10] [mW]", "[100] [mW]", "[W]", "[10] [W]", "[100] [W]", "[kW]", "[10] [kW]"});
    AddRow(ini, s, 48, "Power",
           {"[J/h]", "[10] [J/h]", "[100] [J/h]", "[KJ/h]", "[10] [KJ/h]", "[100] [KJ/h]", "[MJ/h]",
            "[10] [MJ/h]"});
    AddRow(ini, s, 56, "Volume Flow",
           {"[ml/h]", "[10] [ml/h]", "[100] [ml/h]", "[l/h]", "[10] [l/h]", "[100] [l/h]", "[m3/h]",
            "[10] [m3/h]"});
    AddRow(ini, s, 64, "Volume Flow",
           {"[100] [" OV_MICRO "l/min]", "[ml/min]", "[10] [ml/min]", "[100] [ml/min]", "[l/min]",
            "[10] [l/min]", "[100] [l/min]", "[m3/min]"});
    AddRow(ini, s, 72, "Volume Flow",
           {"[" OV_MICRO "l/sec]", "[10] [" OV_MICRO "l/sec]", "[100] [" OV_MICRO "l/sec]", "[ml/sec]",
            "[10] [ml/sec]", "[100] [ml/sec]", "[l/sec]", "[10] [l/sec]"});
    AddRow(ini, s, 80, "Mass Flow",
           {"[g/h]", "[10] [g/h]", "[100] [g/h]", "[kg/h]", "[10] [kg/h]", "[100] [kg/h]", "[t/h]", "[10] [t/h]"});
    // OV_MILLI_ROW gives four pieces, so each of these rows fills four keys, e.g. 96 to 99 for K.
    AddRow(ini, s, 88, "Flow Temperature", {OV_MILLI_ROW(OV_DEG_C)});
    AddRow(ini, s, 92, "Return Temperature", {OV_MILLI_ROW(OV_DEG_C)});
    AddRow(ini, s, 96, "Temperature Difference", {OV_MILLI_ROW("K")});
    AddRow(ini, s, 100, "External Temperature", {OV_MILLI_ROW(OV_DEG_C)});
    AddRow(ini, s, 104, "Pressure", {OV_MILLI_ROW("bar")});
    AddRow(ini, s, 108, "Time Point", {"[Date]", "[Date+Time]"});
    AddRow(ini, s, 110, nullptr, {"Heat Cost Allocator", "Reserved"});
    AddRow(ini, s, 112, "Averaging Duration", {"[sec]", "[min]", "[hrs]", "[days]"});
    AddRow(ini, s, 116, "Actuality Duration", {"[sec]", "[min]", "[hrs]", "[days]"});
    // 7B introduces the extension table FB, 7D the table FD.
    AddRow(ini, s, 120, nullptr,
           {"Fabrication Number", "Enhanced Identification", "Bus Address", "Table FB", "User Defined",
            "Table FD", "Any VIF", "Manufacturer specific"});
}

void AddSecondaryVIFFD(platform::IniFile& ini) {
    const std::string& s = kSecondaryVIFFD;
    // 00-07 are 10^(nn-3) currency units: fractions, written outside the brackets.
    AddRow(ini, s, 0, "Credit", {"0.001 [currency]", "0.01 [currency]", "0.1 [currency]", "[currency]"});
    AddRow(ini, s, 4, "Debit", {"0.001 [currency]", "0.01 [currency]", "0.1 [currency]", "[currency]"});
    AddRow(ini, s, 8, nullptr,
           {"Access Number", "Medium", "Manufacturer", "Parameter Set Ident.", "Model / Version",
            "Hardware Version #", "Firmware Version #", "Software Version #"});
    AddRow(ini, s, 16, nullptr,
           {"Customer Location", "Customer #", "Access Code User", "Access Code Operator", "Access Code SYSOP",
            "Access Code Developer", "Password", "Error Flags (binary)"});
    AddRow(ini, s, 24, nullptr, {"Error Mask", "Reserved", "Digital Ouput (binary)", "Digital Input (binary)"});
    AddRow(ini, s, 28, "Baudrate", {"[baud]"});
    AddRow(ini, s, 29, "Response Delay time", {"[bittimes]"});
    AddRow(ini, s, 30, nullptr, {"Retry", "Reserved", "First Storage #", "Last Storage #", "Size of Storage", "Reserved"});
    AddRow(ini, s, 36, "Storage Interval", {"[sec]", "[min]", "[hrs]", "[days]", "[months]", "[years]"});
    AddReserved(ini, s, 42, 43);
    AddRow(ini, s, 44, "Duration since last Readout", {"[sec]", "[min]", "[hrs]", "[days]"});
    AddRow(ini, s, 48, nullptr, {"Start of Tariff"});
    AddRow(ini, s, 49, "Duration of Tariff", {"[min]", "[hrs]", "[days]"});
    AddRow(ini, s, 52, "Period of Tariff", {"[sec]", "[min]", "[hrs]", "[days]", "[months]", "[years]"});
    AddRow(ini, s, 58, nullptr, {"No VIF"});
    AddReserved(ini, s, 59, 63);
    AddRow(ini, s, 64, "Voltage",
           {"[nV]", "[10] [nV]", "[100] [nV]", "[" OV_MICRO "V]", "[10] [" OV_MICRO "V]", "[100] [" OV_MICRO "V]",
            "[mV]", "[10] [mV]"});
    // 4F is 10^6 V.
    AddRow(ini, s, 72, "Voltage",
           {"[100] [mV]", "[V]", "[10] [V]", "[100] [V]", "[kV]", "[10] [kV]", "[100] [kV]", "[MV]"});
    AddRow(ini, s, 80, "Current",
           {"[pA]", "[10] [pA]", "[100] [pA]", "[nA]", "[10] [nA]", "[100] [nA]", "[" OV_MICRO "A]",
            "[10] [" OV_MICRO "A]"});
    AddRow(ini, s, 88, "Current",
           {"[100] [" OV_MICRO "A]", "[mA]", "[10] [mA]", "[100] [mA]", "[A]", "[10] [A]", "[100] [A]", "[kA]"});
    AddRow(ini, s, 96, nullptr,
           {"Reset Counter", "Cumulation Counter", "Control Signal", "Day of Week", "Week Number",
            "Time Point of Day Change", "State of Parameter Activation", "Special Supplier Info"});
    AddRow(ini, s, 104, "Duration since last Cumulation", {"[hrs]", "[days]", "[months]", "[years]"});
    AddRow(ini, s, 108, "Operating Time Battery", {"[hrs]", "[days]", "[months]", "[years]"});
    AddRow(ini, s, 112, nullptr, {"Date and Time of Battery Change"});
    // Keys 113 to 127 close the table, so every key from 0 to 127 is written.
    AddReserved(ini, s, 113, 127);
}

void AddSecondaryVIFFB(platform::IniFile& ini) {
    const std::string& s = kSecondaryVIFFB;
    // Most of this table is Reserved; the rows between fill it up to key 127 without a gap.
    AddRow(ini, s, 0, "Energy", {"[100] [kWh]", "[MWh]"});
    AddReserved(ini, s, 2, 7);
    // 08-09 are 0.1 GJ and 1 GJ.
    AddRow(ini, s, 8, "Energy", {"[100] [MJ]", "[GJ]"});
    AddReserved(ini, s, 10, 15);
    AddRow(ini, s, 16, "Volume", {"[100] [m3]", "[1000] [m3]"});
    AddReserved(ini, s, 18, 23);
    AddRow(ini, s, 24, "Mass", {"[100] [t]", "[kt]"});
    AddReserved(ini, s, 26, 32);
    AddRow(ini, s, 33, "Volume", {"0.1 [feet3]", "0.1 [american gallon]", "[american gallon]"});
    AddRow(ini, s, 36, "Volume Flow", {"0.001 [american gallon/m]", "[american gallon/m]", "[american gallon/h]"});
    AddReserved(ini, s, 39, 39);
    AddRow(ini, s, 40, "Power", {"[100] [kW]", "[MW]"});
    AddReserved(ini, s, 42, 47);
    // 30-31 are 0.1 GJ/h and 1 GJ/h.
    AddRow(ini, s, 48, "Power", {"[100] [MJ/h]", "[GJ/h]"});
    AddReserved(ini, s, 50, 87);
    AddRow(ini, s, 88, "Flow Temperature", {OV_MILLI_ROW(OV_DEG_F)});
    AddRow(ini, s, 92, "Return Temperature", {OV_MILLI_ROW(OV_DEG_F)});
    AddRow(ini, s, 96, "Temperature Difference", {OV_MILLI_ROW(OV_DEG_F)});
    AddRow(ini, s, 100, "External Temperature", {OV_MILLI_ROW(OV_DEG_F)});
    AddReserved(ini, s, 104, 111);
    // Two macro expansions give eight pieces, keys 112 to 119.
    AddRow(ini, s, 112, "Cold / Warm Temperature Limit", {OV_MILLI_ROW(OV_DEG_F), OV_MILLI_ROW(OV_DEG_C)});
    AddRow(ini, s, 120, "Cumulation Count Max. Power",
           {"[mW]", "[10] [mW]", "[100] [mW]", "[W]", "[10] [W]", "[100] [W]", "[kW]", "[10] [kW]"});
}

void AddVIFE(platform::IniFile& ini) {
    const std::string& s = kVIFE;
    // Keys 0 to 7 and the rows up to 28 are error texts; the later rows hold unit qualifiers and
    // factors, returned as they stand.
    AddRow(ini, s, 0, nullptr,
           {"No Error", "Too many DIFE's", "Storage number not implemented", "Unit number not implemented",
            "Tariff number not implemented", "Function not implemented", "Data class not implemented",
            "Date size not implemented"});
    AddReserved(ini, s, 8, 10);
    AddRow(ini, s, 11, nullptr,
           {"Too many VIFE's", "Illegal VIF-Group", "Illegal VIF-Exponent", "VIF/DIF mismatch",
            "Unimplemented action"});
    AddReserved(ini, s, 16, 20);
    AddRow(ini, s, 21, nullptr, {"No Data Available", "Data Overflow", "Data Underflow", "Data Error"});
    AddReserved(ini, s, 25, 27);
    AddRow(ini, s, 28, nullptr, {"Premature end of file"});
    AddReserved(ini, s, 29, 31);
    AddRow(ini, s, 32, nullptr,
           {"per second", "per minute", "per hour", "per day", "per week", "per month", "per year",
            "per revolution / measurement,"});
    AddRow(ini, s, 40, nullptr,
           {"Inc. per Input Pulse on Input Ch. 0", "Inc. per Input Pulse on Input Ch. 1",
            "Inc. per Input Pulse on Output Ch. 0", "Inc. per Input Pulse on Output Ch. 1", "per liter", "per m3",
            "per kg", "per K"});
    AddRow(ini, s, 48, nullptr,
           {"per KWh", "per GJ", "per KW", "per K * l", "per V", "per A", "multiplied by second",
            "multiplied by second / V"});
    AddRow(ini, s, 56, nullptr,
           {"multiplied by second / A", "Start Date / Time of", "VIF contains Uncorrected Units",
            "Accumulation only if Positive Contribution", "Accumulation of Abs. Value only if Neg. Contrib."});
    AddReserved(ini, s, 61, 63);
    AddRow(ini, s, 64, nullptr, {"Lower Limit Value", "# of Exceeds of Lower Limit"});
    AddRow(ini, s, 66, "Begin of First Lower Limit Exceed", {"[date]"});
    AddRow(ini, s, 67, "End of First Lower Limit Exceed", {"[date]"});
    AddReserved(ini, s, 68, 69);
    AddRow(ini, s, 70, "Begin of Last Lower Limit Exceed", {"[date]"});
    AddRow(ini, s, 71, "End of Last Lower Limit Exceed", {"[date]"});
    AddRow(ini, s, 72, nullptr, {"Upper Limit Value", "# of Exceeds of Upper Limit"});
    AddRow(ini, s, 74, "Begin of First Upper Limit Exceed", {"[date]"});
    AddRow(ini, s, 75, "End of First Upper Limit Exceed", {"[date]"});
    AddReserved(ini, s, 76, 77);
    AddRow(ini, s, 78, "Begin of Last Upper Limit Exceed", {"[date]"});
    AddRow(ini, s, 79, "End of Last Upper Limit Exceed", {"[date]"});
    AddRow(ini, s, 80, "Duration of First Lower Limit Exceed", {"[sec]", "[min]", "[hrs]", "[days]"});
    AddRow(ini, s, 84, "Duration of Last Lower Limit Exceed", {"[sec]", "[min]", "[hrs]", "[days]"});
    AddRow(ini, s, 88, "Duration of First Upper Limit Exceed", {"[sec]", "[min]", "[hrs]", "[days]"});
    AddRow(ini, s, 92, "Duration of Last Upper Limit Exceed", {"[sec]", "[min]", "[hrs]", "[days]"});
    AddRow(ini, s, 96, "Duration of First", {"[sec]", "[min]", "[hrs]", "[days]"});
    AddRow(ini, s, 100, "Duration of Last", {"[sec]", "[min]", "[hrs]", "[days]"});
    AddReserved(ini, s, 104, 105);
    AddRow(ini, s, 106, nullptr,
           {"Begin of First", "End of First", "Value during upper limit exceed", "Date of peak", "Begin of Last",
            "End of Last"});
    AddRow(ini, s, 112, nullptr, {"*10E-6", "*10E-5", "*10E-4", "*10E-3", "*10E-2", "*10E-1", "*1", "*10"});
    AddRow(ini, s, 120, nullptr, {"+VIF unit *10E-3", "+VIF unit *10E-2", "+VIF unit *10E-1", "+VIF unit"});
    AddRow(ini, s, 124, nullptr, {"Reserved", "*10E3", "Future Value", "Next VIFE Manufacturer specific"});
}

#undef OV_MILLI_ROW
#undef OV_DEG_C
#undef OV_DEG_F
#undef OV_MICRO

// Reads keys "0" to N-1 as decimal text; keys such as "07" or numbers of N and above are ignored.
// A missing section leaves the whole table empty. A key present with empty text gives an empty
// text, not the default.
template <size_t N>
void FillTable(std::array<std::optional<std::string>, N>& table, const platform::IniFile& ini,
               const std::string& section) {
    if (!ini.sectionExists(section)) return;
    for (size_t code = 0; code < N; ++code) {
        const std::string key = std::to_string(code);
        if (ini.valueExists(section, key)) table[code] = ini.readString(section, key, std::string());
    }
}

template <size_t N>
const std::string& Lookup(const std::array<std::optional<std::string>, N>& table, int code,
                          const std::string& defaultText) {
    // Codes out of range, negative ones included, and codes without text give defaultText. The
    // reference points into the table or to a namespace constant, so it stays valid only while the
    // table lives.
    if (code < 0 || code >= static_cast<int>(N) || !table[code]) return defaultText;
    return *table[code];
}

// At least one section; every non-blank line is a comment, a section header or
// a key=value entry inside a section.
// The lines of a language file that the ini reader can use: section lines
// and key=text entries inside a section. Every other line that is not blank or
// a ";" comment is skipped and logged with its number. A byte-order mark at
// the start is dropped. `entries` counts the entries kept.
std::string UsableIniLines(const std::string& text, const std::string& path, TAdvLogging* logger, int& entries) {
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0
                              ? text.substr(kByteOrderMark.size())
                              : text);
    std::string usable;
    std::string line;
    bool inSection = false;
    entries = 0;
    // The count includes blank and comment lines, so the logged number matches the line in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline has already removed the newline; this set also trims the carriage return of CRLF
        // files.
        const size_t first = line.find_first_not_of(" \t\r\f\v");
        if (first == std::string::npos || line[first] == ';') continue;
        const size_t last = line.find_last_not_of(" \t\r\f\v");
        const size_t equals = line.find('=', first);
        // Any trimmed line starting with '[' and ending with ']' is a section; its name is not
        // checked here.
        const bool section = line[first] == '[' && line[last] == ']';
        // An entry needs an open section, an '=' and a non-empty key, so "=text" and any key=value
        // line before the first section are skipped.
        const bool entry = !section && inSection && equals != std::string::npos && equals != first;
        // E.g. "[Medium" without its ']' is skipped and closes the section, so the lines after it
        // are skipped until the next valid section line.
        if (!section && !entry) {
            // Entries behind a broken section line belong to no known section.
            if (line[first] == '[') inSection = false;
            Log(logger, LogCategory::Functions,
                "LoadMBusTexts : " + path + " line " + std::to_string(number) + " skipped: " +
                    line.substr(first, last - first + 1));
            continue;
        }
        // Lines that are kept are written back trimmed, one per line.
        inSection = true;
        // Only entries count, so a file of section lines alone reports 0.
        if (entry) ++entries;
        usable += line.substr(first, last - first + 1);
        usable += '\n';
    }
    return usable;
}

}  // namespace

// A section absent from the ini leaves its table empty, so every lookup in it returns the default
// text.
TMBusTextTable::TMBusTextTable(const platform::IniFile& ini) {
    FillTable(medium_, ini, kMedium);
    FillTable(primaryVIF_, ini, kPrimaryVIF);
    FillTable(secondaryVIFFB_, ini, kSecondaryVIFFB);
    FillTable(secondaryVIFFD_, ini, kSecondaryVIFFD);
    FillTable(vife_, ini, kVIFE);
}

// Each Add function writes its own section, so their order does not change the result.
platform::IniFile TMBusTextTable::BuiltInIni() {
    platform::IniFile ini;
    AddMedium(ini);
    AddPrimaryVIF(ini);
    AddSecondaryVIFFD(ini);
    AddSecondaryVIFFB(ini);
    AddVIFE(ini);
    return ini;
}

std::shared_ptr<const TMBusTextTable> TMBusTextTable::BuiltIn() {
    // As a function-local static it is built once, even when first calls come at the same time,
    // and it is shared by every TMBusTexts.
    static const std::shared_ptr<const TMBusTextTable> table = std::make_shared<const TMBusTextTable>(BuiltInIni());
    return table;
}

// Medium codes are not masked: a code outside the table or without text gives Reserved.
const std::string& TMBusTextTable::GetMediumName(int medium) const { return Lookup(medium_, medium, kReserved); }

const std::string& TMBusTextTable::GetPrimaryVIFText(int vif) const {
    // Bit 7 is masked off first, so e.g. 0x93 reads key 19, "Volume [l]" in the built-in table.
    return Lookup(primaryVIF_, vif & 0x7F, kUnknown);
}

const std::string& TMBusTextTable::GetSecondaryVIFFBText(int code) const {
    return Lookup(secondaryVIFFB_, code & 0x7F, kUnknown);
}

const std::string& TMBusTextTable::GetSecondaryVIFFDText(int code) const {
    return Lookup(secondaryVIFFD_, code & 0x7F, kUnknown);
}

const std::string& TMBusTextTable::GetVIFEText(int vife) const { return Lookup(vife_, vife & 0x7F, kUnknown); }

// Starts with the built-in table, so the getters work before any language file is loaded.
TMBusTexts::TMBusTexts() : table_(TMBusTextTable::BuiltIn()) {}

std::shared_ptr<const TMBusTextTable> TMBusTexts::Current() const {
    // Copies the pointer under the lock; the caller's copy keeps that table alive after a later
    // swap.
    std::lock_guard<std::mutex> lock(mutex_);
    return table_;
}

void TMBusTexts::FillDefaultMBusTexts() {
    // Fetched before locking, so building the built-in table on first use never happens while the
    // mutex is held.
    std::shared_ptr<const TMBusTextTable> builtIn = TMBusTextTable::BuiltIn();
    std::lock_guard<std::mutex> lock(mutex_);
    table_ = std::move(builtIn);
}

bool TMBusTexts::LoadMBusTexts(const std::string& languageFile, TAdvLogging* logger) {
    std::error_code error;
    // An empty name, a missing file or a path whose status can't be read falls back to the
    // built-in table and counts as success.
    if (languageFile.empty() || !std::filesystem::exists(languageFile, error)) {
        FillDefaultMBusTexts();
        return true;
    }
    // From here on, each false return leaves the current table as it was.
    if (std::filesystem::is_directory(languageFile, error)) return false;
    std::ifstream in(languageFile, std::ios::binary);
    if (!in) return false;
    // Read in binary, so carriage returns stay in the lines until UsableIniLines trims them.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A read error or a NUL byte anywhere rejects the file.
    if (in.bad() || text.find('\0') != std::string::npos) return false;
    int entries = 0;
    const std::string usable = UsableIniLines(text, languageFile, logger, entries);
    // A file without a single entry is no language file.
    if (entries == 0) return false;
    platform::IniFile ini;
    // Only the filtered lines reach the ini reader.
    ini.loadFromText(usable);
    // Built outside the lock, so only the pointer swap is guarded. A text the file lacks gives
    // Unknown or Reserved, not the built-in text.
    auto table = std::make_shared<const TMBusTextTable>(ini);
    std::lock_guard<std::mutex> lock(mutex_);
    table_ = std::move(table);
    return true;
}

// Each getter copies the text while the snapshot from Current() is still alive, so the returned
// string stays valid after a swap.
std::string TMBusTexts::GetMediumName(int medium) const { return Current()->GetMediumName(medium); }
std::string TMBusTexts::GetPrimaryVIFText(int vif) const { return Current()->GetPrimaryVIFText(vif); }
std::string TMBusTexts::GetSecondaryVIFFBText(int code) const { return Current()->GetSecondaryVIFFBText(code); }
std::string TMBusTexts::GetSecondaryVIFFDText(int code) const { return Current()->GetSecondaryVIFFDText(code); }
std::string TMBusTexts::GetVIFEText(int vife) const { return Current()->GetVIFEText(vife); }
