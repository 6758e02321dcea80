#pragma once
// Fields of a maker command's user data as upper-case hexadecimal text, least
// significant byte first. Every field keeps its width: a value too wide for it
// travels as its low bits (two's complement for negative values).
#include <cstdint>
#include <string>

std::string CommandByte(int32_t value);
std::string CommandWord(int32_t value);
std::string CommandDWord(int32_t value);
// The IEEE 754 single-precision bit pattern, as the float's bytes in memory.
std::string CommandFloat(float value);
