/*
 * Shows one group of curves in a non-modal window, with a date-time bottom axis and a value axis
 * on the left shared by every series. AddSeries opens a series and AddPointToSeries collects its
 * points, but only EndSeries writes them into the series; the next AddSeries and showEvent both
 * call it. MinX, MaxX, MinValue and MaxValue gather over all series. RescaleLeftAxis fits the left
 * axis to the values. SetErrorGraphMode makes the error graph instead: stairs, a fixed left range,
 * a background image and no legend, with each series' name painted beside its band after every
 * draw, in a left margin kept free for it.
 */
#include "configuration_suite/datalog/FormDatalogGraph.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QDir>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QValueAxis>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "ui_FormDatalogGraph.h"

namespace {

// Used for the chart title, the bottom rule and the checkbox texts.
const QColor kTitleColour(255, 51, 0);
const QString kErrorBackground = QStringLiteral("error_graph_background.bmp");
// The error graph's left axis: the stairs lie at 0 to 21.
constexpr double kErrorAxisMin = -1;
// With the stairs at 0 to 21, this leaves one free level below the lowest stair and one above the
// highest.
constexpr double kErrorAxisMax = 22;
// Keeps about 141 pixels free at the left of the error graph for the titles.
constexpr float kErrorMarginPixels = 14136.0f;

// Two points a step: each value holds until the next time stamp.
QList<QPointF> Stairs(const QList<QPointF>& points) {
    // For (t0,a), (t1,b), (t2,c) the result is (t0,a), (t1,a), (t1,b), (t2,b), (t2,c): 2n − 1
    // points.
    QList<QPointF> stairs;
    stairs.reserve(points.size() * 2);
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The step's corner: at the new time stamp, still at the previous value.
        if (i > 0) stairs.append(QPointF(points[i].x(), points[i - 1].y()));
        stairs.append(points[i]);
    }
    return stairs;
}

}  // namespace

TFormDatalogGraph::TFormDatalogGraph(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), ui(std::make_unique<Ui::TFormDatalogGraph>()), Variables(variables) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // Non-modal, so it does not block its owner.
    setModal(false);
    // Palettes rather than a style sheet: a window opens per curve group.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    QPalette rule = ui->ruleBottom->palette();
    rule.setColor(QPalette::Window, kTitleColour);
    ui->ruleBottom->setPalette(rule);
    ui->ruleBottom->setAutoFillBackground(true);
    for (QCheckBox* box : {ui->chkShowGrid, ui->chkShowLegend}) {
        QPalette text = box->palette();
        text.setColor(QPalette::WindowText, kTitleColour);
        box->setPalette(text);
    }
    ui->btPrint->SetBLVTheme(btWhiteTheme);

    // The view's own chart.
    chart = ui->Graph->chart();
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(13);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(kTitleColour);
    // Stays empty until SetTitle adds lines.
    chart->setTitle(QString());
    chart->legend()->setVisible(true);
    chart->setBackgroundRoundness(0);
    bottomAxis = new QDateTimeAxis;
    // The date over the time: labels narrow enough to stand whole beside the
    // error graph's titles.
    bottomAxis->setFormat(QStringLiteral("dd/MM/yy<br>hh:mm"));
    leftAxis = new QValueAxis;
    // Starts at LeftMin and LeftMax until RescaleLeftAxis or SetErrorGraphMode changes them.
    leftAxis->setRange(LeftMin, LeftMax);
    chart->addAxis(bottomAxis, Qt::AlignBottom);
    chart->addAxis(leftAxis, Qt::AlignLeft);
    ui->Graph->setBackgroundBrush(Qt::white);

    // AfterDraw lets the error graph paint its band names over the finished view; plotAreaChanged
    // keeps the background aligned.
    connect(ui->Graph, &TGraphChartView::AfterDraw, this, &TFormDatalogGraph::GraphAfterDraw);
    connect(ui->Graph, &TGraphChartView::Resized, this, &TFormDatalogGraph::GraphResize);
    connect(chart, &QChart::plotAreaChanged, this, &TFormDatalogGraph::FitBackground);
    connect(ui->chkShowGrid, &QCheckBox::toggled, this, &TFormDatalogGraph::chkShowGridClick);
    connect(ui->chkShowLegend, &QCheckBox::toggled, this, &TFormDatalogGraph::chkShowLegendClick);
    connect(ui->btPrint, &QToolButton::clicked, this, &TFormDatalogGraph::btPrintClick);
}

TFormDatalogGraph::~TFormDatalogGraph() = default;

QList<QLineSeries*> TFormDatalogGraph::Series() const {
    QList<QLineSeries*> series;
    // AddSeries adds only QLineSeries, which is what the cast relies on.
    for (QAbstractSeries* one : chart->series()) series.append(static_cast<QLineSeries*>(one));
    return series;
}

void TFormDatalogGraph::AddSeries(const QString& title) {
    // Flushes the previous series while CurrentSeries still indexes it.
    EndSeries();
    auto* series = new QLineSeries;
    series->setName(title);
    chart->addSeries(series);
    series->attachAxis(bottomAxis);
    series->attachAxis(leftAxis);
    QPen pen = series->pen();
    pen.setWidth(2);
    series->setPen(pen);
    // Indexes chart->series() in the order series were added; EndSeries treats a negative value as
    // no series yet.
    ++CurrentSeries;
    PointCount = 0;
}

void TFormDatalogGraph::AddPointToSeries(double value, const QDateTime& x) {
    // Milliseconds since the epoch, the scale the date-time axis uses.
    const double at = static_cast<double>(x.toMSecsSinceEpoch());
    PendingPoints.append(QPointF(at, value));
    ++PointCount;
    // The first point sets both bounds and later ones widen them, across all series.
    MinX = HasX ? qMin(MinX, at) : at;
    MaxX = HasX ? qMax(MaxX, at) : at;
    HasX = true;
    if (value > MaxValue) MaxValue = value;
    if (value < MinValue) MinValue = value;
}

void TFormDatalogGraph::EndSeries() {
    // No series yet, or no new points since the last flush, so calling it twice, as AddSeries and
    // showEvent may, does nothing more.
    if (CurrentSeries < 0 || PendingPoints.isEmpty()) return;
    // The ranges first: the series lays out its points once, on the axes as they stay.
    ApplyRanges();
    Series().at(CurrentSeries)->replace(ErrorMode ? Stairs(PendingPoints) : PendingPoints);
    PendingPoints.clear();
}

void TFormDatalogGraph::ApplyRanges() {
    // With no points yet, the bottom axis keeps its range.
    if (HasX)
        bottomAxis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(MinX)),
                             QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(MaxX)));
    leftAxis->setRange(LeftMin, LeftMax);
    // While hidden, showEvent renews the labels instead.
    if (isVisible()) RenewAxisLabels();
}

void TFormDatalogGraph::RenewAxisLabels() {
    // Hiding and showing the labels makes the axis lay them out again for its new range; axes with
    // hidden labels, such as the error graph's left axis, stay hidden.
    for (QAbstractAxis* axis : chart->axes())
        if (axis->labelsVisible()) {
            axis->setLabelsVisible(false);
            axis->setLabelsVisible(true);
        }
}

void TFormDatalogGraph::SetTitle(const QString& text) {
    // Escaped because the title is rich text joined by <br>, so a '<' in a name stays text.
    TitleLines.append(text.toHtmlEscaped());
    chart->setTitle(TitleLines.join(QStringLiteral("<br>")));
}

void TFormDatalogGraph::RescaleLeftAxis() {
    // The error graph keeps its fixed range of -1 to 22.
    if (ErrorMode) return;
    // Ten percent of the value span: values from 20 to 70 give a margin of 5 and a range of 15 to
    // 75.
    const double margin = (MaxValue - MinValue) * 10 * 0.01;
    LeftMax = MaxValue + margin;
    LeftMin = MinValue - margin;
    ApplyRanges();
}

void TFormDatalogGraph::SetErrorGraphMode() {
    ErrorMode = true;
    leftAxis->setLabelsVisible(false);
    leftAxis->setLineVisible(false);
    leftAxis->setMinorTickCount(0);
    LeftMin = kErrorAxisMin;
    LeftMax = kErrorAxisMax;
    ApplyRanges();
    // A missing file gives a null image, and then FitBackground sets no brush.
    Background = QImage(QDir(Variables->ResourceFolder).filePath(kErrorBackground));
    chart->setPlotAreaBackgroundVisible(true);
    FitBackground();
    chart->legend()->setVisible(false);
    ui->chkShowLegend->hide();
    // Sets the title margin now, since the view may already have its width.
    GraphResize();
}

void TFormDatalogGraph::FitBackground() {
    const QRectF area = chart->plotArea();
    // Without an image or a plot area there is nothing to fit; plotAreaChanged calls this again
    // later.
    if (Background.isNull() || area.isEmpty()) return;
    QBrush brush(Background);
    // Moves the image's origin to the plot area's corner, so it stays aligned however the area
    // moves.
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    chart->setPlotAreaBackgroundBrush(brush);
}

void TFormDatalogGraph::GraphAfterDraw(QPainter* painter) {
    if (!ErrorMode) return;
    const QList<QLineSeries*> series = Series();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    painter->save();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    // Four pixels right of the chart's left edge, inside the margin GraphResize keeps free.
    const qreal left = chart->mapToScene(QPointF(0, 0)).x() + 4;
    // Bounded by both CurrentSeries and the series count.
    for (int i = 0; i <= CurrentSeries && i < series.size(); ++i) {
        // Beside the middle of the curve's band, levels 2i to 2i + 1.
        const QPointF at = chart->mapToScene(chart->mapToPosition(QPointF(MinX, 2 * i + 0.5), series[i]));
        painter->setPen(series[i]->pen().color());
        // Shifting the baseline by half of ascent minus descent centres the text vertically on the
        // band's middle.
        painter->drawText(QPointF(left, at.y() + (metrics.ascent() - metrics.descent()) / 2.0), series[i]->name());
    }
    painter->restore();
}

void TFormDatalogGraph::GraphResize() {
    if (!ErrorMode) return;
    const int width = ui->Graph->width();
    // Not laid out yet, or hidden: nothing to keep free.
    if (width <= 0) return;
    // The integer percent that yields about 141 pixels: a width of 1000 gives 14136 / 1000 = 14.
    LeftMarginPercent = static_cast<int>(kErrorMarginPixels / static_cast<float>(width));
    QMargins margins = chart->margins();
    // 1000 × 14 / 100 = 140 pixels.
    margins.setLeft(width * LeftMarginPercent / 100);
    chart->setMargins(margins);
}

void TFormDatalogGraph::chkShowGridClick() {
    // Both axes follow the checkbox.
    for (QAbstractAxis* axis : chart->axes()) axis->setGridLineVisible(ui->chkShowGrid->isChecked());
}

void TFormDatalogGraph::chkShowLegendClick() { chart->legend()->setVisible(ui->chkShowLegend->isChecked()); }

void TFormDatalogGraph::btPrintClick() {
    QPrinter printer;
    QPrintDialog dlgPrint(&printer, this);
    dlgPrint.setObjectName(QStringLiteral("dlgPrint"));
    // Prints only if the dialog is accepted.
    if (dlgPrint.exec() == QDialog::Accepted) PrintTo(printer);
}

void TFormDatalogGraph::PrintTo(QPrinter& printer) {
    QPainter painter(&printer);
    // Renders the view's visible area onto the page, keeping its aspect ratio.
    ui->Graph->render(&painter, QRectF(painter.viewport()), ui->Graph->viewport()->rect(), Qt::KeepAspectRatio);
}

void TFormDatalogGraph::showEvent(QShowEvent* event) {
    // Flushes the last series, which no further AddSeries call would flush, then renews the labels
    // that ApplyRanges skipped while the window was hidden.
    EndSeries();
    RenewAxisLabels();
    QDialog::showEvent(event);
}
