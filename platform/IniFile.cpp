/*
 * Parses ini text into an ordered list of sections, each an ordered list of key and value pairs,
 * and answers lookups on it. Loading clears the list and rebuilds it line by line. Every lookup
 * walks sections and entries in order and compares names without case, so the first match wins and
 * later duplicates are kept but hidden. Writes replace the first match or append, and toText
 * writes the list back in the same order.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace platform {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string trim(const std::string& s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && blank(s[begin])) ++begin;
    while (end > begin && blank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

}  // namespace

// Decimal, "0x"- or "$"-prefixed hexadecimal, with an optional sign; the
// whole text must be the number and fit 32 bits.
bool parseInteger(const std::string& text, int& value) {
    size_t pos = 0;
    bool negative = false;
    // One leading sign is taken; a second one reaches the digit check and is rejected.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    int base = 10;
    if (text.compare(pos, 1, "$") == 0) {
        base = 16;
        pos += 1;
    } else if (text.size() > pos + 1 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    const std::string digits = text.substr(pos);
    const auto isDigit = [base](char c) {
        return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    };
    // Checking every digit first keeps strtoll from accepting blanks, a sign or another prefix
    // after the one already taken.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return false;
    char* end = nullptr;
    errno = 0;
    const long long magnitude = std::strtoll(digits.c_str(), &end, base);
    if (errno != 0 || *end != '\0') return false;
    const long long v = negative ? -magnitude : magnitude;
    // Hexadecimal texts may spell a negative number as its 32-bit pattern ($FFFFFFFF).
    if (base == 16 && !negative && v > INT_MAX && v <= static_cast<long long>(UINT32_MAX)) {
        value = static_cast<int>(static_cast<uint32_t>(v));
        return true;
    }
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool IniFile::loadFromFile(const std::string& path) {
    std::error_code error;
    // A directory is rejected before any attempt to read it as text.
    if (std::filesystem::is_directory(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    // Parsing only starts once the whole file is read, so a failed read leaves the old content in
    // place.
    loadFromText(text.str());
    return true;
}

void IniFile::loadFromText(const std::string& text) {
    clear();
    Section* current = nullptr;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = trim(raw);
        // Lines are trimmed first, so an indented ";" or "[" still counts.
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // Without "]" the rest of the line is the name; text after "]" is ignored. Example: "[
            // Ports ] x" gives "Ports".
            const std::string name = trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // A repeated section continues the first one.
            current = findSection(name);
            if (current == nullptr) {
                sections_.push_back(Section{name, {}});
                current = &sections_.back();
            }
            continue;
        }
        const size_t equals = line.find('=');
        // Keys before the first section and lines without "=" are dropped.
        if (current == nullptr || equals == std::string::npos) continue;
        // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
        const std::string key = trim(line.substr(0, equals));
        if (!key.empty()) current->entries.push_back(Entry{key, trim(line.substr(equals + 1))});
    }
}

void IniFile::clear() { sections_.clear(); }

const IniFile::Section* IniFile::findSection(const std::string& name) const {
    for (const Section& s : sections_)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const std::string& name) {
    // Reuses the const search; the cast only restores write access to an element of this object's
    // own list.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

bool IniFile::sectionExists(const std::string& section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const std::string& section, const std::string& key) const {
    const Section* s = findSection(section);
    if (s == nullptr) return false;
    return std::any_of(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return sameName(e.key, key); });
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& defaultValue) const {
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (sameName(e.key, key)) return e.value;
    return defaultValue;
}

int IniFile::readInteger(const std::string& section, const std::string& key, int defaultValue) const {
    int value = 0;
    // An absent key reads as the empty string, which parseInteger rejects, so the default comes
    // back.
    return parseInteger(readString(section, key, std::string()), value) ? value : defaultValue;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::sectionKeys(const std::string& section) const {
    std::vector<std::string> keys;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return sameName(k, e.key); }))
                keys.push_back(e.key);
    return keys;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = findSection(section);
    if (s == nullptr) {
        // A new section keeps the caller's spelling; an existing one keeps the spelling it was
        // loaded with.
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back(Entry{key, value});
}

std::string IniFile::toText() const {
    std::string text;
    for (const Section& s : sections_) {
        // The separator goes before each section but the first, giving one empty line between
        // sections and none at the end.
        if (!text.empty()) text += "\r\n";
        text += "[" + s.name + "]\r\n";
        for (const Entry& e : s.entries) text += e.key + "=" + e.value + "\r\n";
    }
    return text;
}

}  // namespace platform
