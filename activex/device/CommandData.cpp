/*
 * Encodes command fields as hex through the conversion tools; the masks keep only each field's low
 * bytes.
 */
#include "activex/device/CommandData.h"

#include <bit>

#include "mbus/ConversionTools.h"

// The 64-bit shift keeps a bits count of 31 or 32 from overflowing.
bool FitsBits(int32_t value, int bits) { return value >= 0 && static_cast<int64_t>(value) < (int64_t{1} << bits); }

std::string CommandByte(int32_t value) { return ByteToHex(value & 0xFF); }

std::string CommandWord(int32_t value) { return WordToHexSwapped(value & 0xFFFF); }

std::string CommandDWord(int32_t value) { return DWordToHexSwapped(static_cast<uint32_t>(value)); }

std::string CommandFloat(float value) { return DWordToHexSwapped(std::bit_cast<uint32_t>(value)); }
