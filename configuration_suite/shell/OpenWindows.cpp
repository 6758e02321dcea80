/*
 * Shows a chosen main frame in the stacked main panel, refreshes the connection frame for the mode
 * given, records the frame as current, and deletes the manual window when destroyed.
 */
#include "configuration_suite/shell/OpenWindows.h"

#include <QStackedWidget>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/FormHelp.h"
#include "configuration_suite/shell/MainFrameConnect.h"

TOpenWindows::TOpenWindows(TApplicationVariables* variables, QWidget* owner, QStackedWidget* mainPanel)
    : Variables(variables), Owner(owner), MainPanel(mainPanel) {
    Log(AdvLog, LogCategory::Functions, "TOpenWindows constructor");
}

TOpenWindows::~TOpenWindows() { delete HelpForm; }

void TOpenWindows::OpenMainFrame(QWidget* frame, uint8_t mode) {
    Log(AdvLog, LogCategory::Functions, "TOpenWindows::OpenMainFrame()");
    if (frame != nullptr && MainPanel != nullptr) MainPanel->setCurrentWidget(frame);
    // Mode is set before FillControls so the controls are filled for the new mode; a null frame
    // leaves the panel page unchanged but still becomes the current frame.
    if (frame != nullptr && frame == Frames.Connect) {
        Frames.Connect->Mode = mode;
        Frames.Connect->FillControls();
    }
    Variables->CurrentFrame = frame;
    Log(AdvLog, LogCategory::Functions, "TOpenWindows::OpenMainFrame() returns");
}
