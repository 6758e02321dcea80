#pragma once
// Drives modal windows from a test: waits for the next modal window of the
// application while a call runs its event loop, then acts on it.
#include <QString>
#include <QWidget>
#include <functional>

// Runs `action` on the next active modal widget once it appears, from the
// event loop of whatever call shows it. A test failure when none appears
// within `timeoutMs`.
void WhenModal(std::function<void(QWidget* modal)> action, int timeoutMs = 5000);

// Clicks the button named `objectName` among the widget's children; a test
// failure when there is none.
void ClickChild(QWidget* widget, const QString& objectName);

// Runs the call; every modal window shown meanwhile is closed. The number of
// windows closed.
int ModalsClosedWhile(const std::function<void()>& call);
