#pragma once
// A horizontal header whose section texts are painted turned by 90 degrees,
// reading upwards from the bottom of the section: tall, narrow column titles.
// A section's background and text colours are its header data's background
// and foreground roles (white and black when unset).
#include <QHeaderView>

class TRotatedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TRotatedHeaderView(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
