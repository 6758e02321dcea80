#pragma once
// Edits of a decimal number with a fixed count of decimals, in the format
// settings' decimal separator.
#include <QString>

class QLineEdit;
class QObject;
class QValidator;

// The value with that many decimals and the user's separator.
QString DecimalText(float value, int decimals);
// The edit's number; the user's separator or a point, a comma too.
float DecimalValue(const QLineEdit* edit);
// Takes an optional sign, up to nine digits, then the point or the comma and
// up to `decimals` digits.
QValidator* DecimalValidator(QObject* parent, int decimals);
