#pragma once
// Fields of a maker command's user data as upper-case hexadecimal text, least
// significant byte first. A command refuses a value that does not fit its
// field (FitsBits) before it builds anything.
#include <cstdint>
#include <string>

// True when the value is 0 or above and below 2 to the power of bits.
bool FitsBits(int32_t value, int bits);

// The value must fit 8 or 16 bits.
std::string CommandByte(int32_t value);
std::string CommandWord(int32_t value);
// Any 32-bit value, negative ones as two's complement.
std::string CommandDWord(int32_t value);
// The IEEE 754 single-precision bit pattern, as the float's bytes in memory.
std::string CommandFloat(float value);
