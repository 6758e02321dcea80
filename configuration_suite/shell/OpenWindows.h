#pragma once
// The window switcher: exactly one main frame visible in the main panel, and
// the one manual window.
#include <cstdint>

class QStackedWidget;
class QWidget;
class TApplicationVariables;
class TFormHelp;
class TFrameParameters;
class TMainFrameConnect;
class TMainFrameExploitation;
class TMainFrameSplash;
class TMainFrameTools;

// The five main frames, made by the main form.
struct TMainFrames {
    TMainFrameTools* Tools = nullptr;
    TMainFrameSplash* Splash = nullptr;
    TFrameParameters* Parameters = nullptr;
    TMainFrameConnect* Connect = nullptr;
    TMainFrameExploitation* Exploitation = nullptr;
};

class TOpenWindows {
public:
    TOpenWindows(TApplicationVariables* variables, QWidget* owner, QStackedWidget* mainPanel);
    ~TOpenWindows();
    TOpenWindows(const TOpenWindows&) = delete;
    TOpenWindows& operator=(const TOpenWindows&) = delete;

    // Shows the frame (the connection frame with the mode: 3 on the way to the
    // tools, 4 to the exploitation) and records it as the current frame.
    void OpenMainFrame(QWidget* frame, uint8_t mode);

    TApplicationVariables* const Variables;
    QWidget* const Owner;
    QStackedWidget* const MainPanel;
    TMainFrames Frames;
    // The manual window once created; it clears this when it closes.
    TFormHelp* HelpForm = nullptr;
};
