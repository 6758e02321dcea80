/*
 * Emits AfterDraw after the base view finishes its foreground painting, and Resized after the base
 * view handles a resize.
 */
#include "configuration_suite/datalog/GraphChartView.h"

TGraphChartView::TGraphChartView(QWidget* parent) : QChartView(parent) {}

void TGraphChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    emit AfterDraw(painter);
}

void TGraphChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    emit Resized();
}
