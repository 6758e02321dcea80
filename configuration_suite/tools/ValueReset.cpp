/*
 * Confirms a value reset with the user and reports its result. ResetAfterQuestion sends
 * ResetValues with the mask only after a Yes, and passes the command's success flag to
 * ShowOutcome, which picks the information or error message.
 */
#include "configuration_suite/tools/ValueReset.h"

#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"

bool ConfirmReset(TApplicationVariables* variables, const QString& question) {
    return variables->HTMLMessageEx(question + QStringLiteral("\n") + LoadStr(1201), {mbYes, mbNo}, LoadStr(1020),
                                    gtWarning, 0) == mrYes;
}

void ShowOutcome(TApplicationVariables* variables, bool done) {
    if (done)
        variables->InfoMessage(LoadStr(1204));
    else
        variables->ErrorMessage(LoadStr(1205));
}

void ResetAfterQuestion(TApplicationVariables* variables, const QString& question, int resetMask) {
    // On any answer but Yes nothing is sent and no outcome is shown.
    if (!ConfirmReset(variables, question)) return;
    ShowOutcome(variables, TOrvexCalls(variables).ResetValues(resetMask));
}
