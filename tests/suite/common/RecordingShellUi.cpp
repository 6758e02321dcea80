/*
 * Records each shell call as text together with the thread it came on. With UseWaitForm it also
 * drives a real TFormWait, whose Show and Paint events a TPaintCounter filter counts. ShowWait
 * arms shownSinceCall_; the next ControlCalled clears it and notes whether the form was exposed
 * and painted by then; HideWait clears it without a note.
 */
#include "tests/suite/common/RecordingShellUi.h"

#include <QEvent>
#include <QWindow>

#include "configuration_suite/shell/FormWait.h"

// Counts the paints of the watched window since it was last shown.
class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A new showing starts from zero, so paints from an earlier showing never count as painted
        // for this one.
        if (event->type() == QEvent::Show) Paints = 0;
        if (event->type() == QEvent::Paint) ++Paints;
        // The base filter's answer passes every event on, so the form still handles its own Show
        // and Paint.
        return QObject::eventFilter(watched, event);
    }
};

TRecordingShellUi::TRecordingShellUi() = default;

TRecordingShellUi::~TRecordingShellUi() = default;

void TRecordingShellUi::UseWaitForm() {
    waitForm_ = std::make_unique<TFormWait>(nullptr, nullptr);
    paints_ = std::make_unique<TPaintCounter>();
    // The counter must watch the form itself to see its Show and Paint events.
    waitForm_->installEventFilter(paints_.get());
}

void TRecordingShellUi::ControlCalled(const QString& call) {
    // Only the first call after a ShowWait is kept. Without UseWaitForm, ShowWait never sets the
    // flag, so the null waitForm_ below is never reached.
    if (!shownSinceCall_) return;
    shownSinceCall_ = false;
    const QWindow* window = waitForm_->windowHandle();
    const bool painted = window != nullptr && window->isExposed() && paints_->Paints > 0;
    FirstCallsAfterShow.append(call + (painted ? QStringLiteral(": painted") : QStringLiteral(": not painted")));
}

int TRecordingShellUi::MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title,
                                    TGlyphType glyph, int /*helpContext*/) {
    Record(QStringLiteral("Message ") + title + QLatin1Char('|') + text);
    LastGlyph = glyph;
    LastButtons = buttons;
    // Once the script is used up, every further dialog answers mrOk: with Answers {mrYes}, the
    // dialogs answer mrYes, then mrOk.
    if (Answers.empty()) return mrOk;
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TRecordingShellUi::PlainErrorMessage(const QString& text) {
    Record(QStringLiteral("Plain ") + text);
}

void TRecordingShellUi::ShowWait(const QString& mainMessage, const QString& subMessage) {
    Record(QStringLiteral("ShowWait ") + mainMessage + QLatin1Char('|') + subMessage);
    if (!waitForm_) return;
    waitForm_->ShowMessages(mainMessage, subMessage);
    shownSinceCall_ = true;
}

void TRecordingShellUi::HideWait() {
    Record(QStringLiteral("HideWait"));
    if (waitForm_) waitForm_->hide();
    // Hiding before any control call drops the pending check, so that showing leaves nothing in
    // FirstCallsAfterShow.
    shownSinceCall_ = false;
}

void TRecordingShellUi::SetShade(bool on) {
    Record(QStringLiteral("Shade %1").arg(on ? 1 : 0));
}

void TRecordingShellUi::HTMLPopup(const QString& text) {
    Record(QStringLiteral("Popup ") + text);
}

void TRecordingShellUi::Record(const QString& event) {
    Events.append(event);
    // Both lists grow together, so entry i of Threads is the thread of entry i of Events.
    Threads.append(QThread::currentThread());
}
