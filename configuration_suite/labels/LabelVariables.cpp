/*
 * Sets a label document's variables from name/value pairs, comparing each variable's name with
 * every pair.
 */
#include "configuration_suite/labels/LabelVariables.h"

#include <cstdint>

#include "configuration_suite/labels/LabelApplication.h"

void FillLabelVariables(ILabelDocument& document, const TLabelValues& values) {
    ILabelVariables* variables = document.Variables();
    for (int i = 1; i <= static_cast<int16_t>(variables->Count()); ++i) {
        ILabelVariable* variable = variables->Item(i);
        if (variable == nullptr) continue;
        const QString name = variable->Name();
        // A name listed twice takes the text of its last pair, because every match calls SetValue.
        for (const auto& [known, text] : values)
            if (name == known) variable->SetValue(text);
    }
}
