#pragma once
// Value texts of data records, their units, the removal of the decimal factor
// and the conversion to main units.
#include <string>
#include <vector>

#include "mbus/DataRecord.h"

// The hex text with its byte pairs in reverse order (a last odd character is dropped).
std::string ReverseByteOrder(const std::string& hex);
// Value bytes (least significant first) as a decimal number: up to 6 bytes
// unsigned, 8 bytes signed.
std::string IntegerToText(const std::string& dataHex);
// BCD digits, leading zeros kept; a leading F becomes "-".
std::string BCDToText(const std::string& dataHex);
// Single-precision value, fixed-point with `decimals` digits after the separator.
std::string Real4ToText(const std::string& dataHex, int decimals);
// Each byte (most significant first) as one character.
std::string HexToAsciiText(const std::string& dataHex);
// Type G date (2 bytes), in the short date format.
std::string MBusHexaToText(const std::string& dataHex, TAdvLogging* logger = nullptr);
// Type F date and time (4 bytes); the time is left out at 00:00.
std::string TypeFToText(const std::string& dataHex);
// True when the record's 32-bit value is a type F date and time.
bool DataRecordIsDateTime(const TDataRecord& record, TAdvLogging* logger = nullptr);

// The unit of a description: the text inside its last bracket group.
std::string GetUnitFromText(const std::string& text);
void SetUnitStrings(TDataRecordList& records);

std::vector<std::string> SplitBracketGroups(const std::string& text);
bool IsDecimalText(const std::string& text);
std::string ApplyMultiplier(const std::string& value, const std::string& factor, int dataField);
std::string RemoveFactorFromText(const std::string& text);
// Applies the factor group of every record to its value and removes it from the description.
void RemoveMultiplier(TDataRecordList& records);
// Scales values of the primary VIF codes with a main unit and sets that unit.
void ChangeToMainUnit(TDataRecordList& records, TAdvLogging* logger = nullptr);
