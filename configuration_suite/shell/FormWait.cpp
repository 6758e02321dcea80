#include "configuration_suite/shell/FormWait.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWindow>

#include "ui_FormWait.h"

TFormWait::TFormWait(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), ui_(std::make_unique<Ui::TFormWait>()), Variables(variables),
      animation_(QStringLiteral(":/images/anim_turbine.gif")) {
    ui_->setupUi(this);
    // Above every window, the application's modal ones too (a window manager
    // keeps those above their other windows), and never the active window:
    // the focus stays in the window the user works in.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    ui_->aniTurbine->setMovie(&animation_);
}

TFormWait::~TFormWait() = default;

void TFormWait::ShowMessages(const QString& mainMessage, const QString& subMessage) {
    ui_->lblMainMessage->setText(mainMessage);
    // Its caption is its title too (a taskbar shows it), as plain text.
    setWindowTitle(QTextDocumentFragment::fromHtml(mainMessage).toPlainText());
    ui_->lblSubMessage->setText(subMessage);
    ui_->lblSubMessage->setVisible(!subMessage.isEmpty());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    // Without a window manager a window shown again keeps its old place in
    // the stack, below the windows made since.
    raise();
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(FirstPaintBoundMs);
    while (!painted_ && bound.isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    repaint();
}

void TFormWait::KeepAbove(bool above) {
    // On the window alone: the widget's flags would hide and show it again.
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowStaysOnTopHint, above);
}

void TFormWait::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    animation_.start();
}

void TFormWait::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    animation_.stop();
    painted_ = false;
}

void TFormWait::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    painted_ = true;
}
