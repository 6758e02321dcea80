#pragma once
// Byte patterns in hexadecimal text (two digits a byte): a match starts at a
// byte boundary only, so "1B1B" is never found straddling two bytes.
#include <cstddef>
#include <string>

// The character position (0-based, even) of the first match at or after
// `from`, or std::string::npos.
size_t FindHexBytes(const std::string& hex, const std::string& pattern, size_t from = 0);
bool ContainsHexBytes(const std::string& hex, const std::string& pattern);
bool StartsWithHexBytes(const std::string& hex, const std::string& pattern);
