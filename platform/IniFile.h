#pragma once
// Ini text in memory: sections and keys compare without case, the first of two
// equal keys wins, values are trimmed. Lines starting with ";" are comments.
#include <string>
#include <vector>

namespace platform {

// Decimal, "0x"- or "$"-prefixed hexadecimal, with an optional sign; the whole
// text must be the number and fit 32 bits (hexadecimal may give the 32-bit
// pattern of a negative number). False leaves `value` unchanged.
bool parseInteger(const std::string& text, int& value);

class IniFile {
public:
    IniFile() = default;

    // Reads a whole file; false (and the content unchanged) when it can't be read.
    bool loadFromFile(const std::string& path);
    void loadFromText(const std::string& text);
    void clear();

    bool sectionExists(const std::string& section) const;
    bool valueExists(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal or "0x"/"$"-prefixed hexadecimal; the default when absent or not a number.
    int readInteger(const std::string& section, const std::string& key, int defaultValue) const;
    std::vector<std::string> sections() const;
    // Keys of a section in file order.
    std::vector<std::string> sectionKeys(const std::string& section) const;
    // Sets a value (replacing the first equal key, or appending).
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    // The sections and their keys in order as ini text: "[Section]", then
    // "key=value" lines, an empty line between sections, every line ended
    // by CR LF.
    std::string toText() const;

private:
    struct Entry { std::string key, value; };
    struct Section { std::string name; std::vector<Entry> entries; };
    const Section* findSection(const std::string& name) const;
    Section* findSection(const std::string& name);
    std::vector<Section> sections_;
};

}  // namespace platform
