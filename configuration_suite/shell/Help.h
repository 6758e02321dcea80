#pragma once
// The help index: a section name gives a page of the manual, shown in the
// one manual window of the window switcher.
#include <QString>

#include "platform/IniFile.h"

class TApplicationVariables;

class THelp {
public:
    explicit THelp(TApplicationVariables* variables);
    ~THelp();
    THelp(const THelp&) = delete;
    THelp& operator=(const THelp&) = delete;

    // Opens the manual at the section's page (page 0, the first, when the
    // index lacks the section).
    void LoadSection(const QString& sectionName);
    // The page of a section in the index, 0 when it has none.
    int SectionPage(const QString& sectionName) const;

    TApplicationVariables* const Variables;

private:
    // Section "Help": section name = page number (":/help/help.ini").
    platform::IniFile Index;
};
