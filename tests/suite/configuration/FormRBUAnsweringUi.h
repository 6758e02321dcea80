#pragma once
// The main window's side for the configuration form's tests: questions
// (Yes/No, Yes/Retry/Cancel) answer from a script, No when it is empty; every
// other message is acknowledged. OnMessage sees each text as it is shown.
#include <deque>
#include <functional>

#include "tests/suite/common/RecordingShellUi.h"

class TAnsweringUi : public TRecordingShellUi {
public:
    int MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                     int helpContext) override {
        TRecordingShellUi::MessageDlgEx(text, buttons, title, glyph, helpContext);
        if (OnMessage) OnMessage(text);
        if (!buttons.Contains(mbYes)) return mrOk;
        if (Questions.empty()) return mrNo;
        const int answer = Questions.front();
        Questions.pop_front();
        return answer;
    }

    std::deque<int> Questions;
    std::function<void(const QString& text)> OnMessage;
};
