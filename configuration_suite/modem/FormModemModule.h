#pragma once
// The incoming-call window: prepares the call folders, hands the modem its
// initialisation string, opens the control's listening connection and runs
// the call worker, showing its status and an activity log; stops all of it
// again, can hide itself in the notification area and opens the reading
// preferences editor. Modeless; its opener shows the main window again once
// it has closed.
#include <QColor>
#include <QDialog>
#include <QEventLoopLocker>
#include <QString>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class TApplicationVariables;
class TModemModuleThread;

namespace Ui { class TFormModemModule; }

class TFormModemModule : public QDialog {
    Q_OBJECT
public:
    TFormModemModule(QWidget* owner, TApplicationVariables* variables);
    ~TFormModemModule() override;

    static constexpr int MaxActivityLines = 500;

    void SetStatus(const QString& text, const QColor& colour);
    // "<date and time> - text" at the end of the log, the first line dropped past 500.
    void AddActivity(const QString& text);

    // The icon menu (popIcon).
    QMenu* IconMenu() const { return popIcon; }

public slots:
    void btStartClick();
    void btStopClick();
    void btConfigClick();
    void ShowOVIS1Click();
    void Stoplistening1Click();
    // FormClose: listening ends before the window closes.
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void AddSystemTrayIcon();
    void RemoveSystemTrayIcon();
    void EnableControls(bool listening);
    // Ends the worker, letting its queued updates run meanwhile.
    void EndWorker();

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormModemModule> ui_;
    std::unique_ptr<TModemModuleThread> Worker;
    QMenu* popIcon;
    QSystemTrayIcon* TrayIcon = nullptr;
    // The main window is hidden while this window is open, and a window with
    // an owner does not count as open for the program: closing a message box
    // would otherwise end the program.
    QEventLoopLocker KeepProgram;
};
