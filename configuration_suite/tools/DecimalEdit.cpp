/*
 * Formats, reads and validates decimal numbers with the format settings' separator. Text is shown
 * with the user's separator, and reading turns both that separator and a comma back into a point.
 */
#include "configuration_suite/tools/DecimalEdit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "mbus/FormatSettings.h"

QString DecimalText(float value, int decimals) {
    return QString::number(double(value), 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

float DecimalValue(const QLineEdit* edit) {
    QString text = edit->text();
    // Both separators become a point, so "3,5" reads as 3.5 whatever the setting; text that does
    // not parse gives 0.
    text.replace(QLatin1Char(DecimalSeparator()), QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toFloat();
}

QValidator* DecimalValidator(QObject* parent, int decimals) {
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,9}([.,]\\d{0,%1})?").arg(decimals)), parent);
}
