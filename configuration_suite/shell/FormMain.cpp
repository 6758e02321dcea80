/*
 * Builds and runs the main window. The constructor shows the splash, creates Variables, the wait
 * form and the five main frames, connects the database and sets the M-Bus language file; the
 * destructor tears these down so each part is deleted while what it uses still exists. The six
 * left menu buttons are watched by an event filter that swaps the title texts from one table, and
 * their clicks open main frames through Variables->OpenWindows, with Tools and Exploitation
 * falling back to the connection frame while Variables->Connected is false. As the TShellUi it
 * routes messages, the wait form, the shade and the popup, taking a shown wait form out of the top
 * layer for the length of each message. Closing asks a yes/no question, while a shutdown signal
 * ends the loop directly once no operation runs.
 */
#include "configuration_suite/shell/FormMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>

#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/FormShade.h"
#include "configuration_suite/shell/FormWait.h"
#include "configuration_suite/shell/FrameParameters.h"
#include "configuration_suite/shell/MainFrameConnect.h"
#include "configuration_suite/shell/MainFrameExploitation.h"
#include "configuration_suite/shell/MainFrameSplash.h"
#include "configuration_suite/shell/MainFrameTools.h"
#include "configuration_suite/shell/OpenWindows.h"
#include "configuration_suite/shell/ShutdownSignals.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/AdvToolButton.h"
#include "configuration_suite/shell/components/BLVAboutBox.h"
#include "configuration_suite/shell/components/BLVSplash.h"
#include "configuration_suite/shell/components/HTMLMessageDlg.h"
#include "configuration_suite/shell/components/HTMLPopup.h"
#include "ui_FormMain.h"

namespace {

// Glyph passed with the exit question in closeEvent.
constexpr TGlyphType kExitGlyph = 5;

// Title and subtitle of the title bar while the mouse is over a menu button.
struct TMenuTexts {
    // Matched against each button's objectName, both when the event filter is installed and on
    // every enter.
    const char* button;
    // String table IDs, read with LoadStr each time the pointer enters the button.
    int title;
    int subtitle;
};
// The same table drives installing the filters in the constructor and choosing the texts in
// LeftMenuButtonEnter.
constexpr TMenuTexts kMenuTexts[] = {
    {"btParameters", 1037, 10001}, {"btTools", 1038, 10002}, {"btExploitation", 1043, 10006},
    {"btHelp", 1019, 10008},       {"btAbout", 1039, 10003}, {"btExit", 1035, 10004},
};

// Writes one line of the given category to the AdvLog log.
void Trace(const std::string& category, const std::string& text) { Log(AdvLog, category, text); }

// A message asked while an operation runs comes above its wait form.
class TMessageAboveWait {
public:
    // Only a form visible when the message starts is remembered, so the destructor restores the
    // top layer just for a form this guard took out of it; a hidden or null form makes both steps
    // do nothing.
    explicit TMessageAboveWait(TFormWait* form) : form_(form != nullptr && form->isVisible() ? form : nullptr) {
        if (form_ != nullptr) form_->KeepAbove(false);
    }
    // Runs when the message call returns, so the wait form goes back above every window for the
    // rest of the operation.
    ~TMessageAboveWait() {
        if (form_ != nullptr) form_->KeepAbove(true);
    }
    // Not copyable: a copy would restore the layer a second time.
    TMessageAboveWait(const TMessageAboveWait&) = delete;
    TMessageAboveWait& operator=(const TMessageAboveWait&) = delete;

private:
    TFormWait* form_;
};

}  // namespace

std::string BoolToText(bool value) { return value ? "true" : "false"; }

QString MBusLanguageFileName(const QString& languageCode) {
    // Compared in upper case, so "fr" and "Fr" both give the French file; the empty code of the
    // Default language falls through to MBusLNG.ini.
    const QString code = languageCode.toUpper();
    if (code == QLatin1String("FR")) return QStringLiteral("MBusLNG.FRA");
    if (code == QLatin1String("DE")) return QStringLiteral("MBusLNG.DEU");
    return QStringLiteral("MBusLNG.ini");
}

// Variables is created before the wait form and the frames that receive its pointer, and the
// frames are registered before the splash frame is opened from them.
TFormMain::TFormMain(const TApplicationVariables::TControlFactory& createControl)
    : QWidget(nullptr), ui_(std::make_unique<Ui::TFormMain>()), aboutMain_(new TBLVAboutBox(this)),
      htmlDialog_(new THTMLMessageDlg(this)), splashMain_(new TBLVSplash(this)), popupIcon_(new THTMLPopup(this)) {
    ui_->setupUi(this);
    // Connected only when an instance of the shutdown signals exists; without one, no signal
    // reaches ShutDownOnSignal.
    if (TShutdownSignals* shutdownSignals = TShutdownSignals::Instance())
        connect(shutdownSignals, &TShutdownSignals::Received, this, &TFormMain::ShutDownOnSignal);
    // Fixed size, the system menu and the minimise button only, centred.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Centred on the primary screen's available area with the size the form has after setupUi;
    // without a primary screen the position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // A repeating timer; timerClosePopupTimer stops it on its first expiry.
    timerClosePopup_.setInterval(kPopupTime);
    timerClosePopup_.setTimerType(Qt::PreciseTimer);
    connect(&timerClosePopup_, &QTimer::timeout, this, &TFormMain::timerClosePopupTimer);
    // Each menu button named in kMenuTexts reports its enter and leave events to eventFilter.
    for (const TMenuTexts& texts : kMenuTexts) {
        findChild<TAdvToolButton*>(QLatin1String(texts.button))->installEventFilter(this);
    }
    connect(ui_->btParameters, &QToolButton::clicked, this, &TFormMain::btParametersClick);
    connect(ui_->btTools, &QToolButton::clicked, this, &TFormMain::btToolsClick);
    connect(ui_->btExploitation, &QToolButton::clicked, this, &TFormMain::btExploitationClick);
    connect(ui_->btHelp, &QToolButton::clicked, this, &TFormMain::btHelpClick);
    connect(ui_->btAbout, &QToolButton::clicked, this, &TFormMain::btAboutClick);
    connect(ui_->btExit, &QToolButton::clicked, this, &TFormMain::btExitClick);

    // The executable's path serves both as the splash's file and as the source of the version in
    // the title bar.
    const QString program = QCoreApplication::applicationFilePath();
    splashMain_->SetFilename(program);
    splashMain_->SetSoftwareName(QStringLiteral("Ovis Configuration Suite"));
    splashMain_->SetSoftwareNameAlignment(Qt::AlignRight);
    splashMain_->SetSplashTime(kSplashTime);
    splashMain_->TimerEnabled = true;
    splashMain_->ShowVersion = true;
    // The splash runs before Variables, the wait form and the frames are made.
    splashMain_->Execute();

    // Variables gets this form as parent and panelMain, the stacked panel the main frames are
    // added to.
    Variables = new TApplicationVariables(this, ui_->panelMain, createControl);

    // Takes Variables, so it is made after it; the destructor deletes it before Variables.
    formWait_ = new TFormWait(this, Variables);

    // E.g. a title "Main" becomes "Main - v" followed by the program file's version.
    setWindowTitle(windowTitle() + QStringLiteral(" - v") + GetFileVersion(program));

    // Sets the title bar to its resting texts before any button has been entered.
    LeftMenuButtonLeave();

    aboutMain_->Caption = LoadStr(1039);
    aboutMain_->CloseCaption = LoadStr(1004);
    aboutMain_->HelpCaption = LoadStr(1019);
    aboutMain_->SubBelvion1 = LoadStr(101);

    // Hands this form to Variables as its TShellUi; the destructor clears it again before deleting
    // Variables.
    Variables->SetShellUi(this);
    // Eleven IDs for kButtonCaptions slots: slot i of the dialog gets the text of captions[i].
    const int captions[THTMLMessageDlg::kButtonCaptions] = {1001, 1002, 1011, 1012, 1013, 1014,
                                                            1015, 1016, 1017, 1018, 1019};
    for (int i = 0; i < THTMLMessageDlg::kButtonCaptions; ++i) {
        htmlDialog_->SetStandardButtonCaption(i, LoadStr(captions[i]));
    }
    // Titles take consecutive IDs: title 0 gets 1020, title 3 gets 1023.
    for (int i = 0; i < THTMLMessageDlg::kTitles; ++i) htmlDialog_->SetStandardTitle(i, LoadStr(1020 + i));

    // The frames are registered in OpenWindows before the splash frame is opened from it.
    CreateMainFrames();
    Variables->OpenWindows->OpenMainFrame(MainFrameSplash, 0);

    // Without its database the suite runs on; the cause, when known, on a second line.
    if (!Variables->Database->ConnectMySQL()) {
        const QString& cause = Variables->Database->ConnectFailure;
        // With a cause the message is the 10007 text, a newline and the cause; with an empty cause
        // only the 10007 text.
        Variables->ErrorMessage(LoadStr(10007) + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause));
    }

    // An empty code, as read when no override is stored, gives MBusLNG.ini from the program
    // folder.
    const QString languageFile = GetProgramFolder() + MBusLanguageFileName(TFrameParameters::ReadLanguageCode());
    Variables->OrvexClass->SetLanguageFile(languageFile);
}

TFormMain::~TFormMain() {
    Trace(LogCategory::Functions, "TFormMain destructor");
    // A modem module still open stops its listening before the database and the control go.
    Variables->ToolWindows->CloseModeless();
    Variables->Database->DisconnectMySQL();
    // The main frames hold Variables, so they are deleted before it; FrameParameters, a child of
    // this form, is deleted by QWidget's own destructor after this body.
    delete MainFrameSplash;
    delete MainFrameConnect;
    delete MainFrameExploitation;
    delete MainFrameTools;
    delete formWait_;
    Variables->SetShellUi(nullptr);
    delete Variables;
    Variables = nullptr;
}

// Each frame is parented to this form, hidden and added to panelMain; OpenWindows->Frames receives
// the same five in the same order.
void TFormMain::CreateMainFrames() {
    MainFrameTools = new TMainFrameTools(this, Variables);
    MainFrameSplash = new TMainFrameSplash(this, Variables);
    FrameParameters = new TFrameParameters(this, Variables);
    MainFrameConnect = new TMainFrameConnect(this, Variables);
    MainFrameExploitation = new TMainFrameExploitation(this, Variables);
    const QList<QWidget*> frames = {MainFrameTools, MainFrameSplash, FrameParameters, MainFrameConnect,
                                    MainFrameExploitation};
    for (QWidget* frame : frames) {
        frame->hide();
        ui_->panelMain->addWidget(frame);
    }
    Variables->OpenWindows->Frames = {MainFrameTools, MainFrameSplash, FrameParameters, MainFrameConnect,
                                      MainFrameExploitation};
}

int TFormMain::MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                            int helpContext) {
    // Lives until the dialog returns, so the wait form is out of the top layer for exactly the
    // dialog's lifetime.
    const TMessageAboveWait aboveWait(formWait_);
    // Returns the dialog's result code, e.g. mrYes as compared in closeEvent.
    return htmlDialog_->MessageDlgEx(text, buttons, title, glyph, helpContext);
}

void TFormMain::PlainErrorMessage(const QString& text) {
    // The same guard as MessageDlgEx, for a critical message box titled with the application name.
    const TMessageAboveWait aboveWait(formWait_);
    QMessageBox::critical(this, QCoreApplication::applicationName(), text);
}

void TFormMain::ShowWait(const QString& mainMessage, const QString& subMessage) {
    // Does nothing while formWait_ is null.
    if (formWait_ != nullptr) formWait_->ShowMessages(mainMessage, subMessage);
}

void TFormMain::HideWait() {
    if (formWait_ != nullptr) formWait_->hide();
}

// On lays a new shade over this form; off deletes it.
void TFormMain::SetShade(bool on) {
    if (on) {
        FormUnDock();
    } else {
        FormStartDock();
    }
}

void TFormMain::FormUnDock() {
    // Each call makes a new shade, parented to this form and covering it.
    formShade_ = new TFormShade(this);
    formShade_->show();
}

void TFormMain::FormStartDock() {
    // Deleting a null pointer does nothing, so off without a shade has no effect; the pointer is
    // cleared for the next on.
    delete formShade_;
    formShade_ = nullptr;
}

void TFormMain::HTMLPopup(const QString& text) {
    Trace(LogCategory::Functions, "TFormMain::HTMLPopup, Message=" + text.toStdString());
    popupIcon_->SetText(text);
    popupIcon_->ShowPopup();
    // A running timer goes on: the popup closes 4000 ms after the notice that started it.
    if (!timerClosePopup_.isActive()) timerClosePopup_.start();
}

void TFormMain::timerClosePopupTimer() {
    // Stopping here makes the repeating timer fire once per popup, so the next HTMLPopup starts a
    // fresh 4000 ms.
    timerClosePopup_.stop();
    popupIcon_->HidePopup();
}

void TFormMain::btParametersClick() {
    Trace(LogCategory::Functions, "TFormMain::btParametersClick");
    // Parameters opens without a connection check.
    Variables->OpenWindows->OpenMainFrame(FrameParameters, 0);
}

void TFormMain::btToolsClick() {
    Trace(LogCategory::Functions, "TFormMain::btToolsClick");
    // While Variables->Connected is false the connection frame opens instead, with 3 as its second
    // argument; Exploitation passes 4.
    if (Variables->Connected) {
        Variables->OpenWindows->OpenMainFrame(MainFrameTools, 0);
    } else {
        Variables->OpenWindows->OpenMainFrame(MainFrameConnect, 3);
    }
}

void TFormMain::btExploitationClick() {
    Trace(LogCategory::Functions, "TFormMain::btExploitationClick");
    if (Variables->Connected) {
        Variables->OpenWindows->OpenMainFrame(MainFrameExploitation, 0);
    } else {
        Variables->OpenWindows->OpenMainFrame(MainFrameConnect, 4);
    }
}

void TFormMain::btHelpClick() {
    Trace(LogCategory::Functions, "TFormMain::btHelpClick");
    Variables->LoadHelpSection(QStringLiteral("HELP_MAIN_FORM"));
}

void TFormMain::btAboutClick() {
    Trace(LogCategory::Functions, "TFormMain::btAboutClick");
    aboutMain_->Execute();
}

void TFormMain::btExitClick() {
    Trace(LogCategory::Functions, "TFormMain::btExitClick");
    // close() goes through closeEvent, so Exit asks the same question as the window's close
    // button.
    close();
}

void TFormMain::ShutDownOnSignal() {
    Trace(LogCategory::Functions, "TFormMain::ShutDownOnSignal");
    // A shown wait form means an operation runs; the check is repeated every 100 ms until the form
    // is hidden.
    if (formWait_ != nullptr && formWait_->isVisible()) {
        QTimer::singleShot(100, this, &TFormMain::ShutDownOnSignal);
        return;
    }
    // Every message loop returns, the open dialogs' too; main() then frees
    // this form, whose destructor ends the server. Served during the start-up,
    // main() does not start its loop.
    ShutdownRequested_ = true;
    // exit() ends the event loop without a close event, so closeEvent's question is not asked.
    QCoreApplication::exit(0);
}

void TFormMain::LeftMenuButtonEnter(TAdvToolButton* button) {
    // A button whose name is not in the table leaves the texts unchanged.
    for (const TMenuTexts& texts : kMenuTexts) {
        if (button->objectName() != QLatin1String(texts.button)) continue;
        ui_->lblTitle->setText(LoadStr(texts.title));
        ui_->lblSubtitle->setText(LoadStr(texts.subtitle));
        // The button's icon, scaled to 32 by 32, becomes the title image.
        ui_->imageTitle->setPixmap(button->icon().pixmap(32, 32));
    }
}

void TFormMain::LeftMenuButtonLeave() {
    Trace(LogCategory::Functions, "TFormMain::LeftMenuButtonLeave");
    // Resting texts: string 101 as title and 10005 as subtitle, with no image.
    ui_->lblTitle->setText(LoadStr(101));
    ui_->lblSubtitle->setText(LoadStr(10005));
    ui_->imageTitle->clear();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // Only the menu buttons have this filter installed; any other watched object falls through.
    if (auto* button = qobject_cast<TAdvToolButton*>(watched)) {
        if (event->type() == QEvent::Enter) LeftMenuButtonEnter(button);
        if (event->type() == QEvent::Leave) LeftMenuButtonLeave();
    }
    // The event is never consumed here, so the buttons still get their own enter and leave
    // handling.
    return QWidget::eventFilter(watched, event);
}

void TFormMain::keyPressEvent(QKeyEvent* event) {
    // F1 opens the connection help only while the connection frame is current; any other key, or
    // F1 elsewhere, goes to the base handler.
    if (event->key() == Qt::Key_F1 && Variables->CurrentFrame == MainFrameConnect) {
        Variables->LoadHelpSection(QStringLiteral("HELP_CONNECTION_FRAME"));
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFormMain::event(QEvent* event) {
    // The window system's help request for the form.
    if (event->type() == QEvent::WhatsThis) {
        QMessageBox::information(this, QCoreApplication::applicationName(), QStringLiteral("OnHelp"));
        // Accepted and true returned, so the base class does not handle it too.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Every close request, from Exit or from the window's close button, asks first.
void TFormMain::closeEvent(QCloseEvent* event) {
    Trace(LogCategory::Functions, "TFormMain::FormClose");
    // Yes and No buttons, titled with string 1035, with kExitGlyph and help context 0.
    const int answer = Variables->HTMLMessageEx(LoadStr(1027), {mbYes, mbNo}, LoadStr(1035), kExitGlyph, 0);
    // Any other answer keeps the window open.
    if (answer == mrYes) {
        event->accept();
        return;
    }
    Trace(LogCategory::Processing, "FormMain not closing");
    event->ignore();
}
