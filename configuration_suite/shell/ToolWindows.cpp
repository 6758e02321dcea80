/*
 * Keeps one table of window factories by class name for the whole process; each TToolWindows
 * copies it when made, so later registrations do not reach instances that already exist, and
 * Register changes only that instance's copy. Opening a window checks the name, then calls the
 * factory with the owner and the application object. A modal window is run and freed at once. One
 * modeless window at a time is kept in modeless_, and its finished signal shows the main window
 * again.
 */
#include "configuration_suite/shell/ToolWindows.h"

#include <QWidget>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"

namespace {

// A function-local static, so the table exists before the first registration whatever the order of
// static initialisation.
std::map<QString, TToolWindowFactory>& WindowClasses() {
    static std::map<QString, TToolWindowFactory> classes;
    return classes;
}

}  // namespace

void RegisterToolWindowClass(const QString& name, TToolWindowFactory factory) {
    WindowClasses()[name] = std::move(factory);
}

TToolWindows::TToolWindows(TApplicationVariables* variables)
    : Variables(variables), factories_(WindowClasses()) {}

TToolWindows::~TToolWindows() { CloseModeless(); }

void TToolWindows::Register(const QString& name, TToolWindowFactory factory) {
    factories_[name] = std::move(factory);
}

bool TToolWindows::Available(const QString& name) {
    if (factories_.count(name) != 0) return true;
    Log(AdvLog, LogCategory::Warnings, "TToolWindows: " + name.toStdString() + " is not built");
    Variables->InfoMessage(QStringLiteral("The window %1 is not built yet.").arg(name));
    return false;
}

bool TToolWindows::OpenModal(const QString& name, QWidget* owner, bool withShade) {
    if (!Available(name)) return false;
    if (withShade) Variables->SetShade(true);
    // operator[] cannot insert an empty factory here because Available has already checked the
    // name.
    TToolWindow made = factories_[name](owner, Variables);
    if (made.Ready) made.Window->exec();
    // Freed before the shade is lifted, also when the window was not ready and so was never shown.
    made.Window.reset();
    if (withShade) Variables->SetShade(false);
    return made.Ready;
}

bool TToolWindows::OpenModeless(const QString& name, QWidget* owner) {
    if (!Available(name)) return false;
    // A previous modeless window is closed first, without showing the main window in between.
    CloseModeless();
    QWidget* mainWindow = Variables->Owner;
    if (mainWindow != nullptr) mainWindow->hide();
    // release hands ownership to the finished handler (deleteLater) or to CloseModeless, whichever
    // runs first.
    QDialog* window = factories_[name](owner, Variables).Window.release();
    modeless_ = window;
    QObject::connect(window, &QDialog::finished, window, [this, window, mainWindow] {
        // Once: a window closed at shut-down has left already.
        if (modeless_ != window) return;
        modeless_ = nullptr;
        if (mainWindow != nullptr) mainWindow->show();
        Variables->Connected = false;
        window->deleteLater();
    });
    window->show();
    return true;
}

void TToolWindows::CloseModeless() {
    QDialog* window = modeless_;
    if (window == nullptr) return;
    // Cleared before close(): should close() lead to finished, the handler sees that modeless_ no
    // longer matches and returns. It then neither shows the main window nor schedules a second
    // delete.
    modeless_ = nullptr;
    window->close();
    delete window;
}
