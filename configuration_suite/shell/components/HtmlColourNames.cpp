/*
 * Turns class-library colour names in color and bgcolor attributes into CSS "#RRGGBB" colours.
 * MapColourNames finds every candidate attribute with one regular expression and asks
 * ColourNameToCss for each name, rebuilding the text from the pieces between matches.
 */
#include "configuration_suite/shell/components/HtmlColourNames.h"

#include <QRegularExpression>

namespace {

struct NamedColour {
    const char* name;
    const char* css;
};

// The class library's named colours, as RGB.
constexpr NamedColour kColours[] = {
    {"clBlack", "#000000"},   {"clMaroon", "#800000"},    {"clGreen", "#008000"},
    {"clOlive", "#808000"},   {"clNavy", "#000080"},      {"clPurple", "#800080"},
    {"clTeal", "#008080"},    {"clGray", "#808080"},      {"clSilver", "#C0C0C0"},
    {"clRed", "#FF0000"},     {"clLime", "#00FF00"},      {"clYellow", "#FFFF00"},
    {"clBlue", "#0000FF"},    {"clFuchsia", "#FF00FF"},   {"clAqua", "#00FFFF"},
    {"clWhite", "#FFFFFF"},   {"clMoneyGreen", "#C0DCC0"}, {"clSkyBlue", "#A6CAF0"},
    {"clCream", "#FFFBF0"},   {"clMedGray", "#A4A0A0"},
};

}  // namespace

QString ColourNameToCss(const QString& name) {
    for (const NamedColour& colour : kColours) {
        if (name.compare(QLatin1String(colour.name), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(colour.css);
        }
    }
    return {};
}

QString MapColourNames(const QString& html) {
    // Group 1 is the attribute up to an optional quote and group 2 the name: in color="clRed",
    // group 2 is clRed. Case is ignored, so CLRED matches too.
    static const QRegularExpression attribute(
        QStringLiteral(R"(\b((?:bg)?color\s*=\s*["']?)(cl[A-Za-z]+)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype copied = 0;
    for (auto it = attribute.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString css = ColourNameToCss(match.captured(2));
        // An unknown name is skipped without moving copied, so it is copied later with the rest of
        // the text.
        if (css.isEmpty()) continue;
        // For color="clRed" this appends the text up to the name and #FF0000 in place of the name.
        result += html.mid(copied, match.capturedStart(2) - copied) + css;
        copied = match.capturedEnd(2);
    }
    return result + html.mid(copied);
}
