/*
 * Runs the modem answering loop on its own thread: run listens, polls for a caller, hands the
 * product to WorkOnProduct, then hangs up and pauses before listening again. WorkOnProduct sets
 * the product's clock and next call and lets the writer append the frames; once connected, it
 * always tries to disconnect. Window updates are queued copies of text and colour, and popups go
 * through the application object. The loop ends on an interruption request, a listen failure or a
 * failed hang-up, the last two through EndWithError.
 */
#include "configuration_suite/modem/ModemModuleThread.h"

#include "configuration_suite/modem/FormModemModule.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "platform/Clock.h"

namespace {

// Interval of the caller poll, so an interruption request is seen within about 250 ms while
// waiting.
constexpr int kPollMs = 250;
// Pause after every hang-up, taken even when the hang-up failed, before listening again or ending.
constexpr int kPauseAfterCallMs = 3000;
constexpr int kMinutesPerDay = 1440;

void Trace(const std::string& category, const QString& text) { Log(AdvLog, category, text.toStdString()); }

const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

}  // namespace

TModemModuleThread::TModemModuleThread(TApplicationVariables* variables, TFormModemModule* window)
    : Variables(variables), Window(window), Calls(variables), Writer(variables) {}

// The request is checked only between steps, so wait() can last through a call in progress and its
// pause; it keeps the members alive until run has returned.
TModemModuleThread::~TModemModuleThread() {
    requestInterruption();
    wait();
}

void TModemModuleThread::SetModeStop() {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::SetModeStop"));
    Window->SetStatus(LoadStr(17502), kRed);
    Window->AddActivity(LoadStr(17502));
}

void TModemModuleThread::run() {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::Execute"));
    // No optical head on the modem line.
    Calls.SetOptical(false);
    while (!isInterruptionRequested()) {
        SyncStatus(LoadStr(17503), kBlue);
        if (!Calls.ModemListen()) {
            Trace(LogCategory::Processing, QStringLiteral("TModemModuleThread::Execute, Error on ModemListen"));
            EndWithError(LoadStr(17509));
            break;
        }
        // Stays false only when the inner loop ended on an interruption request; the outer loop
        // then ends without EndWithError.
        bool caller = false;
        while (!isInterruptionRequested()) {
            caller = Calls.IsModemListeningConnectionEstablished() != 0;
            if (caller) break;
            platform::sleepMs(kPollMs);
        }
        if (!caller) break;
        Trace(LogCategory::Processing, QStringLiteral("TModemModuleThread::Execute, incoming call detected"));
        SyncStatus(LoadStr(17504), kGreen);
        SyncActivity(LoadStr(17504));
        SyncStatus(LoadStr(17505), kGreen);
        SyncActivity(LoadStr(17505));
        Notify(LoadStr(17507));
        Trace(LogCategory::Processing, QStringLiteral("TModemModuleThread::Execute, doing work"));
        // The result is not checked: the modem is hung up whether the product was served or failed
        // to connect or disconnect.
        WorkOnProduct();
        Trace(LogCategory::Processing, QStringLiteral("TModemModuleThread::Execute, hanging up"));
        SyncStatus(LoadStr(17506), kBlue);
        const bool hungUp = HangUp();
        Notify(LoadStr(17508));
        SyncActivity(LoadStr(17506));
        platform::sleepMs(kPauseAfterCallMs);
        // A call still up would be taken for the next one.
        if (!hungUp) {
            EndWithError(LoadStr(17510));
            break;
        }
    }
    Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::Execute end"));
}

bool TModemModuleThread::WorkOnProduct() {
    Trace(LogCategory::Functions, QStringLiteral("TModemModuleThread::WorkOnProduct"));
    Trace(LogCategory::Processing, QStringLiteral("Connecting"));
    // On failure nothing is set or written and no disconnect is tried; run still hangs up.
    if (!Variables->OrvexClass->OrvexConnect(1200, false)) {
        Trace(LogCategory::Processing, QStringLiteral("Error with Connect"));
        Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::WorkOnProduct returns false"));
        return false;
    }
    const int productType = Variables->ConnectedProduct->ProductType();
    if (const TModemFamily* family = ModemFamilyOf(productType)) {
        // The family's PreferencesIndex must name an existing preferences entry.
        const TModemPreferences& preferences = *Variables->UserPreferences->ModemPreferences[family->PreferencesIndex];
        // One reading of now gives both the clock sent to the product and the base of the next
        // call.
        const TDateTime now = CurrentDateTime();
        Trace(LogCategory::Processing, QStringLiteral("Setting date time to ") + DateTimeText(now));
        // Sent only when the preferences ask for it; a failure is only traced and the call goes
        // on.
        if (preferences.SetDatetime && !Calls.MBUS_SetDateTime(now))
            Trace(LogCategory::Processing, QStringLiteral("Error setting date time"));
        const TDateTime nextCall = now + static_cast<double>(preferences.NextCallOfset) / kMinutesPerDay;
        Trace(LogCategory::Processing, QStringLiteral("Setting next reading to ") + DateTimeText(nextCall));
        // Set for every known family, whatever the clock result.
        if (!Calls.MODEM_SetCallDate(MODEM_CALL_ACTIVE, nextCall))
            Trace(LogCategory::Processing, QStringLiteral("Error configuring next call date"));
        // Only the failures show a red status, and run replaces it with the hang-up status soon
        // after.
        switch (Writer.WriteCall(*family, preferences, nextCall)) {
        case TCallFileResult::Written:
            break;
        case TCallFileResult::OpenFailed:
            SyncStatus(LoadStr(17511), kRed);
            break;
        case TCallFileResult::WriteFailed:
            Trace(LogCategory::Errors, QStringLiteral("TModemModuleThread::WorkOnProduct, call file not written"));
            SyncStatus(LoadStr(17512), kRed);
            break;
        }
    } else {
        // No family: nothing is set in the product and nothing written.
        Trace(LogCategory::Warnings,
              QStringLiteral("TModemModuleThread::WorkOnProduct, no modem family for product type %1").arg(productType));
    }
    Trace(LogCategory::Processing, QStringLiteral("Disconnecting"));
    if (!Calls.Disconnect()) {
        Trace(LogCategory::Processing, QStringLiteral("Error with Disconnect"));
        Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::WorkOnProduct returns false"));
        return false;
    }
    Trace(LogCategory::Functions, QStringLiteral("--> TModemModuleThread::WorkOnProduct returns true"));
    return true;
}

bool TModemModuleThread::HangUp() {
    // The retry follows at once, with no pause between the two commands.
    if (Calls.ModemSendHangUpCommand()) return true;
    Trace(LogCategory::Warnings, QStringLiteral("TModemModuleThread::Execute, hang-up failed, trying again"));
    return Calls.ModemSendHangUpCommand();
}

// Does not stop the thread itself; both callers break out of the loop right after. The reason goes
// to the activity list in red.
void TModemModuleThread::EndWithError(const QString& reason) {
    Trace(LogCategory::Errors, QStringLiteral("TModemModuleThread::Execute, ") + reason);
    SyncStatus(LoadStr(17502), kRed);
    SyncActivity(QStringLiteral("<FONT COLOR=\"clRed\">") + reason + QStringLiteral("</FONT>"));
}

void TModemModuleThread::SyncStatus(const QString& text, const QColor& colour) {
    // Text and colour are copied into the queued call; WindowCalls is the last member, so it is
    // destroyed first with the worker.
    WindowCalls.Queue([this, text, colour] { Window->SetStatus(text, colour); });
}

void TModemModuleThread::SyncActivity(const QString& text) {
    WindowCalls.Queue([this, text] { Window->AddActivity(text); });
}

void TModemModuleThread::Notify(const QString& text) {
    // Queued to the window thread by the application object, not WindowCalls; the popup shows the
    // bold current date and time, a line break, then the text.
    Variables->ShowHTMLPopup(QStringLiteral("<B>") + DateTimeText(CurrentDateTime()) + QStringLiteral("</B><BR>") +
                             text);
}
