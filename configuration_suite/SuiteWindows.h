#pragma once
// The suite's window classes by name, as the main frames open them.

// Registers every window class with the shell's tool windows; called once,
// before the main form is made.
void RegisterSuiteWindows();
