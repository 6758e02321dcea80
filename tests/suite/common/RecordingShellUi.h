#pragma once
// The main window's side replaced by a recorder: every call is recorded as
// text ("HideWait", "Message Error|<text>"), with the thread it came on;
// the message dialog answers from a script (mrOk when it is empty).
// With UseWaitForm, a real wait form is shown and hidden besides.
#include <QString>
#include <QStringList>
#include <QThread>
#include <deque>
#include <memory>

#include "configuration_suite/shell/ShellUi.h"

class TFormWait;
class TPaintCounter;

class TRecordingShellUi : public TShellUi {
public:
    TRecordingShellUi();
    ~TRecordingShellUi() override;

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

    void UseWaitForm();
    // Called by the control stand-in at each call: the first call after each
    // ShowWait is kept in FirstCallsAfterShow as "<call>: painted" when the
    // wait form was exposed and painted by then, "<call>: not painted" else.
    void ControlCalled(const QString& call);
    QStringList FirstCallsAfterShow;

private:
    void Record(const QString& event);

    std::unique_ptr<TFormWait> waitForm_;
    std::unique_ptr<TPaintCounter> paints_;
    bool shownSinceCall_ = false;
};
