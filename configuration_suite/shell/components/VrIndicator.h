#pragma once
// A row of LEDs lit from the left up to Position / Max: the first zone
// green, the next yellow, the rest red; unlit LEDs show their zone's colour
// dimmed.
#include <QColor>
#include <QWidget>

class TVrIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TVrIndicator(QWidget* parent = nullptr);

    int Max() const { return max_; }
    // At least 1; the position is kept within 0 and the new maximum.
    void SetMax(int max);
    int Position() const { return position_; }
    // Kept within 0 and Max.
    void SetPosition(int position);
    int LedsCount() const { return ledsCount_; }
    void SetLedsCount(int count);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    // Per cent of the LEDs in the green and in the yellow zone.
    void SetZones(int greenPercent, int yellowPercent);
    // LEDs lit now.
    int LitCount() const;
    // The colour of LED `index` (0 = leftmost), lit or not.
    QColor LedColour(int index, bool lit) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int max_ = 100;
    int position_ = 0;
    int ledsCount_ = 100;
    int spacing_ = 0;
    int greenPercent_ = 70;
    int yellowPercent_ = 20;
};
