/*
 * Small text helpers for the row objects: doubling backslashes, fixing a text to eight characters
 * and reading fetched fields as numbers that fall back to 0.
 */
#include "configuration_suite/database/OVISTable.h"

#include <charconv>

#include "mbus/ConversionTools.h"

std::string TOVISTable::EscapeBackslashes(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '\\') escaped += '\\';
    }
    return escaped;
}

std::string EightCharacters(const std::string& text) {
    // Counted in UTF-8 characters: a cut inside one would be stored as "?".
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Continuation bytes (10xxxxxx) are skipped, so only character starts are counted; the
        // ninth cuts before its first byte. E.g. "123456789" gives "12345678" and "42" gives
        // "00000042".
        if (++characters > 8) return text.substr(0, i);
    }
    return std::string(8 - characters, '0') + text;
}

std::string FieldText(MYSQL_ROW row, int index) {
    return row[index] != nullptr ? std::string(row[index]) : std::string();
}

int TextToInteger(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "12a", "" or an out-of-range number gives 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

float TextToFloat(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}
