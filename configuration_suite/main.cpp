// The Ovis Configuration Suite.
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <exception>

#include "configuration_suite/SuiteWindows.h"
#include "configuration_suite/shell/FormMain.h"
#include "configuration_suite/shell/FrameParameters.h"
#include "configuration_suite/shell/ShutdownSignals.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"

namespace {

// Shows an exception that escapes a handler; the message loop goes on.
class TSuiteApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            QMessageBox::critical(nullptr, applicationName(), QString::fromLocal8Bit(error.what()));
        } catch (...) {
            QMessageBox::critical(nullptr, applicationName(), QString());
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    TSuiteApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovis Configuration Suite"));
    SetFormatSettingsFromLocale(QLocale::system());
    // The language chosen in the parameters frame, else the system's.
    SetStartLanguage(TFrameParameters::ReadLanguageCode());
    RegisterSuiteWindows();

    // The main form serves the signals from the start of its construction.
    TShutdownSignals shutdownSignals;
    TFormMain formMain;
    if (formMain.ShutdownRequested()) return 0;
    formMain.show();
    return application.exec();
}
