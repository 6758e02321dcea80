/*
 * Builds and tears down the suite's shared services in a fixed order, logger first and last. Every
 * UI request goes through OnWindowThread, which runs it at once on the window thread and queues it
 * from any other. Calls reach the main window only through the TShellUi pointer the main form
 * sets; with none set they do nothing. The message helpers wrap their text in HTML colour tags,
 * and the two date functions format TDateTime values for display.
 */
#include "configuration_suite/shell/ApplicationVariables.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <functional>

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/OrvexLoader.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/WindowThreadCalls.h"
#include "mbus/ConversionTools.h"

namespace {

// Without an application object every thread counts as the window thread.
bool OnTheWindowThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

}  // namespace

// The logger is made and started before anything else, so every later step can log.
TApplicationVariables::TApplicationVariables(QWidget* owner, QStackedWidget* mainPanel,
                                             const TControlFactory& createControl)
    : Owner(owner), MainPanel(mainPanel), UiCalls(std::make_unique<TWindowThreadCalls>()) {
    AdvLog = new TAdvLogging();
    StartLog();
    Help = std::make_unique<THelp>(this);
    OpenWindows = std::make_unique<TOpenWindows>(this, owner, mainPanel);
    ToolWindows = std::make_unique<TToolWindows>(this);
    UserPreferences = std::make_unique<TUserPreferences>(this);
    UserPreferences->Load();
    Database = std::make_unique<TOVISDatabase>(this);
    OrvexClass = std::make_unique<TOrvexClass>(this, createControl ? createControl() : LoadOrvexControl());
    ConnectedProduct = std::make_unique<TConnectedProduct>();
    ResourceFolder = GetProgramFolder() + QStringLiteral("res/");
    // mkpath also succeeds when the folder already exists; a failure is only logged and each image
    // is still attempted on its own.
    if (!QDir().mkpath(ResourceFolder))
        Log(AdvLog, LogCategory::Errors, "Cannot create " + ResourceFolder.toStdString());
    WriteResourceFiles();
}

TApplicationVariables::~TApplicationVariables() {
    Log(AdvLog, LogCategory::Functions, "TApplicationVariables destructor");
    // Members go in this order ahead of their declared destruction; the logger outlives them all,
    // so their destructors can still log.
    ToolWindows.reset();
    ConnectedProduct.reset();
    OrvexClass.reset();
    Database.reset();
    UserPreferences.reset();
    OpenWindows.reset();
    Help.reset();
    Log(AdvLog, LogCategory::Processing, "deleting Log");
    // The global is cleared before Stop and delete, so Log calls made meanwhile write nothing
    // rather than reach a logger being torn down.
    TAdvLogging* log = AdvLog;
    AdvLog = nullptr;
    log->Stop();
    delete log;
}

void TApplicationVariables::StartLog() {
    Log(AdvLog, LogCategory::Functions, "TApplicationVariables::StartLog");
    AdvLog->Init(platform::RegistryRoot::LocalMachine, "\\Software\\Belvion\\OVIS", GetTempDirectory() + "OVIS/debug/",
                 "OVIS");
}

void TApplicationVariables::WriteResourceFiles() {
    // Six bitmaps and one GIF, each written from its named resource into ResourceFolder.
    const struct {
        const char* resource;
        const char* file;
    } bitmaps[] = {{"TRIANGLE_PLUS_BMP", "triangle_plus.bmp"}, {"TRIANGLE_MOINS_BMP", "triangle_moins.bmp"},
                   {"DB_EXPLORER_48", "db_explorer_48.bmp"},   {"UP_BMP", "up.bmp"},
                   {"DOWN_BMP", "down.bmp"},                   {"ERROR_GRAPH_BACKGND", "error_graph_background.bmp"}};
    // One image that cannot be written leaves the others to be written.
    const auto write = [](const QString& file, const std::function<void()>& save) {
        // Only EResourceError is caught; any other exception leaves the constructor.
        try {
            save();
        } catch (const EResourceError& error) {
            Log(AdvLog, LogCategory::Errors, "Writing the page image " + file.toStdString() + ": " + error.what());
        }
    };
    for (const auto& b : bitmaps) {
        const QString file = ResourceFolder + QString::fromLatin1(b.file);
        // The lambda takes b and file by reference, which holds because write runs it before the
        // loop moves on.
        write(file, [&] { SaveBitmapResourceToFile(QString::fromLatin1(b.resource), file); });
    }
    const QString gif = ResourceFolder + QStringLiteral("trans.gif");
    write(gif, [&] { SaveResourceToFile(QStringLiteral("TRANS_GIF"), gif); });
}

void TApplicationVariables::SetShellUi(TShellUi* ui) {
    Ui = ui;
}

TShellUi* TApplicationVariables::ShellUi() const {
    return Ui;
}

// Ui is read when the call runs, not when it is made, so a queued call sees a UI set or cleared in
// between and is skipped when none is set.
void TApplicationVariables::OnWindowThread(std::function<void(TShellUi&)> call) {
    if (OnTheWindowThread()) {
        if (TShellUi* ui = Ui) call(*ui);
        return;
    }
    // A call still queued when this object goes is dropped.
    UiCalls->Queue([this, call = std::move(call)] {
        if (TShellUi* ui = Ui) call(*ui);
    });
}

int TApplicationVariables::HTMLMessageEx(const QString& text, TMsgDlgButtons buttons, const QString& title,
                                         TGlyphType glyph, int helpContext) {
    Log(AdvLog, LogCategory::Functions, "TApplicationVariables::HTMLMessageEx");
    // Only here is the dialog's result returned; from another thread the dialog is queued and the
    // caller gets -1 at once, without waiting.
    if (OnTheWindowThread()) {
        TShellUi* ui = Ui;
        return ui != nullptr ? ui->MessageDlgEx(text, buttons, title, glyph, helpContext) : -1;
    }
    OnWindowThread([=](TShellUi& ui) { ui.MessageDlgEx(text, buttons, title, glyph, helpContext); });
    return -1;
}

void TApplicationVariables::ErrorMessage(const QString& message, int helpContext) {
    Log(AdvLog, LogCategory::Functions, "TApplicationVariables::ErrorMessage");
    // The message goes inside the red bold tags as it is, without escaping, with the OK button and
    // the error glyph.
    HTMLMessageEx(QStringLiteral("<FONT color=\"clRed\"><B>") + message + QStringLiteral("</B></FONT>"), {mbOK},
                  LoadStr(1021), gtError, helpContext);
}

void TApplicationVariables::InfoMessage(const QString& message, int helpContext) {
    Log(AdvLog, LogCategory::Functions, "TApplicationVariables::InfoMessage");
    HTMLMessageEx(QStringLiteral("<FONT color=\"clGreen\">") + message + QStringLiteral("</FONT>"), {mbOK},
                  LoadStr(1022), gtInformation, helpContext);
}

void TApplicationVariables::DatabaseErrorMessage(const QString& message) {
    // A missing database passes null to the error lookup; only the server text is HTML-escaped,
    // the message goes in as it is.
    const QString serverText =
        QString::fromStdString(TDatabaseTools::GetLastMySQLError(Database ? Database->MySQL : nullptr));
    ErrorMessage(LoadStr(1093) + QStringLiteral("\n") + message + QStringLiteral("\n\nMySQL said : \n") +
                     serverText.toHtmlEscaped(),
                 0);
}

void TApplicationVariables::PlainErrorMessage(const QString& text) {
    // Logged first, so the text reaches the log even when no UI is set.
    Log(AdvLog, LogCategory::Errors, text.toStdString());
    OnWindowThread([text](TShellUi& ui) { ui.PlainErrorMessage(text); });
}

std::shared_ptr<IOrvexX> TApplicationVariables::GetActiveX() const {
    // Valid from construction until the destructor resets OrvexClass.
    return OrvexClass->OrvexX();
}

void TApplicationVariables::ShowWait(const QString& mainMessage, const QString& subMessage) {
    // Both strings are captured by value, so a queued call keeps its own copies.
    OnWindowThread([=](TShellUi& ui) { ui.ShowWait(mainMessage, subMessage); });
}

void TApplicationVariables::HideWait() {
    OnWindowThread([](TShellUi& ui) { ui.HideWait(); });
}

void TApplicationVariables::SetShade(bool on) {
    OnWindowThread([on](TShellUi& ui) { ui.SetShade(on); });
}

void TApplicationVariables::ShowHTMLPopup(const QString& text) {
    OnWindowThread([text](TShellUi& ui) { ui.HTMLPopup(text); });
}

void TApplicationVariables::LoadHelpSection(const QString& sectionName) {
    Help->LoadSection(sectionName);
}

bool TApplicationVariables::GetAllowNavigation() const {
    return AllowNavigation;
}

void TApplicationVariables::SetAllowNavigation(bool allow) {
    AllowNavigation = allow;
}

QString DateTimeText(TDateTime value) {
    const TFormatSettings settings = GetFormatSettings();
    const TDateTimeParts parts = DecodeDateTime(value);
    std::string text = FormatDateTime(settings.ShortDateFormat, value);
    // Checked on the decoded parts, so even one millisecond past midnight adds the long time.
    if (parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0 || parts.Millisecond != 0)
        text += " " + FormatDateTime(settings.LongTimeFormat, value);
    return QString::fromStdString(text);
}

QString DateTimeToText(TDateTime value) {
    // Exact comparison: only 0 itself gives "-", and any other value, however small, is formatted.
    if (value == 0) return QStringLiteral("-");
    return DateTimeText(value);
}
