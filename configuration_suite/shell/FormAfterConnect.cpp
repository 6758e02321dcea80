/*
 * Shows the product just connected in a frameless, application-modal box and keeps control inside
 * ShowProduct until the time runs out or the image is clicked. ShowProduct runs events itself in
 * steps of kPassTime ms, so the click filtered from Image1 can set Closed while it waits. reject
 * is empty, so Escape does not end the box. paintEvent draws the border over the form's content.
 */
#include "configuration_suite/shell/FormAfterConnect.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextDocumentFragment>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "platform/Clock.h"
#include "ui_FormAfterConnect.h"

TFormAfterConnect::TFormAfterConnect(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormAfterConnect>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Modal while shown: a click on the main window waits for the display to end.
    setWindowModality(Qt::ApplicationModal);
    // The filter lets a left click on the image end the display.
    ui_->Image1->installEventFilter(this);
}

TFormAfterConnect::~TFormAfterConnect() = default;

void TFormAfterConnect::ShowProduct(int productType, const QString& fabricationNumber,
                                    const QString& metrologicalVersion, const QString& applicativeVersion) {
    Log(AdvLog, LogCategory::Functions, "TFormAfterConnect::ShowProduct");
    // Texts from the product are escaped, as the message is taken as HTML. The result reads like:
    // type name, then [19-42], then [fabrication number].
    const QString message = ProductTypeToString(productType) + QStringLiteral("   [") +
                            metrologicalVersion.toHtmlEscaped() + QLatin1Char('-') +
                            applicativeVersion.toHtmlEscaped() + QStringLiteral("]   [") +
                            fabricationNumber.toHtmlEscaped() + QLatin1Char(']');
    ui_->lblMainMessage->setText(message);
    // Its caption is its title too (a taskbar shows it), as plain text.
    setWindowTitle(QTextDocumentFragment::fromHtml(message).toPlainText());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred on the primary screen's free area. Without a primary screen the form keeps its
        // place.
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    if (Variables->Owner != nullptr) Variables->Owner->repaint();
    // The deadline is on the steady clock, so a change of the system time neither stretches nor
    // cuts the 3000 ms display.
    const auto deadline = platform::steadyNow() + std::chrono::milliseconds(kDisplayTime);
    // Each pass handles pending events and then sleeps kPassTime ms, so a click is seen within
    // about 50 ms.
    while (!Closed && platform::steadyNow() < deadline) {
        QCoreApplication::processEvents();
        platform::sleepMs(kPassTime);
    }
    hide();
}

bool TFormAfterConnect::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Image1 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Closed = true;
        // The press is consumed here and goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAfterConnect::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The dark blue frame, 3 pixels wide, inside the client area.
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x00, 0x33, 0x66), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Inset by half the pen width, so the 3-pixel line lies wholly inside the form.
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}
