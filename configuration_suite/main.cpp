// The Ovis Configuration Suite.
#include <QApplication>
#include <QLocale>

#include "configuration_suite/shell/SuiteHelpers.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovis Configuration Suite"));
    SetFormatSettingsFromLocale(QLocale::system());
    return 0;
}
