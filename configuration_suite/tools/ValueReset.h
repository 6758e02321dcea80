#pragma once
// What the peaks, tariff, bonus and reset windows share: the warning that
// comes before a reset of the product's values and the outcome of a command.
#include <QString>

class TApplicationVariables;

// Asks the question, a line feed and "Do you want to proceed anyway ?"
// (Yes/No, "Warning"); true only on Yes.
bool ConfirmReset(TApplicationVariables* variables, const QString& question);
// "Operation successful" when done, else the error "Operation failed".
void ShowOutcome(TApplicationVariables* variables, bool done);
// ConfirmReset, then on Yes ResetValues with the mask and its outcome.
void ResetAfterQuestion(TApplicationVariables* variables, const QString& question, int resetMask);
