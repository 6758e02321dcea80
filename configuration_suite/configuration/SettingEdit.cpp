/*
 * Places a tool button inside the line edit's right margin and forwards its click as clickBtn,
 * from which the frames open their value menus.
 */
#include "configuration_suite/configuration/SettingEdit.h"

#include <QToolButton>

namespace {
constexpr int kButtonWidth = 16;
}

TSettingEdit::TSettingEdit(QWidget* parent) : QLineEdit(parent), Button(new QToolButton(this)) {
    setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The right text margin equals the button width, so right-aligned text never runs under the
    // button.
    setTextMargins(0, 0, kButtonWidth, 0);
    Button->setObjectName(QStringLiteral("btn"));
    Button->setText(QStringLiteral("..."));
    Button->setCursor(Qt::ArrowCursor);
    Button->setFocusPolicy(Qt::NoFocus);
    connect(Button, &QToolButton::clicked, this, &TSettingEdit::clickBtn);
    SetBackground(QColor(0xC1, 0xEB, 0xFF));
}

int TSettingEdit::ButtonWidth() const { return kButtonWidth; }

void TSettingEdit::SetBackground(const QColor& colour) {
    Colour = colour;
    setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(colour.name()));
}

QColor TSettingEdit::Background() const { return Colour; }

void TSettingEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // The button is placed again on every resize, one pixel in from the top, bottom and right
    // edges.
    Button->setGeometry(width() - kButtonWidth - 1, 1, kButtonWidth, height() - 2);
}
