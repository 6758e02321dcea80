#pragma once
// The main window: title bar, left menu, the main panel of the main frames,
// the popup notice and the shade. Its constructor is the suite's start-up and
// its destructor the shut-down.
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/ShellUi.h"

namespace Ui { class TFormMain; }
class TAdvToolButton;
class TBLVAboutBox;
class TBLVSplash;
class TFormShade;
class TFormWait;
class THTMLMessageDlg;
class THTMLPopup;
class TFrameParameters;
class TMainFrameConnect;
class TMainFrameExploitation;
class TMainFrameSplash;
class TMainFrameTools;

// "true" or "false", for trace lines.
std::string BoolToText(bool value);

// The M-Bus description file of an interface language code: "MBusLNG.FRA"
// for FR, "MBusLNG.DEU" for DE, "MBusLNG.ini" for any other (without case).
QString MBusLanguageFileName(const QString& languageCode);

class TFormMain : public QWidget, public TShellUi {
    Q_OBJECT
public:
    static constexpr int kPopupTime = 4000;
    static constexpr int kSplashTime = 2000;

    // `createControl` replaces the control loader (tests).
    explicit TFormMain(const TApplicationVariables::TControlFactory& createControl = {});
    ~TFormMain() override;

    Ui::TFormMain* ui() const { return ui_.get(); }
    TApplicationVariables* Variables = nullptr;

    // TShellUi
    int MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                     int helpContext) override;
    void PlainErrorMessage(const QString& text) override;
    void ShowWait(const QString& mainMessage, const QString& subMessage) override;
    void HideWait() override;
    void SetShade(bool on) override;
    void HTMLPopup(const QString& text) override;

    THTMLMessageDlg* htmlDialog() const { return htmlDialog_; }
    TBLVSplash* splashMain() const { return splashMain_; }
    TBLVAboutBox* aboutMain() const { return aboutMain_; }
    THTMLPopup* popupIcon() const { return popupIcon_; }
    TFormWait* FormWait() const { return formWait_; }
    TFormShade* FormShade() const { return formShade_; }
    const QTimer& timerClosePopup() const { return timerClosePopup_; }
    // A signal asked the suite to end.
    bool ShutdownRequested() const { return ShutdownRequested_; }

public slots:
    void btParametersClick();
    void btToolsClick();
    void btExploitationClick();
    void btHelpClick();
    void btAboutClick();
    void btExitClick();
    // Ends the message loop as the Exit button does, without its question,
    // once a running product operation (the wait form) has finished.
    void ShutDownOnSignal();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMainFrames();
    void LeftMenuButtonEnter(TAdvToolButton* button);
    void LeftMenuButtonLeave();
    void FormUnDock();
    void FormStartDock();
    void timerClosePopupTimer();

    std::unique_ptr<Ui::TFormMain> ui_;
    TBLVAboutBox* aboutMain_;
    THTMLMessageDlg* htmlDialog_;
    TBLVSplash* splashMain_;
    THTMLPopup* popupIcon_;
    QTimer timerClosePopup_;
    TFormWait* formWait_ = nullptr;
    bool ShutdownRequested_ = false;
    TFormShade* formShade_ = nullptr;
    TMainFrameTools* MainFrameTools = nullptr;
    TMainFrameSplash* MainFrameSplash = nullptr;
    TFrameParameters* FrameParameters = nullptr;
    TMainFrameConnect* MainFrameConnect = nullptr;
    TMainFrameExploitation* MainFrameExploitation = nullptr;
};
