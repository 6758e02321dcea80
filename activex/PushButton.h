#pragma once
// The control's push button, without a widget toolkit: its visibility and
// the two inputs the host's window drives, a click and a character key.
#include <atomic>
#include <functional>

class TPushButton {
public:
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Runs the handlers on the calling thread.
    void Click();
    // The handler may replace the character.
    void KeyPress(char& key);

    std::function<void()> OnClick;
    std::function<void(char& key)> OnKeyPress;

private:
    std::atomic<bool> visible_{true};
};
