#pragma once
// The suite's one application object: owns the logger, the preferences, the
// control client and the connected-product record; writes the page images;
// and is the one way to the main window's message dialog, wait form, shade
// and popup (through TShellUi, which the main form sets).
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "activex/IOrvexX.h"
#include "configuration_suite/shell/ApplicationMessages.h"
#include "configuration_suite/shell/ConnectedProduct.h"
#include "configuration_suite/shell/Help.h"
#include "configuration_suite/shell/MsgDlgButtons.h"
#include "configuration_suite/shell/OpenWindows.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/ShellUi.h"
#include "configuration_suite/shell/ToolWindows.h"
#include "configuration_suite/shell/UserPreferences.h"
#include "mbus/FormatSettings.h"

class QStackedWidget;
class QWidget;
class TOVISDatabase;
class TWindowThreadCalls;

class TApplicationVariables : public TApplicationMessages {
public:
    // Makes the control; LoadOrvexControl unless a test gives its own.
    using TControlFactory = std::function<std::shared_ptr<IOrvexX>()>;

    TApplicationVariables(QWidget* owner, QStackedWidget* mainPanel, const TControlFactory& createControl = {});
    ~TApplicationVariables() override;
    TApplicationVariables(const TApplicationVariables&) = delete;
    TApplicationVariables& operator=(const TApplicationVariables&) = delete;

    void StartLog();

    // The main window's side; null until the main form sets it (and in tests
    // without a recorder): messages then show nothing.
    void SetShellUi(TShellUi* ui);
    TShellUi* ShellUi() const;

    // The message dialog's modal result; -1 when nothing was shown (no UI, or
    // called off the window thread, when the message is queued to it).
    int HTMLMessageEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                      int helpContext);
    void ErrorMessage(const QString& message, int helpContext = 0) override;
    void InfoMessage(const QString& message, int helpContext = 0) override;
    // "Database error", the message and the server's last error text.
    void DatabaseErrorMessage(const QString& message) override;
    // The plain message box, error type, OK button.
    void PlainErrorMessage(const QString& text);

    // A new reference to the control.
    std::shared_ptr<IOrvexX> GetActiveX() const;

    // UI operations; from another thread they are queued to the window thread.
    void ShowWait(const QString& mainMessage, const QString& subMessage);
    void HideWait();
    void SetShade(bool on);
    // A notice in the main window's popup, closing itself after 4000 ms.
    void ShowHTMLPopup(const QString& text);

    // Opens the manual at the page of the help section.
    void LoadHelpSection(const QString& sectionName);

    bool GetAllowNavigation() const;
    void SetAllowNavigation(bool allow);

    // The main frame for which F1 asks for help.
    QWidget* CurrentFrame = nullptr;
    // A product connection is open (written by the modem thread too).
    std::atomic<bool> Connected{false};
    std::unique_ptr<TOpenWindows> OpenWindows;
    // The tool, database and modem windows the frames open.
    std::unique_ptr<TToolWindows> ToolWindows;
    std::unique_ptr<TUserPreferences> UserPreferences;
    std::unique_ptr<TConnectedProduct> ConnectedProduct;
    // The product database; the main form opens it.
    std::unique_ptr<TOVISDatabase> Database;
    std::unique_ptr<TOrvexClass> OrvexClass;
    // The program's folder + "res/": the images of the HTML pages.
    QString ResourceFolder;
    std::unique_ptr<THelp> Help;
    QWidget* const Owner;
    QStackedWidget* const MainPanel;

private:
    // Runs the call on the window thread: at once there, queued from elsewhere.
    void OnWindowThread(std::function<void(TShellUi&)> call);
    void WriteResourceFiles();

    bool AllowNavigation = false;
    std::atomic<TShellUi*> Ui{nullptr};
    // UI calls from other threads, queued to the window thread.
    std::unique_ptr<TWindowThreadCalls> UiCalls;
};

// The date and time of the value in the format settings (the locale's): the
// short date, then, unless the time is midnight, a blank and the long time.
QString DateTimeText(TDateTime value);
// DateTimeText, "-" for exactly 0.
QString DateTimeToText(TDateTime value);
