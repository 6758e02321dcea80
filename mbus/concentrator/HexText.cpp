/*
 * Finds byte patterns in hex text, keeping every match on an even character position.
 */
#include "mbus/concentrator/HexText.h"

size_t FindHexBytes(const std::string& hex, const std::string& pattern, size_t from) {
    // An odd start is rounded up to the next byte boundary, and an odd hit is searched again one
    // character on.
    size_t pos = hex.find(pattern, from + (from % 2));
    while (pos != std::string::npos && pos % 2 != 0) pos = hex.find(pattern, pos + 1);
    return pos;
}

bool ContainsHexBytes(const std::string& hex, const std::string& pattern) {
    return FindHexBytes(hex, pattern) != std::string::npos;
}

bool StartsWithHexBytes(const std::string& hex, const std::string& pattern) {
    return hex.size() >= pattern.size() && hex.compare(0, pattern.size(), pattern) == 0;
}
