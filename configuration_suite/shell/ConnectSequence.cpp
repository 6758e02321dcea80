/*
 * Runs a connect from the chosen settings. It stores them in the user preferences and pushes the
 * line options to the control, then opens a direct connection. It reads the product's identity
 * back from the control for the after-connect display, records it in KnownProducts and opens a
 * main frame. Every control call goes through Called, so a failing getter is logged and replaced
 * by an empty text, 0 or the compact removable type, and the sequence does not stop.
 * RecordConnectedProduct reads the control again on its own, so it depends on nothing Execute read
 * before.
 */
#include "configuration_suite/shell/ConnectSequence.h"

#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/FormMain.h"
#include "configuration_suite/shell/MainFrameExploitation.h"
#include "configuration_suite/shell/MainFrameTools.h"
#include "configuration_suite/shell/OrvexLoader.h"
#include "configuration_suite/shell/StringTable.h"
#include "mbus/ConversionTools.h"

namespace {

// Line speeds in bit/s. Execute picks 2400 for ConnectionType 1, the optical plug, and 19200 for
// any other type.
constexpr int kOpticalSpeed = 2400;
constexpr int kRepeaterSpeed = 19200;

// Logs a control call that failed; the sequence goes on with what it has.
bool Called(HRESULT result, const char* member) {
    // The result tells callers whether to use the value read or their fallback. The logged text
    // comes from ControlErrorText of the HRESULT.
    if (SUCCEEDED(result)) return true;
    Log(AdvLog, LogCategory::Errors,
        std::string("TConnectSequence: ") + member + " failed: " + ControlErrorText(result).toStdString());
    return false;
}

// Calls a text getter through a member pointer. On failure FromBstr is not called and an empty
// QString is returned.
QString ReadText(IOrvexX& x, HRESULT (IOrvexX::*get)(BSTR*), const char* member) {
    BSTR text;
    return Called((x.*get)(&text), member) ? FromBstr(text) : QString();
}

// Reads an integer the same way. value starts at 0 and 0 is returned on failure, so a failed read
// and a real 0 look alike.
int ReadInt(IOrvexX& x, HRESULT (IOrvexX::*get)(int32_t*), const char* member) {
    int32_t value = 0;
    return Called((x.*get)(&value), member) ? value : 0;
}

// type is preset and also returned on failure, so a failed read reports the compact removable
// product.
int ReadProductType(IOrvexX& x) {
    TProductType type = PRODUCTTYPE_COMPACT_REMOVABLE;
    return Called(x.get_Connect_ProductType(&type), "Connect_ProductType") ? type : PRODUCTTYPE_COMPACT_REMOVABLE;
}

}  // namespace

uint8_t VersionTextToByte(const QString& text, const char* name) {
    bool ok = false;
    // Decimal is tried first, so "10" gives 10, not 16; only texts with hex letters, such as "F8",
    // fall to base 16. "1FF" fails as decimal, reads as 511 in hex and so gives the warning and 0.
    int value = text.toInt(&ok, 10);
    if (!ok) value = text.toInt(&ok, 16);
    if (ok && value >= 0 && value <= 0xFF) return static_cast<uint8_t>(value);
    Log(AdvLog, LogCategory::Warnings,
        std::string(name) + " \"" + text.toStdString() + "\" is not a number: stored as 0");
    return 0;
}

TConnectSequence::TConnectSequence(TApplicationVariables* variables, TShowProduct showProduct)
    : Variables(variables), ShowProduct(std::move(showProduct)) {}

bool TConnectSequence::Execute(const TConnectSettings& settings, uint8_t mode) {
    // The wait form stays up through the control setup and the connect. HideWait follows only a
    // successful connect, since the failure path has already hidden it.
    Variables->ShowWait(LoadStr(12021), QString());

    TUserPreferences& preferences = *Variables->UserPreferences;
    preferences.COMPort = settings.COMPort;
    preferences.DTR = settings.DTR;
    preferences.RTS = settings.RTS;
    preferences.ConnectionType = settings.ConnectionType;
    preferences.USB = settings.USB;

    // Failures here are only logged; the connect is still tried with whatever options the control
    // kept.
    Called(Variables->GetActiveX()->put_COM_DTROption(preferences.DTR), "COM_DTROption");
    Called(Variables->GetActiveX()->put_COM_RTSOption(preferences.RTS), "COM_RTSOption");
    // ConnectionType 1 turns Optical on; every other value turns it off.
    Called(Variables->GetActiveX()->put_Optical(preferences.ConnectionType == 1 ? 1 : 0), "Optical");
    Called(Variables->GetActiveX()->put_USB(preferences.USB ? 1 : 0), "USB");

    // Saved before the connection is tried, so that a failed connect keeps the chosen port.
    if (!preferences.Save()) Log(AdvLog, LogCategory::Warnings, "The user preferences could not be saved");

    VARIANT_BOOL optical = 0;
    // Optical is read back only to log the value the control now holds.
    Called(Variables->GetActiveX()->get_Optical(&optical), "Optical");
    Log(AdvLog, LogCategory::Processing, "Optical = " + BoolToText(optical != 0));

    const int speed = preferences.ConnectionType == 1 ? kOpticalSpeed : kRepeaterSpeed;
    // On failure TerminateDirectConnection is still called before returning false, and nothing is
    // shown, recorded or opened.
    if (!Variables->OrvexClass->CreateDirectConnection(speed, true)) {
        // The error box has been shown and the wait form hidden.
        Variables->OrvexClass->TerminateDirectConnection();
        return false;
    }

    Variables->HideWait();
    {
        // One control pointer serves the four reads. The display callback returns only when the
        // display ends, so the frame opens after it.
        const std::shared_ptr<IOrvexX> x = Variables->GetActiveX();
        const QString applicative =
            ReadText(*x, &IOrvexX::get_Connect_ApplicativeVersion, "Connect_ApplicativeVersion");
        const QString metrological =
            ReadText(*x, &IOrvexX::get_Connect_MetrologicalVersion, "Connect_MetrologicalVersion");
        const QString fabrication = ReadText(*x, &IOrvexX::get_Connect_FabricationNumber, "Connect_FabricationNumber");
        const int type = ReadProductType(*x);
        // Without a callback the display is skipped and the sequence goes on.
        if (ShowProduct) ShowProduct(type, fabrication, metrological, applicative);
    }

    // The product is recorded after the display. A database refusal shows message 1049 but does
    // not fail the connect.
    RecordKnownProduct();

    const TMainFrames& frames = Variables->OpenWindows->Frames;
    // Mode 4 opens the exploitation frame; every other mode, 3 included, opens the tools frame.
    if (mode == 4) {
        Variables->OpenWindows->OpenMainFrame(frames.Exploitation, 0);
    } else {
        Variables->OpenWindows->OpenMainFrame(frames.Tools, 0);
    }
    return true;
}

void TConnectSequence::RecordKnownProduct() {
    if (!RecordConnectedProduct(Variables)) Variables->ErrorMessage(LoadStr(1049));
}

bool RecordConnectedProduct(TApplicationVariables* variables) {
    Log(AdvLog, LogCategory::Processing, "Saving product information into KnownProducts table");
    // The time is taken before the reads, so the entry carries the moment recording began.
    const TDateTime now = CurrentDateTime();
    const std::shared_ptr<IOrvexX> x = variables->GetActiveX();
    const int state = ReadInt(*x, &IOrvexX::get_Connect_ProductState, "Connect_ProductState");
    const QString testVersion = ReadText(*x, &IOrvexX::get_Connect_TestVersion, "Connect_TestVersion");
    const int type = ReadProductType(*x);
    const QString generation = ReadText(*x, &IOrvexX::get_Connect_Generation, "Connect_Generation");
    const QString customer = ReadText(*x, &IOrvexX::get_Connect_CustomerNumber, "Connect_CustomerNumber");
    const QString applicative = ReadText(*x, &IOrvexX::get_Connect_ApplicativeVersion, "Connect_ApplicativeVersion");
    const QString metrological =
        ReadText(*x, &IOrvexX::get_Connect_MetrologicalVersion, "Connect_MetrologicalVersion");
    const QString fabrication = ReadText(*x, &IOrvexX::get_Connect_FabricationNumber, "Connect_FabricationNumber");

    // Version, generation and test-version texts go through VersionTextToByte, while type and
    // state are cast directly. A failed read therefore stores 0 for that version or state, an
    // empty string for fabrication or customer, and the compact removable type.
    return variables->Database->KnownProductsEntry(
        fabrication.toStdString(), VersionTextToByte(metrological, "Metrological version"),
        VersionTextToByte(applicative, "Applicative version"), customer.toStdString(),
        VersionTextToByte(generation, "Generation"), static_cast<uint8_t>(type),
        VersionTextToByte(testVersion, "Test version"), static_cast<uint8_t>(state), now);
}
