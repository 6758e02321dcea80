/*
 * Loads the help index from the embedded ini file once, at construction. On request it opens the
 * manual at a section's page in a single help window, which is kept in the shared open-windows
 * record and created the first time it is needed.
 */
#include "configuration_suite/shell/Help.h"

#include <QFile>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/FormHelp.h"
#include "configuration_suite/shell/OpenWindows.h"

THelp::THelp(TApplicationVariables* variables) : Variables(variables) {
    QFile file(QStringLiteral(":/help/help.ini"));
    // A resource that cannot be opened leaves the index empty, so every section then opens page 0.
    if (file.open(QIODevice::ReadOnly)) Index.loadFromText(file.readAll().toStdString());
}

THelp::~THelp() { Log(AdvLog, LogCategory::Functions, "THelp destructor"); }

int THelp::SectionPage(const QString& sectionName) const {
    return Index.readInteger("Help", sectionName.toStdString(), 0);
}

void THelp::LoadSection(const QString& sectionName) {
    Log(AdvLog, LogCategory::Functions, "THelp::LoadSection, SectionName=" + sectionName.toStdString());
    const int page = SectionPage(sectionName);
    TOpenWindows* windows = Variables->OpenWindows.get();
    if (windows->HelpForm == nullptr) {
        Log(AdvLog, LogCategory::Processing, "Creating the help form");
        windows->HelpForm = new TFormHelp(nullptr, Variables);
    }
    windows->HelpForm->OpenPage(page);
}
