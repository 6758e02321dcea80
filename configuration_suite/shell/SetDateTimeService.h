#pragma once
// Asks for a date and time and sets the connected product's clock; used by
// the tools frame (under the shade) and the modem settings window.
class TApplicationVariables;

class SetDateTimeService {
public:
    explicit SetDateTimeService(TApplicationVariables* variables);

    // Shows the clock dialog over the main window and, on OK, sends the new
    // clock; the outcome is shown to the user.
    void Execute(bool withShade);

private:
    TApplicationVariables* const Variables;
};
