#pragma once
// A chart view that tells its window when it has been painted (to write on
// the chart afterwards) and when it was resized.
#include <QChartView>

class TGraphChartView : public QChartView {
    Q_OBJECT
public:
    explicit TGraphChartView(QWidget* parent = nullptr);

signals:
    // After each paint of the chart; the painter is in scene coordinates.
    void AfterDraw(QPainter* painter);
    void Resized();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;
};
