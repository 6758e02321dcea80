// The graph window over plain point lists: curves, axes, the error graph
// and the printout.
#include "configuration_suite/datalog/FormDatalogGraph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QValueAxis>

#include "tests/suite/common/SuiteRig.h"

namespace {

// Every point time is counted from this fixed start, so the expected x values and the printed date
// labels do not depend on the clock.
const QDateTime kStart(QDate(2026, 12, 12), QTime(10, 0));

// Points fall on quarter hours: At(0) is 10:00, At(1) is 10:15 and At(4) is 11:00.
QDateTime At(int i) { return kStart.addSecs(900 * i); }

// Builds the list a series is expected to hold, with x as the time in milliseconds since the epoch
// and y as the value. It is compared whole against QXYSeries::points().
QList<QPointF> Points(const std::vector<double>& values) {
    QList<QPointF> points;
    for (size_t i = 0; i < values.size(); ++i)
        points.append(QPointF(double(At(int(i)).toMSecsSinceEpoch()), values[i]));
    return points;
}

// Counts the point signals of a series.
struct TSeriesSignals {
    // Counting both signals shows whether a curve arrived as one replacement or point by point.
    // The lambdas capture this, so the counter must stay at one address while the series lives.
    explicit TSeriesSignals(QLineSeries* series) {
        QObject::connect(series, &QXYSeries::pointsReplaced, [this] { ++Replaced; });
        QObject::connect(series, &QXYSeries::pointAdded, [this] { ++Added; });
    }
    int Replaced = 0;
    int Added = 0;
};

class DatalogGraphWindow : public testing::Test {
protected:
    // A curve of the values, its signals counted.
    void Curve(const QString& title, const std::vector<double>& values) {
        // The counter is hooked to the new series before any point is added, so every signal the
        // points cause is counted.
        Graph.AddSeries(title);
        // Each counter is held by a unique_ptr so it keeps its address when the vector grows,
        // because the connected lambdas point at it.
        Counters.push_back(std::make_unique<TSeriesSignals>(Graph.Series().back()));
        for (size_t i = 0; i < values.size(); ++i) Graph.AddPointToSeries(values[i], At(int(i)));
        // EndSeries comes after the points; the tests below expect one pointsReplaced and no
        // pointAdded only once it has run.
        Graph.EndSeries();
    }
    std::pair<double, double> LeftRange() const { return {Graph.LeftAxis()->min(), Graph.LeftAxis()->max()}; }

    // Suite is declared before Graph, so it is built first and its Variables exist when Graph's
    // initializer reads them.
    TScriptedSuite Suite;
    TFormDatalogGraph Graph{nullptr, Suite.Variables.get()};
    std::vector<std::unique_ptr<TSeriesSignals>> Counters;
};

TEST_F(DatalogGraphWindow, TheWindowAsMade) {
    EXPECT_EQ(Graph.windowTitle(), QStringLiteral("Graph"));
    EXPECT_EQ(Graph.size(), QSize(589, 374));
    EXPECT_FALSE(Graph.isModal());
    EXPECT_TRUE(Graph.isWindow());
    EXPECT_EQ(Graph.findChild<QWidget*>(QStringLiteral("pnlBottom"))->maximumHeight(), 40);
    EXPECT_TRUE(Graph.findChild<QCheckBox*>(QStringLiteral("chkShowGrid"))->isChecked());
    EXPECT_TRUE(Graph.findChild<QCheckBox*>(QStringLiteral("chkShowLegend"))->isChecked());
    EXPECT_TRUE(Graph.Chart()->legend()->isVisible());
    EXPECT_EQ(Graph.Chart()->titleBrush().color(), QColor(255, 51, 0));
    EXPECT_EQ(Graph.Chart()->titleFont().pixelSize(), 13);
    // With no series yet, the left axis spans 0 to 0 and CurrentSeries reads -1.
    EXPECT_EQ(LeftRange(), std::make_pair(0.0, 0.0));
    EXPECT_EQ(Graph.CurrentSeries, -1);
    EXPECT_FALSE(Graph.ErrorMode);
}

// The range spans the values together with zero, widened by a tenth of its span at each end. For
// 50 to 70, the span 0 to 70 grows by 7 to give -7 to 77. For -10 to 5, the span of 15 grows by
// 1.5 to give -11.5 to 6.5. Forty alone spans 0 to 40, giving -4 to 44, and all zeros leave 0 to
// 0.
TEST_F(DatalogGraphWindow, TheLeftAxisTakesTenPerCentAroundTheValuesAndZero) {
    const struct {
        const char* name;
        std::vector<double> values;
        std::pair<double, double> range;
    } cases[] = {
        {"50 to 70", {50, 55, 61.5, 70, 66}, {-7, 77}},
        {"zeros", {0, 0, 0}, {0, 0}},
        {"below zero", {-10, 5, 2}, {-11.5, 6.5}},
        {"one value", {40, 40}, {-4, 44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window is made for each case so that no earlier series widens the range.
        TFormDatalogGraph graph(nullptr, Suite.Variables.get());
        graph.AddSeries(QStringLiteral("Power [kW]"));
        for (size_t i = 0; i < c.values.size(); ++i) graph.AddPointToSeries(c.values[i], At(int(i)));
        graph.EndSeries();
        graph.RescaleLeftAxis();
        EXPECT_DOUBLE_EQ(graph.LeftAxis()->min(), c.range.first);
        EXPECT_DOUBLE_EQ(graph.LeftAxis()->max(), c.range.second);
        // The rescale must leave the points themselves untouched.
        EXPECT_EQ(graph.Series().front()->points(), Points(c.values));
    }
}

// Each SetTitle adds one line to the chart title, joined with <br>.
TEST_F(DatalogGraphWindow, CurvesGetTheirPointsInOneGoAndTheTitleALineEach) {
    Curve(QStringLiteral("Supply temperature [°C]"), {61.5, 62, 63.25});
    Graph.SetTitle(QStringLiteral("Supply temperature [°C]"));
    Curve(QStringLiteral("Return temperature [°C]"), {41, 40.5, 40});
    Graph.SetTitle(QStringLiteral("Return temperature [°C]"));
    Graph.RescaleLeftAxis();
    Graph.show();
    const QList<QLineSeries*> series = Graph.Series();
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0]->points(), Points({61.5, 62, 63.25}));
    EXPECT_EQ(series[1]->points(), Points({41, 40.5, 40}));
    for (const auto& counter : Counters) {
        EXPECT_EQ(counter->Replaced, 1);
        EXPECT_EQ(counter->Added, 0);
    }
    EXPECT_EQ(series[0]->name(), QStringLiteral("Supply temperature [°C]"));
    EXPECT_EQ(series[0]->pen().width(), 2);
    EXPECT_NE(series[0]->pen().color(), series[1]->pen().color());
    EXPECT_EQ(Graph.Chart()->title(), QStringLiteral("Supply temperature [°C]<br>Return temperature [°C]"));
    // CurrentSeries is the index of the last series added, and PointCount counts the points of one
    // curve.
    EXPECT_EQ(Graph.CurrentSeries, 1);
    EXPECT_EQ(Graph.PointCount, 3);
    // The values with zero span 0 to 63.25. A tenth of that is 6.325, giving -6.325 to 69.575.
    EXPECT_EQ(LeftRange(), std::make_pair(-6.325, 69.575));
    // The time axis runs exactly from the first point to the last, with no widening.
    EXPECT_EQ(Graph.BottomAxis()->min(), At(0));
    EXPECT_EQ(Graph.BottomAxis()->max(), At(2));

    // Unchecking the grid box hides the grid on both axes, and unchecking the legend box hides the
    // legend.
    Graph.findChild<QCheckBox*>(QStringLiteral("chkShowGrid"))->click();
    EXPECT_FALSE(Graph.LeftAxis()->isGridLineVisible() || Graph.BottomAxis()->isGridLineVisible());
    Graph.findChild<QCheckBox*>(QStringLiteral("chkShowLegend"))->click();
    EXPECT_FALSE(Graph.Chart()->legend()->isVisible());
}

// In error mode each point after the first is preceded by one at its own time with the previous
// level, which draws vertical steps. For {0, 1, 1, 0} that gives 1 + 2 × 3 = 7 points.
TEST_F(DatalogGraphWindow, TheErrorGraphDrawsStairsOnItsBackgroundWithAFixedAxis) {
    Graph.SetErrorGraphMode();
    Curve(QStringLiteral("Inlet temp acquisition"), {0, 1, 1, 0});
    Curve(QStringLiteral("Outlet temp acquisition"), {2, 2, 3, 2});
    Graph.RescaleLeftAxis();
    Graph.show();
    const QList<QLineSeries*> series = Graph.Series();
    ASSERT_EQ(series.size(), 2);
    const auto stairs = [](std::vector<double> levels) {
        QList<QPointF> points;
        for (size_t i = 0; i < levels.size(); ++i) {
            const double x = double(At(int(i)).toMSecsSinceEpoch());
            if (i > 0) points.append(QPointF(x, levels[i - 1]));
            points.append(QPointF(x, levels[i]));
        }
        return points;
    };
    EXPECT_EQ(series[0]->points(), stairs({0, 1, 1, 0}));
    EXPECT_EQ(series[1]->points(), stairs({2, 2, 3, 2}));
    for (const auto& counter : Counters) {
        EXPECT_EQ(counter->Replaced, 1);
        EXPECT_EQ(counter->Added, 0);
    }
    // The range stays -1 to 22 even though the values only span 0 to 3, because the error graph
    // does not derive its axis from the data.
    EXPECT_EQ(LeftRange(), std::make_pair(-1.0, 22.0));
    EXPECT_FALSE(Graph.LeftAxis()->labelsVisible());
    EXPECT_FALSE(Graph.LeftAxis()->isLineVisible());
    EXPECT_FALSE(Graph.Chart()->legend()->isVisible());
    // The legend box is hidden as well, so the legend cannot be switched back on in this mode.
    EXPECT_TRUE(Graph.findChild<QCheckBox*>(QStringLiteral("chkShowLegend"))->isHidden());
    EXPECT_TRUE(Graph.Chart()->isPlotAreaBackgroundVisible());
    EXPECT_FALSE(Graph.Chart()->plotAreaBackgroundBrush().textureImage().isNull());
    // Painted once with the titles written over it.
    EXPECT_FALSE(Graph.grab().isNull());

    // The left margin follows the view's width as a percentage, and a narrower view takes a larger
    // share. The margin in pixels uses integer arithmetic: 1414 × 9 / 100 = 127 and 589 × 24 / 100
    // = 141.
    QWidget* view = Graph.findChild<QWidget*>(QStringLiteral("Graph"));
    const struct {
        int width;
        int percent;
    } widths[] = {{1414, 9}, {589, 24}};
    for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        view->resize(w.width, 300);
        EXPECT_EQ(Graph.LeftMarginPercent, w.percent);
        EXPECT_EQ(Graph.Chart()->margins().left(), w.width * w.percent / 100);
    }
    // A chart of no width yet (hidden, not laid out) keeps its margin.
    TFormDatalogGraph hidden(nullptr, Suite.Variables.get());
    QWidget* unlaid = hidden.findChild<QWidget*>(QStringLiteral("Graph"));
    unlaid->setFixedSize(0, 300);
    const QMargins margins = hidden.Chart()->margins();
    hidden.SetErrorGraphMode();
    EXPECT_EQ(unlaid->width(), 0);
    EXPECT_EQ(hidden.LeftMarginPercent, 0);
    EXPECT_EQ(hidden.Chart()->margins(), margins);
}

// A week of quarter hours at the window's own size: every date label under
// the curves stands whole, beside the error graph's titles too.
TEST_F(DatalogGraphWindow, TheDateLabelsStandWholeAtTheDefaultSize) {
    // The line graph gets one curve and the error graph eleven. Each curve holds 672 quarter
    // hours, which is seven days, at level 2 × curve, raised by one on every seventh point.
    for (const bool errors : {false, true}) {
        SCOPED_TRACE(errors ? "error graph" : "line graph");
        TFormDatalogGraph graph(nullptr, Suite.Variables.get());
        if (errors) graph.SetErrorGraphMode();
        for (int curve = 0; curve < (errors ? 11 : 1); ++curve) {
            graph.AddSeries(QStringLiteral("Outlet temp acquisition"));
            for (int i = 0; i < 672; ++i) graph.AddPointToSeries(2 * curve + (i % 7 == 0 ? 1 : 0), At(i));
        }
        graph.RescaleLeftAxis();
        graph.show();
        // Processing events lays the window out, so the scene holds its final label items before
        // they are measured.
        QApplication::processEvents();
        ASSERT_EQ(graph.size(), QSize(589, 374));

        // Text items at or below the bottom edge of the plot area in scene coordinates are taken
        // as the time axis labels.
        const qreal below = graph.Chart()->mapToScene(graph.Chart()->plotArea().bottomLeft()).y();
        QStringList labels;
        for (QGraphicsItem* item : graph.Chart()->scene()->items()) {
            const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (text != nullptr && text->isVisible() && text->scenePos().y() >= below)
                labels.append(text->toPlainText());
        }
        // Requiring at least two labels keeps the pattern check below from passing on an empty
        // list.
        ASSERT_GE(labels.size(), 2);
        // A label is whole only if it is a full date and time with nothing cut short.
        static const QRegularExpression whole(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\s\\d\\d:\\d\\d$"));
        for (const QString& label : labels) EXPECT_TRUE(whole.match(label).hasMatch()) << label.toStdString();
    }
}

TEST_F(DatalogGraphWindow, PrintsTheChartOnOnePage) {
    Curve(QStringLiteral("Power [kW]"), {50, 60, 70});
    Graph.SetTitle(QStringLiteral("Power [kW]"));
    Graph.RescaleLeftAxis();
    Graph.show();
    // Laid out, as a window is by the time the user prints it.
    QApplication::processEvents();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("graph.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    Graph.PrintTo(printer);
    QProcess info;
    // pdfinfo and pdftotext come from the Poppler utilities. Each run gets 30 seconds.
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Power [kW]"))) << printed.toStdString();
    // 77 is the top of the left axis for the values 50 to 70 (0 to 70 widened by 7), so it appears
    // among the axis labels.
    EXPECT_TRUE(printed.contains(QStringLiteral("77"))) << printed.toStdString();
    // The start date kStart must appear in the printed time labels.
    EXPECT_TRUE(printed.contains(QStringLiteral("12/12/26"))) << printed.toStdString();
}

}  // namespace
