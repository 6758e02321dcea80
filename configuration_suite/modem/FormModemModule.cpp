/*
 * Runs the incoming-call listener. btStartClick creates each family folder, sends the init string
 * and opens the listening connection on the chosen COM port. It then starts a TModemModuleThread
 * that is given this form. btStopClick stops the worker while its queued updates still run, then
 * stops listening and ends the modem connection. The enabled state of btStop marks listening, and
 * the destructor, done and the tray menu test it before stopping. Minimising with the tray option
 * checked, or starting with it checked, hides the window behind a tray icon.
 */
#include "configuration_suite/modem/FormModemModule.h"

#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QEvent>

#include "configuration_suite/modem/FormModemModuleConfig.h"
#include "configuration_suite/modem/ModemCallFile.h"
#include "configuration_suite/modem/ModemModuleThread.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/components/HTMLItemDelegate.h"
#include "ui_FormModemModule.h"

namespace {

// cboCOMPort holds COM1 to COM9. Item index i stands for port i + 1 in btStartClick.
constexpr int kPortCount = 9;
constexpr int kListeningSpeed = 1200;
constexpr int kTipLength = 127;

void Trace(const std::string& category, const char* text) { Log(AdvLog, category, text); }

}  // namespace

TFormModemModule::TFormModemModule(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormModemModule>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    for (int port = 1; port <= kPortCount; ++port) ui_->cboCOMPort->addItem(QStringLiteral("COM%1").arg(port));
    ui_->cboCOMPort->setCurrentIndex(-1);
    // Activity lines carry FONT markup, so the list draws its items as HTML.
    ui_->listActivity->setItemDelegate(new THTMLItemDelegate(ui_->listActivity));
    // Without a notification area, hiding the window would leave nothing on screen.
    ui_->chkSystemTray->setEnabled(QSystemTrayIcon::isSystemTrayAvailable());
    SetStatus(LoadStr(17502), Qt::black);

    popIcon = new QMenu(this);
    popIcon->setObjectName(QStringLiteral("popIcon"));
    QAction* showOvis = popIcon->addAction(LoadStr(17517));
    showOvis->setObjectName(QStringLiteral("ShowOVIS1"));
    // The default action is the menu's main entry; a double-click on the tray icon calls the same
    // slot.
    popIcon->setDefaultAction(showOvis);
    QAction* stopListening = popIcon->addAction(LoadStr(17518));
    stopListening->setObjectName(QStringLiteral("Stoplistening1"));
    connect(showOvis, &QAction::triggered, this, &TFormModemModule::ShowOVIS1Click);
    connect(stopListening, &QAction::triggered, this, &TFormModemModule::Stoplistening1Click);

    connect(ui_->btStart, &QToolButton::clicked, this, &TFormModemModule::btStartClick);
    connect(ui_->btStop, &QToolButton::clicked, this, &TFormModemModule::btStopClick);
    connect(ui_->btConfig, &QToolButton::clicked, this, &TFormModemModule::btConfigClick);
}

TFormModemModule::~TFormModemModule() {
    // Freed without a close (the window hidden in the notification area).
    if (ui_->btStop->isEnabled()) btStopClick();
    RemoveSystemTrayIcon();
}

void TFormModemModule::SetStatus(const QString& text, const QColor& colour) {
    ui_->lblStatus->setText(text);
    // The colour is applied through a style sheet by its #rrggbb name, so Qt::red becomes #ff0000.
    ui_->lblStatus->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));
}

void TFormModemModule::AddActivity(const QString& text) {
    ui_->listActivity->addItem(DateTimeText(CurrentDateTime()) + QStringLiteral(" - ") + text);
    while (ui_->listActivity->count() > MaxActivityLines) delete ui_->listActivity->takeItem(0);
    ui_->listActivity->scrollToBottom();
}

void TFormModemModule::btStartClick() {
    Trace(LogCategory::Functions, "TFormModemModule::btStartClick");
    for (const QString& folder : ModemFamilyFolders()) {
        if (QDir().mkpath(folder)) continue;
        Trace(LogCategory::Processing, "Error creating folder structure");
        Variables->ErrorMessage(LoadStr(17513));
        return;
    }
    SetStatus(LoadStr(17501), Qt::blue);
    // Paints the status at once, because the calls below block the GUI thread until the connection
    // is open.
    ui_->lblStatus->repaint();
    Trace(LogCategory::Processing, "CreateModemListeningConnection");
    const TOrvexCalls calls(Variables);
    calls.SetMODEM_InitString(ui_->editInitString->text());
    // The speed is fixed at kListeningSpeed. The port is the combo index plus one, so index 0
    // opens COM1.
    if (!calls.CreateModemListeningConnection(kListeningSpeed, ui_->cboCOMPort->currentIndex() + 1)) {
        Trace(LogCategory::Processing, "CreateModemListeningConnection failed");
        Variables->ErrorMessage(LoadStr(17514));
        SetStatus(LoadStr(17502), Qt::black);
        return;
    }
    // isEnabled is tested as well, because the box can stay checked but disabled when no tray
    // exists.
    if (ui_->chkSystemTray->isChecked() && ui_->chkSystemTray->isEnabled()) {
        Trace(LogCategory::Processing, "Creating system tray icon");
        AddSystemTrayIcon();
    }
    // The controls switch to the listening state before the worker starts, so Stop is available as
    // soon as the worker runs.
    EnableControls(true);
    Trace(LogCategory::Processing, "Starting thread");
    // The worker is owned through Worker and destroyed only in EndWorker.
    Worker = std::make_unique<TModemModuleThread>(Variables, this);
    Worker->start();
    AddActivity(QStringLiteral("<FONT COLOR=\"clBlue\">") + LoadStr(17503) + QStringLiteral("</FONT>"));
    Trace(LogCategory::Functions, "--> TFormModemModule::btStartClick end");
}

void TFormModemModule::btStopClick() {
    Trace(LogCategory::Functions, "TFormModemModule::btStopClick");
    Trace(LogCategory::Processing, "Terminating thread");
    // After a failed stop the worker is gone: only the two control calls are tried again.
    if (Worker) {
        Worker->SetModeStop();
        EndWorker();
        // A call that was being served has shown its own steps meanwhile.
        SetStatus(LoadStr(17502), Qt::red);
    }
    const TOrvexCalls calls(Variables);
    Trace(LogCategory::Processing, "StopModemListeningConnection");
    // A failure returns before EnableControls and leaves btStop enabled, so Stop can be pressed
    // again.
    if (!calls.StopModemListeningConnection()) {
        Variables->ErrorMessage(LoadStr(17515));
        Trace(LogCategory::Processing, "Error on StopModemListeningConnection");
        return;
    }
    Trace(LogCategory::Processing, "TerminateModemConnection");
    // Only TERMINATEMODEM_INTERNAL_ERROR counts as failure; any other result returns the controls
    // to idle.
    if (calls.TerminateModemConnection() == TERMINATEMODEM_INTERNAL_ERROR) {
        Variables->ErrorMessage(LoadStr(17515));
        Trace(LogCategory::Processing, "Error on TerminateModemConnection");
        return;
    }
    EnableControls(false);
    Trace(LogCategory::Functions, "--> TFormModemModule::btStopClick end");
}

// Requests interruption, then runs a local event loop until the thread reports finished. User
// input is excluded, so no button reacts meanwhile, but calls the worker queued to this form still
// run. Calling wait() alone would hold them back until the worker ended.
void TFormModemModule::EndWorker() {
    Worker->requestInterruption();
    QEventLoop loop;
    // The connection is queued, so a finished signal emitted between this connect and exec stays
    // in the event queue and still quits the loop once it runs.
    connect(Worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (!Worker->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Returns once the thread has fully ended, before reset destroys the QThread object.
    Worker->wait();
    Worker.reset();
}

void TFormModemModule::EnableControls(bool listening) {
    ui_->btStart->setEnabled(!listening);
    ui_->btConfig->setEnabled(!listening);
    ui_->cboCOMPort->setEnabled(!listening);
    ui_->editInitString->setEnabled(!listening);
    ui_->btStop->setEnabled(listening);
}

void TFormModemModule::btConfigClick() {
    // The editor runs modally on the stack. It can only be opened while idle, because btConfig is
    // disabled during listening.
    TFormModemModuleConfig config(this, Variables);
    config.exec();
}

void TFormModemModule::ShowOVIS1Click() {
    showNormal();
    RemoveSystemTrayIcon();
}

void TFormModemModule::Stoplistening1Click() {
    if (ui_->btStop->isEnabled()) btStopClick();
}

void TFormModemModule::done(int result) {
    Trace(LogCategory::Functions, "TFormModemModule::FormClose");
    if (ui_->btStop->isEnabled()) btStopClick();
    RemoveSystemTrayIcon();
    QDialog::done(result);
}

void TFormModemModule::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only a change into the minimised state goes on; every other event returns at once.
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    if (!ui_->chkSystemTray->isChecked() || !ui_->chkSystemTray->isEnabled()) return;
    Trace(LogCategory::Processing, "Creating system tray icon");
    AddSystemTrayIcon();
}

void TFormModemModule::AddSystemTrayIcon() {
    // The icon is created once and reused; RemoveSystemTrayIcon only hides it.
    if (TrayIcon == nullptr) {
        TrayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/images/modem_wait.png")), this);
        TrayIcon->setContextMenu(popIcon);
        connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick) ShowOVIS1Click();
        });
    }
    // The tooltip text is cut to kTipLength characters.
    TrayIcon->setToolTip((QStringLiteral("OVIS - ") + LoadStr(17503)).left(kTipLength));
    TrayIcon->show();
    // The window hides itself, so the icon's menu or a double-click is the way back.
    hide();
}

void TFormModemModule::RemoveSystemTrayIcon() {
    // Returns when there is no icon or it is already hidden, so done, the destructor and
    // ShowOVIS1Click can call this without checking first.
    if (TrayIcon == nullptr || !TrayIcon->isVisible()) return;
    Trace(LogCategory::Functions, "TFormModemModule::RemoveSystemTrayIcon");
    TrayIcon->hide();
    Trace(LogCategory::Functions, "--> TFormModemModule::RemoveSystemTrayIcon end");
}
