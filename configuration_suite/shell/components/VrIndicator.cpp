/*
 * Draws a level meter as a row of LEDs on black. The setters clamp their values and schedule a
 * repaint. paintEvent spreads the LEDs over the widget's width, lights the first LitCount of them,
 * and takes each one's colour from its zone.
 */
#include "configuration_suite/shell/components/VrIndicator.h"

#include <QPainter>
#include <algorithm>

TVrIndicator::TVrIndicator(QWidget* parent) : QWidget(parent) {}

void TVrIndicator::SetMax(int max) {
    // max_ is never below 1, so LitCount never divides by zero.
    max_ = std::max(1, max);
    position_ = std::clamp(position_, 0, max_);
    update();
}

void TVrIndicator::SetPosition(int position) {
    const int kept = std::clamp(position, 0, max_);
    if (kept == position_) return;
    position_ = kept;
    update();
}

void TVrIndicator::SetLedsCount(int count) {
    ledsCount_ = std::max(1, count);
    update();
}

void TVrIndicator::SetSpacing(int spacing) {
    spacing_ = std::max(0, spacing);
    update();
}

void TVrIndicator::SetZones(int greenPercent, int yellowPercent) {
    greenPercent_ = greenPercent;
    yellowPercent_ = yellowPercent;
    update();
}

int TVrIndicator::LitCount() const {
    // The product is computed in long long so large counts cannot overflow before dividing: 100
    // LEDs, position 37 and max 50 light 74.
    return static_cast<int>(static_cast<long long>(ledsCount_) * position_ / max_);
}

QColor TVrIndicator::LedColour(int index, bool lit) const {
    // The zone comes from the LED's position in per cent: LED 75 of 100 is 75%, which with zones
    // of 70 and 20 is yellow.
    const int percent = index * 100 / ledsCount_;
    const QColor colour = percent < greenPercent_                   ? QColor(0, 255, 0)
                          : percent < greenPercent_ + yellowPercent_ ? QColor(255, 255, 0)
                                                                     : QColor(255, 0, 0);
    // An unlit LED shows its zone's colour at a quarter of its strength.
    return lit ? colour : QColor(colour.red() / 4, colour.green() / 4, colour.blue() / 4);
}

void TVrIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const int lit = LitCount();
    const int width = this->width();
    for (int i = 0; i < ledsCount_; ++i) {
        // Spread the width over the LEDs so that the row fills the widget.
        const int left = i * width / ledsCount_;
        // Each LED ends where the next begins, less the spacing: width 250 over 100 LEDs gives
        // spans 0 to 2 and 2 to 5, and spacing 1 makes them 1 and 2 wide. A LED with no width left
        // is not drawn.
        const int right = (i + 1) * width / ledsCount_ - spacing_;
        if (right <= left) continue;
        painter.fillRect(QRect(left, 1, right - left, height() - 2), LedColour(i, i < lit));
    }
}
