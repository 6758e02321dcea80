#pragma once
// A data-log graph window: line curves of values over the record time
// stamps, or the error graph (one stair per error bit, titled beside its
// curve, over a tiled background picture). The points of a curve are
// gathered and handed to its series at once when the curve ends.
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <memory>

namespace Ui { class TFormDatalogGraph; }
class QChart;
class QDateTimeAxis;
class QLineSeries;
class QPainter;
class QPrinter;
class QValueAxis;
class TApplicationVariables;

class TFormDatalogGraph : public QDialog {
    Q_OBJECT
public:
    // A window of its own (modeless) that belongs to the owner.
    TFormDatalogGraph(QWidget* owner, TApplicationVariables* variables);
    ~TFormDatalogGraph() override;

    // Ends the current curve and starts a new one.
    void AddSeries(const QString& title);
    // A point of the current curve.
    void AddPointToSeries(double value, const QDateTime& x);
    // Hands the points of the current curve to its series (in error mode as
    // stairs, two points a step); AddSeries and showing the window do it too.
    void EndSeries();
    // Appends a line to the chart's title.
    void SetTitle(const QString& text);
    // The left axis from MinValue - 10 % of the range to MaxValue + 10 %.
    void RescaleLeftAxis();
    // The error graph: stairs, a fixed left axis without labels, the
    // background picture, no legend. Call before its curves are added.
    void SetErrorGraphMode();
    // Renders the chart on one page of the printer.
    void PrintTo(QPrinter& printer);

    QChart* Chart() const { return chart; }
    QList<QLineSeries*> Series() const;
    QValueAxis* LeftAxis() const { return leftAxis; }
    QDateTimeAxis* BottomAxis() const { return bottomAxis; }
    // The chart's left margin in per cent of its width (error mode).
    int LeftMarginPercent = 0;

    int PointCount = 0;
    int CurrentSeries = -1;
    double MinValue = 0;
    double MaxValue = 0;
    bool ErrorMode = false;

public slots:
    void GraphAfterDraw(QPainter* painter);
    void GraphResize();
    void chkShowGridClick();
    void chkShowLegendClick();
    void btPrintClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Tiles the background picture from the plot area's corner.
    void FitBackground();
    // The axes' ranges, after a curve's points were set.
    void ApplyRanges();
    // A chart already on its view keeps the label sizes of the axes' earlier
    // ranges (elided or missing labels) until the labels are made anew:
    // before the first paint and at each change while shown.
    void RenewAxisLabels();

    std::unique_ptr<Ui::TFormDatalogGraph> ui;
    TApplicationVariables* const Variables;
    QChart* chart = nullptr;
    QDateTimeAxis* bottomAxis = nullptr;
    QValueAxis* leftAxis = nullptr;
    QStringList TitleLines;
    QList<QPointF> PendingPoints;
    // The ranges of the axes as set by the program (x in ms since the epoch).
    double LeftMin = 0;
    double LeftMax = 0;
    double MinX = 0;
    double MaxX = 0;
    bool HasX = false;
    QImage Background;
};
