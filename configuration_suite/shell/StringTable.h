#pragma once
// The numbered texts of the suite, one table per interface language
// (":/strings/<code>.txt", lines "number<TAB>text", UTF-8).
#include <QString>

// Chooses the table by language code ("en", "fr", "de"); an unknown code keeps
// English. Call from the window thread before the first window is built.
void SetStringLanguage(const QString& languageCode);
// At start: the table of the language code stored for the program (any case),
// or of the system's language when none is stored.
void SetStartLanguage(const QString& storedCode);
QString StringLanguage();

// The text of that number in the chosen language, else in English; "#n" with
// a warning line in the log when neither table has it.
QString LoadStr(int number);
