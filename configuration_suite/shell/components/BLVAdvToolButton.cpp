/*
 * Sets the house border colours at construction. SetBLVTheme then picks the background and hover
 * colours for a theme number.
 */
#include "configuration_suite/shell/components/BLVAdvToolButton.h"

#include <QApplication>
#include <QPalette>

TBLVAdvToolButton::TBLVAdvToolButton(QWidget* parent) : TAdvToolButton(parent) {
    SetBorderColor(QColor(0x00, 0x33, 0x66));
    SetBorderHotColor(QColor(0xFF, 0x33, 0x00));
    SetRounded(true);
}

void TBLVAdvToolButton::SetBLVTheme(int theme) {
    switch (theme) {
        case btGreyTheme:
            // Takes the palette's button colour at the time of the call; later palette changes do
            // not reach it.
            SetColor(QApplication::palette().color(QPalette::Button));
            SetColorHot(QColor(0xC7, 0xC7, 0xCA));
            break;
        case btWhiteTheme:
            SetColor(Qt::white);
            SetColorHot(QColor(0xC1, 0xEB, 0xFF));
            break;
        // Any other number changes nothing and keeps the previous theme.
        default:
            return;
    }
    theme_ = static_cast<TBLVTheme>(theme);
}
