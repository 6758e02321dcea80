#pragma once
// Put between the application object and the main window on a real X server:
// after each ShowWait it lets the window manager act, then compares the
// screen at the wait form's place with the form's own rendering and checks
// that the window active before the form showed is still active and that
// the X server holds the main message as its title; after HideWait, that the
// window is active again.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "configuration_suite/shell/ShellUi.h"

class TFormWait;

class TWaitFormScreenWatch : public TShellUi {
public:
    TWaitFormScreenWatch(TShellUi& shown, TFormWait& form);

    int MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                     int helpContext) override;
    void PlainErrorMessage(const QString& text) override;
    void ShowWait(const QString& mainMessage, const QString& subMessage) override;
    void HideWait() override;
    void SetShade(bool on) override;
    void HTMLPopup(const QString& text) override;

    // "main|sub" of every ShowWait, in turn.
    QStringList Shown;
    // What was wrong, one line each.
    QStringList Faults;

private:
    TShellUi& shown_;
    TFormWait& form_;
    // The active window when the form showed.
    QPointer<QWidget> activeBefore_;
};

// Processes the window system's events (no user input) until every shown
// window is on the screen, then for a moment: the window manager and the X
// server act on what was asked of them.
void LetWindowManagerAct();

// The screen shows the window's client area as the window renders it; else
// `why` tells how far it differs.
bool ShownOnScreen(QWidget& window, QString& why);

// The title the X server holds for the shown window (_NET_WM_NAME, which the
// window manager and a taskbar show); empty when xprop reads none.
QString TitleOnScreen(const QWidget& window);
