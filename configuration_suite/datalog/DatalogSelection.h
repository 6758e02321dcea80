#pragma once
// The variables a data-log record can hold: the 23 bits of the selection mask
// (TDatalogSelection), each with its title, unit suffix, unit code and the
// way the control delivers its value. The titles are string-table texts,
// shared with the data-log configuration window.
#include <QString>
#include <cstdint>
#include <vector>

constexpr int DatalogSelectionBits = 23;
// A record holds the values of at most this many set bits (in bit order).
constexpr int DatalogMaxValues = 6;
// The ring's size.
constexpr int DatalogRingRecords = 1008;

// String number of the title of selection bit 0; bit b is this + b.
constexpr int DatalogTitleString = 15500;

// The unit code of a value column; the graphs group their curves by it.
enum TDatalogUnit : uint8_t {
    DATALOG_UNIT_KW = 0,
    DATALOG_UNIT_M3H = 1,
    DATALOG_UNIT_CELSIUS = 2,
    DATALOG_UNIT_HOUR = 3,
    DATALOG_UNIT_ENERGY = 4,  // MWh or GJ
    DATALOG_UNIT_VOLUME = 5,
    DATALOG_UNIT_DATETIME = 6,
};

// How the control gives the value and how the cell shows it.
enum class TDatalogValueKind {
    Float3,       // single precision, 3 decimals
    Float2,       // single precision, 2 decimals
    Counter,      // the stored counter's 8 digits, scaled
    DecimalText,  // a decimal number as text, unchanged
    DateTime,     // a date
};

// Where a counter column takes its scale from.
enum class TDatalogScaleSource { None, Energy, Volume, WM1, WM2 };

struct TDatalogVariable {
    const char* Suffix;  // the unit suffix with its leading blank; empty for none
    TDatalogUnit Unit;
    TDatalogValueKind Kind;
    TDatalogScaleSource ScaleSource;
    // Position among the nine scaled counter columns; -1 for the others.
    int ScaledEntry;
};

// Bit 0 to 22.
const TDatalogVariable& DatalogVariable(int bit);
QString DatalogVariableTitle(int bit);
// The set bits among 0 to 22 that become value columns: the first six, in bit order.
std::vector<int> DatalogColumnBits(int64_t mask);
