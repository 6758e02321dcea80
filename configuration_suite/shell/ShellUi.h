#pragma once
// What the application object asks of the main window: its message dialog,
// the wait form, the shade and the popup notice. The main form implements it;
// tests put a recorder in its place. Every call comes on the window thread.
#include <QString>

#include "configuration_suite/shell/MsgDlgButtons.h"

class TShellUi {
public:
    virtual ~TShellUi() = default;

    // The HTML message dialog: shows the text (line feeds become line breaks)
    // with up to three buttons; the modal result of the chosen button, -1 when
    // nothing was shown.
    virtual int MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title,
                             TGlyphType glyph, int helpContext) = 0;
    // The class library's plain message box, error type, OK button.
    virtual void PlainErrorMessage(const QString& text) = 0;

    // The wait form, modeless: the sub label shows only when the sub message
    // is not empty; painted before the call returns.
    virtual void ShowWait(const QString& mainMessage, const QString& subMessage) = 0;
    virtual void HideWait() = 0;

    // True lays the shade over the main window, false removes it.
    virtual void SetShade(bool on) = 0;

    // The main window's popup notice, closing itself after 4000 ms.
    virtual void HTMLPopup(const QString& text) = 0;
};
