#include "tests/suite/common/RecordingShellUi.h"

int TRecordingShellUi::MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title,
                                    TGlyphType glyph, int /*helpContext*/) {
    Record(QStringLiteral("Message ") + title + QLatin1Char('|') + text);
    LastGlyph = glyph;
    LastButtons = buttons;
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
}

void TRecordingShellUi::HideWait() {
    Record(QStringLiteral("HideWait"));
}

void TRecordingShellUi::SetShade(bool on) {
    Record(QStringLiteral("Shade %1").arg(on ? 1 : 0));
}

void TRecordingShellUi::HTMLPopup(const QString& text) {
    Record(QStringLiteral("Popup ") + text);
}

void TRecordingShellUi::Record(const QString& event) {
    Events.append(event);
    Threads.append(QThread::currentThread());
}
