#pragma once
// The component pack's tool button: a flat, optionally rounded button drawn in
// its own colours, with a hot (hovered) and a down look. It never takes the
// keyboard focus, like the graphic control it stands for.
#include <QColor>
#include <QToolButton>

class TAdvToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit TAdvToolButton(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    QColor ColorHot() const { return colorHot_; }
    void SetColorHot(const QColor& color);
    QColor ColorDown() const { return colorDown_; }
    void SetColorDown(const QColor& color);
    QColor BorderColor() const { return borderColor_; }
    void SetBorderColor(const QColor& color);
    QColor BorderHotColor() const { return borderHotColor_; }
    void SetBorderHotColor(const QColor& color);
    bool Rounded() const { return rounded_; }
    void SetRounded(bool rounded);

private:
    void ApplyLook();

    QColor color_{Qt::white};
    QColor colorHot_{0xC1, 0xEB, 0xFF};
    QColor colorDown_{0xD2, 0xD3, 0xD8};
    QColor borderColor_{0x00, 0x33, 0x66};
    QColor borderHotColor_{0xFF, 0x33, 0x00};
    bool rounded_ = true;
};
