/*
 * Turns a record's error word into the fault names of its set bits, and that text into one name
 * per line.
 */
#include "configuration_suite/datalog/DatalogErrorFlags.h"

#include <QStringList>

#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"

QString DatalogErrorText(int errorWord) {
    QString text;
    for (int bit = 0; bit < DatalogErrorBits; ++bit)
        if ((errorWord >> bit & 1) != 0) text += LoadStr(DatalogFaultNameString + bit) + QStringLiteral(" / ");
    // Cuts the trailing " / ". For example, word 5 gives the name of bit 0, then " / ", then the
    // name of bit 2.
    return QString::fromStdString(CutRight(text.toStdString(), 3));
}

QString DatalogErrorLines(const QString& errorText) {
    QStringList names = SplitString(errorText, QLatin1Char('/'));
    for (QString& name : names) name = name.trimmed();
    return names.join(QStringLiteral("<BR>"));
}
