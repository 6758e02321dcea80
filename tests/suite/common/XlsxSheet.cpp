/*
 * Reads back the first worksheet of an xlsx file by piping three of its parts through `unzip -p`
 * and parsing each one as XML. Shared strings are collected in document order so that a text
 * cell's index picks its text. The styles' cellXfs entries are turned into decimal counts, which a
 * number cell's style index selects. Each cell's reference, such as "B3", becomes a (row, column)
 * key counted from 0. Every problem is reported with a non-fatal expectation, so reading goes on
 * with whatever parsed.
 */
#include "tests/suite/common/XlsxSheet.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "mbus/FormatSettings.h"

namespace {

// A failing unzip or broken XML gives a failed expectation and an empty document, so callers then
// find no elements in it.
QDomDocument Part(const QString& path, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << part.toStdString();
    QDomDocument document;
    EXPECT_TRUE(document.setContent(unzip.readAllStandardOutput())) << part.toStdString();
    return document;
}

QList<QDomElement> Elements(const QDomDocument& document, const QString& name) {
    QList<QDomElement> elements;
    const QDomNodeList nodes = document.elementsByTagName(name);
    // elementsByTagName lists elements in document order, which keeps shared-string indexes right.
    for (int i = 0; i < nodes.size(); ++i) elements.append(nodes.at(i).toElement());
    return elements;
}

// Decimals of each cell style's number format; -1 for General.
QList<int> StyleDecimals(const QDomDocument& styles) {
    // Built-in ids 1 and 2 are preset; numFmt elements add or override codes by id, and any id
    // left out, such as 0 (General), gives -1 below.
    std::map<int, QString> codes = {{1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}};
    for (const QDomElement& format : Elements(styles, QStringLiteral("numFmt")))
        codes[format.attribute(QStringLiteral("numFmtId")).toInt()] = format.attribute(QStringLiteral("formatCode"));
    QList<int> decimals;
    // Only the first cellXfs counts; a cell's s attribute is an index into its xf children.
    const QDomElement cellXfs = styles.elementsByTagName(QStringLiteral("cellXfs")).at(0).toElement();
    for (QDomElement xf = cellXfs.firstChildElement(QStringLiteral("xf")); !xf.isNull();
         xf = xf.nextSiblingElement(QStringLiteral("xf"))) {
        const auto code = codes.find(xf.attribute(QStringLiteral("numFmtId")).toInt());
        if (code == codes.end()) {
            decimals.append(-1);
        } else {
            const qsizetype point = code->second.indexOf(QLatin1Char('.'));
            // Counts the characters after the point: "0.000" has its point at 1 and a size of 5,
            // so 5 - 1 - 1 = 3 decimals; "0" has no point, so 0.
            decimals.append(point < 0 ? 0 : static_cast<int>(code->second.size() - point - 1));
        }
    }
    return decimals;
}

}  // namespace

TXlsxSheet ReadXlsxSheet(const QString& path) {
    QStringList shared;
    for (const QDomElement& item : Elements(Part(path, QStringLiteral("xl/sharedStrings.xml")), QStringLiteral("si")))
        shared.append(item.text());
    const QList<int> decimals = StyleDecimals(Part(path, QStringLiteral("xl/styles.xml")));

    TXlsxSheet sheet;
    // Static, so it is compiled once; anchored, so the whole reference must be letters followed by
    // digits.
    static const QRegularExpression reference(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    for (const QDomElement& cell : Elements(Part(path, QStringLiteral("xl/worksheets/sheet1.xml")), QStringLiteral("c"))) {
        const QRegularExpressionMatch match = reference.match(cell.attribute(QStringLiteral("r")));
        EXPECT_TRUE(match.hasMatch()) << cell.attribute(QStringLiteral("r")).toStdString();
        int column = 0;
        // Base 26 with no zero digit: "AB" gives 1 * 26 + 2 = 28, the 28th column.
        for (const QChar letter : match.captured(1)) column = column * 26 + (letter.unicode() - 'A' + 1);
        const QString value = cell.firstChildElement(QStringLiteral("v")).text();
        TXlsxCell read;
        if (cell.attribute(QStringLiteral("t")) == QStringLiteral("s")) {
            // value() yields an empty string for an index past the list.
            read.Shown = shared.value(value.toInt());
        } else {
            read.Number = true;
            // A cell with no s attribute reads as style 0; a style index past the list falls back
            // to -1, General.
            const int places = decimals.value(cell.attribute(QStringLiteral("s")).toInt(), -1);
            // With 2 places, "3.14159" becomes "3.14"; General keeps the stored text unchanged.
            read.Shown = places < 0 ? value : QString::number(value.toDouble(), 'f', places);
            read.Shown.replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
        }
        // Rows and columns are 1-based in the reference, so "B3" is stored at (2, 1).
        sheet[{match.captured(2).toInt() - 1, column - 1}] = read;
    }
    return sheet;
}
