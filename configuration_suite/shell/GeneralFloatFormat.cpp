/*
 * Formats a double in general notation by letting snprintf round it to the wanted number of
 * significant digits in scientific form. It then rebuilds fixed or exponent text from that digit
 * string and exponent, using the decimal separator of the format settings.
 */
#include "configuration_suite/shell/GeneralFloatFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mbus/FormatSettings.h"

QString FloatToStrGeneral(double value, int precision, int minExponentDigits) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0) return QStringLiteral("0");
    // Precisions out of range are brought into 1 to 18 rather than rejected.
    precision = std::clamp(precision, 1, 18);

    // The rounded significant digits and the decimal exponent of the first one.
    char buffer[64];
    // Rounding happens here, so the exponent already includes any carry: 9.99 at precision 2
    // prints "1.0e+01", which gives digits "1" and exponent 1, and the fixed branch pads that to
    // "10".
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    const std::string scientific(buffer);
    const std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + (e > 2 ? scientific.substr(2, e - 2) : std::string());
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.empty()) digits = "0";

    const QString separator = QChar::fromLatin1(DecimalSeparator());
    const QString significant = QString::fromStdString(digits);
    const int integerDigits = exponent + 1;
    QString text = value < 0 ? QStringLiteral("-") : QString();
    // Fixed notation covers 1e-5 <= |v| < 10^precision: 0.000012 has exponent -5 and integerDigits
    // -4, and gives "0.000012"; 0.0000012 falls to the exponent form, "1.2E-06" with two exponent
    // digits.
    if (integerDigits <= precision && integerDigits >= -4) {
        if (integerDigits <= 0)
            text += QStringLiteral("0") + separator + QString(-integerDigits, QLatin1Char('0')) + significant;
        else if (integerDigits >= significant.size())
            text += significant + QString(integerDigits - significant.size(), QLatin1Char('0'));
        else
            text += significant.left(integerDigits) + separator + significant.mid(integerDigits);
        return text;
    }
    text += significant.left(1);
    if (significant.size() > 1) text += separator + significant.mid(1);
    text += QStringLiteral("E");
    if (exponent < 0) text += QStringLiteral("-");
    text += QString::number(std::abs(exponent)).rightJustified(minExponentDigits, QLatin1Char('0'));
    return text;
}
