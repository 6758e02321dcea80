/*
 * Draws the translucent shade over its owner: the constructor sizes it to the owner and watches
 * it, the event filter follows the owner's resizes, and the paint fills the whole area.
 */
#include "configuration_suite/shell/FormShade.h"

#include <QEvent>
#include <QPainter>

TFormShade::TFormShade(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("FormShade"));
    setWindowTitle(QStringLiteral("FormShade"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(owner->rect());
    owner->installEventFilter(this);
    raise();
}

void TFormShade::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x00, 0x33, 0x66, kAlpha));
}

bool TFormShade::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
