#pragma once
// The dark, half-transparent shade laid over the main window's client area
// while a modal tool is open. A child widget painting its own translucent fill:
// it needs no compositor, and every top-level window stacks above it.
#include <QWidget>

class QPaintEvent;

class TFormShade : public QWidget {
    Q_OBJECT
public:
    // Covers `owner` whole and follows its size.
    explicit TFormShade(QWidget* owner);

    static constexpr int kAlpha = 135;  // of 255

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
