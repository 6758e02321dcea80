/*
 * Formats a double in general style with `precision` significant digits and trailing zeros
 * trimmed. Exponents from -5 to precision-1 use fixed notation; other exponents use "E" with the
 * exponent zero-padded to minExponentDigits. The separator comes from DecimalSeparator.
 */
#pragma once
#include <QString>
#include <cmath>
#include <cstdio>
#include "mbus/FormatSettings.h"
inline QString FloatToStrGeneral(double v, int precision, int minExponentDigits) {
    if (v == 0) return QStringLiteral("0");
    char buf[64];
    /* "%.*e" with precision-1 yields exactly `precision` rounded digits. For example, 1234.5 at
       precision 3 gives "1.23e+03", exponent 3, which is not below 3, so the result is "1.23E03"
       with minExponentDigits 2. */
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    std::string s(buf);
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp = std::stoi(s.substr(e + 1));
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digits = mant.substr(0, 1) + mant.substr(2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    const char sep = DecimalSeparator();
    if (exp >= -5 && exp < precision) {
        /* Example: 0.00125 at precision 3 gives digits "125" and exponent -3, so two zeros follow
           the separator: "0.00125". */
        if (exp < 0) out = "0" + std::string(1, sep) + std::string(-exp - 1, '0') + digits;
        else {
            std::string ip = digits.substr(0, std::min<size_t>(digits.size(), exp + 1));
            /* Pads up to the units place: 1200 at precision 4 trims to digits "12" with exponent
               3, which gives "1200". */
            ip += std::string(exp + 1 - ip.size(), '0');
            out = ip;
            if (digits.size() > size_t(exp + 1)) out += std::string(1, sep) + digits.substr(exp + 1);
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += std::string(1, sep) + digits.substr(1);
        std::string ed = std::to_string(std::abs(exp));
        while (int(ed.size()) < minExponentDigits) ed = "0" + ed;
        out += "E" + std::string(exp < 0 ? "-" : "") + ed;
    }
    return QString::fromStdString((neg ? "-" : "") + out);
}
