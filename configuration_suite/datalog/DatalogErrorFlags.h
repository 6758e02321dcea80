#pragma once
// The error word of a data-log record: bits 0 to 10 name measurement faults,
// bits 11 to 15 are ignored.
#include <QString>

constexpr int DatalogErrorBits = 11;
// String number of the fault name of bit 0; bit b is this + b.
constexpr int DatalogFaultNameString = 15530;

// The fault names of the set bits in bit order, joined by " / "; empty when
// no fault bit is set.
QString DatalogErrorText(int errorWord);
// The fault names of an error text one a line: cut at the slashes, trimmed,
// joined by "<BR>".
QString DatalogErrorLines(const QString& errorText);
