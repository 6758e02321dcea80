#pragma once
// The way from the main frames to the windows of the tools, the database and
// the modem module, by class name. A modal window is shown under the shade
// and freed; the modem module is modeless and stands in for the main window
// while it is open.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

class QWidget;
class TApplicationVariables;

// A window as its opener made it: a window that reads the product when it is
// made is shown only when its ready flag is set.
struct TToolWindow {
    std::unique_ptr<QDialog> Window;
    bool Ready = true;
};
using TToolWindowFactory = std::function<TToolWindow(QWidget* owner, TApplicationVariables* variables)>;

// The factory of a window class constructed with (owner, application object).
// The ready flag is the member that ReadyFlag points to (as
// MakeToolWindow<TForm, &TForm::CanShow>); without it, the window's `Ready`
// member when it has one.
template <class TForm, auto ReadyFlag = nullptr>
TToolWindow MakeToolWindow(QWidget* owner, TApplicationVariables* variables) {
    auto window = std::make_unique<TForm>(owner, variables);
    bool ready = true;
    if constexpr (!std::is_null_pointer_v<decltype(ReadyFlag)>)
        ready = (*window).*ReadyFlag;
    else if constexpr (requires { window->Ready; })
        ready = window->Ready;
    return {std::move(window), ready};
}

// Adds a window class, by name, to those every TToolWindows made afterwards
// starts with. The program's composition root registers the suite's windows
// before the main form is made.
void RegisterToolWindowClass(const QString& name, TToolWindowFactory factory);

class TToolWindows {
public:
    // Starts with the window classes registered so far.
    explicit TToolWindows(TApplicationVariables* variables);
    // Closes a modeless window that is still open.
    ~TToolWindows();
    TToolWindows(const TToolWindows&) = delete;
    TToolWindows& operator=(const TToolWindows&) = delete;

    // Puts a window class in place of another of that name (tests).
    void Register(const QString& name, TToolWindowFactory factory);
    // True when the window is built; otherwise says so in a message.
    bool Available(const QString& name);

    // Lays the shade (unless told not to), makes the window, shows it
    // modally when it is ready, frees it and removes the shade. False when
    // the window was not shown.
    bool OpenModal(const QString& name, QWidget* owner, bool withShade = true);
    // Hides the main window and shows the window modeless. When it closes,
    // the main window shows again, `Connected` becomes false and the window
    // is released. False when the window is not built.
    bool OpenModeless(const QString& name, QWidget* owner);
    // The open modeless window, null when none.
    QDialog* Modeless() const { return modeless_; }
    // Closes and frees the modeless window, without showing the main window
    // again (shut-down).
    void CloseModeless();

private:
    TApplicationVariables* const Variables;
    std::map<QString, TToolWindowFactory> factories_;
    QPointer<QDialog> modeless_;
};
