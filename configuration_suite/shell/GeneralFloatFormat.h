#pragma once
// The class library's general number format, with the decimal separator of
// the format settings: fixed notation when 1e-5 <= |v| and the integer digits
// fit in the precision, else a mantissa, "E", a sign only when negative and
// at least minExponentDigits exponent digits; trailing zeros removed; 0 gives
// "0". (C's %g differs: its threshold is 1e-4 and it writes "e-05".)
#include <QString>

// precision: significant digits, 1 to 18; non-finite values give "NAN",
// "INF" or "-INF".
QString FloatToStrGeneral(double value, int precision, int minExponentDigits);
