/*
 * A frameless, always-on-top tool window that pops up at the bottom right of the primary screen
 * without taking focus. SetText maps colour names, wraps the text at the fixed inner width and
 * fits the window's height to it; ShowPopup then places and shows the window. paintEvent draws the
 * shaded background and a one-pixel border.
 */
#include "configuration_suite/shell/components/HTMLPopup.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "configuration_suite/shell/components/HtmlColourNames.h"

THTMLPopup::THTMLPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(this)) {
    setObjectName(QStringLiteral("THTMLPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    label_->setObjectName(QStringLiteral("lblPopup"));
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int inset = kBorder + kMargin;
    // The label sits inside border plus margin, 12 pixels, on every side; its height is only a
    // start until SetText runs.
    label_->setGeometry(inset, inset, kWidth - 2 * inset, kWidth - 2 * inset);
    resize(kWidth, kWidth);
}

void THTMLPopup::SetText(const QString& html) {
    label_->setText(MapColourNames(html));
    const int inset = kBorder + kMargin;
    // With word wrap on, this is the height the text needs at the fixed width of 176 pixels.
    const int textHeight = label_->heightForWidth(label_->width());
    label_->resize(label_->width(), textHeight);
    resize(kWidth, textHeight + 2 * inset);
}

void THTMLPopup::ShowPopup() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is placed against the available area, which leaves out task bars; with no
        // primary screen it is shown wherever it already is.
        move(area.right() - width(), area.bottom() - height());
    }
    show();
}

void THTMLPopup::HidePopup() { hide(); }

void THTMLPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient shade(0, 0, width(), 0);
    shade.setColorAt(0, QColor(0xC1, 0xEB, 0xFF));
    shade.setColorAt(1, Qt::white);
    painter.fillRect(rect(), shade);
    painter.setPen(QColor(0x00, 0x33, 0x66));
    // Shrinking the rectangle by one keeps the right and bottom border lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
