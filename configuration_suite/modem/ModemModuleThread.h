#pragma once
// The worker that answers the calls meters place to the modem: it waits for
// the control to see a caller, connects to the calling product, sets its
// clock and its next call, writes the selected frames to the family's call
// file, disconnects, hangs the modem up, pauses and waits again. It shows
// each step on the incoming-call window through calls queued to the window
// thread that carry their text and colour; only those calls, on the window
// thread, reach the window. It never waits on the window thread.
#include <QColor>
#include <QString>
#include <QThread>

#include "configuration_suite/modem/ModemCallWriter.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/WindowThreadCalls.h"

class TApplicationVariables;
class TFormModemModule;

class TModemModuleThread : public QThread {
    Q_OBJECT
public:
    TModemModuleThread(TApplicationVariables* variables, TFormModemModule* window);
    ~TModemModuleThread() override;

    // Window thread, before the end is asked for: the status "Inactive".
    void SetModeStop();

protected:
    // Execute.
    void run() override;

private:
    // Serves one call; false when the product could not be connected or disconnected.
    bool WorkOnProduct();
    // The modem hung up, with one retry; false when both failed.
    bool HangUp();
    // Ends the worker by itself: the window shows why, and "Inactive".
    void EndWithError(const QString& reason);

    void SyncStatus(const QString& text, const QColor& colour);
    void SyncActivity(const QString& text);
    void Notify(const QString& text);

    TApplicationVariables* const Variables;
    // Read on the window thread only; the window owns this worker.
    TFormModemModule* const Window;
    const TOrvexCalls Calls;
    TModemCallWriter Writer;
    // Dropped with the worker, once it ended.
    TWindowThreadCalls WindowCalls;
};
