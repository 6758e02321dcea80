/*
 * Draws the button entirely from a style sheet rebuilt from the colour fields. Each setter stores
 * its value and rebuilds the sheet, so the change shows at once.
 */
#include "configuration_suite/shell/components/AdvToolButton.h"

TAdvToolButton::TAdvToolButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    // Called once in the constructor so the default colours apply before any setter runs.
    ApplyLook();
}

void TAdvToolButton::SetColor(const QColor& color) { color_ = color; ApplyLook(); }
void TAdvToolButton::SetColorHot(const QColor& color) { colorHot_ = color; ApplyLook(); }
void TAdvToolButton::SetColorDown(const QColor& color) { colorDown_ = color; ApplyLook(); }
void TAdvToolButton::SetBorderColor(const QColor& color) { borderColor_ = color; ApplyLook(); }
void TAdvToolButton::SetBorderHotColor(const QColor& color) { borderHotColor_ = color; ApplyLook(); }
void TAdvToolButton::SetRounded(bool rounded) { rounded_ = rounded; ApplyLook(); }

void TAdvToolButton::ApplyLook() {
    const QString radius = rounded_ ? QStringLiteral("4px") : QStringLiteral("0px");
    // %1 to %6 are, in order: normal background, border, radius, hover background, hover border
    // and pressed background. Disabled text is a fixed grey. QColor::name() gives #rrggbb, so any
    // alpha is dropped.
    setStyleSheet(QStringLiteral(
        "TAdvToolButton { background-color: %1; border: 1px solid %2; border-radius: %3; padding: 2px; }"
        "TAdvToolButton:hover { background-color: %4; border-color: %5; }"
        "TAdvToolButton:pressed { background-color: %6; }"
        "TAdvToolButton:disabled { color: #808080; }")
        .arg(color_.name(), borderColor_.name(), radius, colorHot_.name(), borderHotColor_.name(),
             colorDown_.name()));
}
