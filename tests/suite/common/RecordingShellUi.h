#pragma once
// The main window's side replaced by a recorder: every call is recorded as
// text ("HideWait", "Message Error|<text>"), with the thread it came on;
// the message dialog answers from a script (mrOk when it is empty).
#include <QString>
#include <QStringList>
#include <QThread>
#include <deque>

#include "configuration_suite/shell/ShellUi.h"

class TRecordingShellUi : public TShellUi {
public:
    int MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                     int helpContext) override;
    void PlainErrorMessage(const QString& text) override;
    void ShowWait(const QString& mainMessage, const QString& subMessage) override;
    void HideWait() override;
    void SetShade(bool on) override;
    void HTMLPopup(const QString& text) override;

    QStringList Events;
    // Threads the calls came on, one per event.
    QList<QThread*> Threads;
    // The message dialog's answers in turn.
    std::deque<int> Answers;
    TGlyphType LastGlyph = 0;
    TMsgDlgButtons LastButtons;

private:
    void Record(const QString& event);
};
