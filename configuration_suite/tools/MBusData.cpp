/*
 * Writes one readout row as an HTML table row of seven cells: index, description, value and unit,
 * with empty spacer cells between them. Each text is escaped, and a value or unit equal to text
 * 1021 is shown in bold red.
 */
#include "configuration_suite/tools/MBusData.h"

#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/StringTable.h"

namespace {

const QString EmptyRightCell = QStringLiteral("<TD ALIGN=\"right\">&nbsp</TD>");

QString InRed(const QString& text) {
    return QStringLiteral("<B><FONT COLOR=#FF0000>") + HTMLEscapeASCII(text) + QStringLiteral("</FONT></B>");
}

}  // namespace

void TMBusData::GenerateHTML(THTMLBaseClass& page, int index) const {
    // The comparisons are made on the texts as the frame wrote them.
    const QString error = LoadStr(1021);
    page.WriteLine(QStringLiteral("<TR class=\"tdrow\">"));
    // Only rows with a description get their index. Alarm rows after a frame's first are therefore
    // unnumbered, and the numbers skip them: rows 0, 1 and 2 with row 1 undescribed show 0, blank,
    // 2.
    page.WriteLine(Description.isEmpty() ? EmptyRightCell
                                         : QStringLiteral("<TD ALIGN=\"right\">") + QString::number(index) +
                                               QStringLiteral("</TD>"));
    page.WriteLine(EmptyRightCell);
    page.WriteLine(QStringLiteral("<TD ALIGN=\"left\">") + HTMLEscapeASCII(Description) + QStringLiteral("</TD>"));
    page.WriteLine(EmptyRightCell);
    page.WriteLine(QStringLiteral("<TD ALIGN=\"right\">") + (Value == error ? InRed(Value) : HTMLEscapeASCII(Value)) +
                   QStringLiteral("</TD>"));
    page.WriteLine(EmptyRightCell);
    // A unit identical to the description is dropped, leaving a blank unit cell.
    if (Unit == Description)
        page.WriteLine(QStringLiteral("<TD ALIGN=\"left\">&nbsp</TD>"));
    else
        page.WriteLine(QStringLiteral("<TD ALIGN=\"left\">") + (Unit == error ? InRed(Unit) : HTMLEscapeASCII(Unit)) +
                       QStringLiteral("</TD>"));
    page.WriteLine(QStringLiteral("</TR>"));
}
