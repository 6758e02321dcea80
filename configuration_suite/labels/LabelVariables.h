#pragma once
// Filling a label document's variables by name.
#include <QString>
#include <utility>
#include <vector>

class ILabelDocument;

using TLabelValues = std::vector<std::pair<QString, QString>>;

// Every variable whose name equals one of values' names exactly (case
// included) takes its text; the others are left alone. The count is read as
// a 16-bit value again before each variable.
void FillLabelVariables(ILabelDocument& document, const TLabelValues& values);
