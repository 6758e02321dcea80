// The data-log graphs, offscreen, real clock: 1008 records of six value
// columns (power, flow, supply and return temperature, heating energy,
// volume) and the errors column, all selected, drawn by the download
// window's graph commands: five line-graph windows and the error graph, each
// window built, shown and first painted with grab(). Against a bare QChart
// per window given the same point lists (the error graph's stairs included)
// by one replace() each and grabbed. The ratio is what the graph windows add
// to the charts' own drawing (their titles, axes, legends, the error graph's
// background); the time that matters to the user is draw_a_graph_ms, the
// whole command. The same bare charts filled point by point with append()
// are printed for reference. Medians of kRepeats runs.
#include <QChart>
#include <QChartView>
#include <QPixmap>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QStandardItem>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/SuiteBench.h"
#include "tests/suite/common/SuiteBenchProcess.h"
#include "configuration_suite/datalog/DatalogGraphs.h"
#include "configuration_suite/datalog/DatalogRecordsGrid.h"
#include "configuration_suite/datalog/FormDatalogGraph.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

constexpr int kRepeats = 5;
constexpr int kRecords = 1008;

template <class F>
double Median(F&& run) {
    return suitebench::Median(kRepeats, run);
}

const TDatalogUnit kUnits[] = {DATALOG_UNIT_KW,      DATALOG_UNIT_M3H,    DATALOG_UNIT_CELSIUS,
                               DATALOG_UNIT_CELSIUS, DATALOG_UNIT_ENERGY, DATALOG_UNIT_VOLUME};
const char* const kTitles[] = {"Power [kW]",       "Flow [m3/h]",          "Supply temperature [°C]",
                               "Return temperature [°C]", "Energy heating [MWh]", "Volume [m3]"};

// The grid as ShowRecords leaves it for 1008 records, one every 10 minutes.
void Fill(TDatalogRecordsGrid& grid) {
    QStringList titles{QString()};
    for (const char* title : kTitles) titles.append(QString::fromUtf8(title));
    titles << QStringLiteral("Errors") << QStringLiteral("Errors");
    grid.ColumnUnitCodes.assign(std::begin(kUnits), std::end(kUnits));
    grid.ColumnSeries.assign(6, {});
    grid.RecordErrorWords.clear();
    const QDateTime start(QDate(2026, 12, 5), QTime(10, 0));
    QList<QList<QStandardItem*>> rows;
    for (int r = 0; r < kRecords; ++r) {
        QList<QStandardItem*> row;
        auto* time = new QStandardItem(start.addSecs(600 * r).toString());
        time->setData(start.addSecs(600 * r), Qt::UserRole);
        row.append(time);
        for (size_t k = 0; k < 6; ++k) {
            const double value = 50 + 20 * std::sin(r / 40.0 + static_cast<double>(k));
            grid.ColumnSeries[k].push_back({value});
            row.append(new QStandardItem(QString::number(value, 'f', 2)));
        }
        grid.RecordErrorWords.push_back((r / 17) & 0x7FF);
        row << new QStandardItem << new QStandardItem;
        rows.append(row);
    }
    grid.Model()->Replace(titles, std::move(rows));
}

// The point lists each window shows: per window its curves.
std::vector<std::vector<QList<QPointF>>> PointLists(const QWidget& owner) {
    std::vector<std::vector<QList<QPointF>>> windows;
    for (const TFormDatalogGraph* graph : owner.findChildren<TFormDatalogGraph*>()) {
        std::vector<QList<QPointF>> curves;
        for (const QLineSeries* series : graph->Series()) curves.push_back(series->points());
        windows.push_back(curves);
    }
    return windows;
}

// Bare charts of the same curves, each set on its chart by replace() or
// point by point, with default axes over the data; shown and grabbed.
void Bare(const std::vector<std::vector<QList<QPointF>>>& windows, bool append) {
    for (const auto& curves : windows) {
        QChartView view;
        view.resize(589, 334);
        auto* chart = new QChart;
        for (const QList<QPointF>& points : curves) {
            auto* series = new QLineSeries;
            chart->addSeries(series);
            if (append)
                for (const QPointF& point : points) series->append(point);
            else
                series->replace(points);
        }
        chart->createDefaultAxes();
        view.setChart(chart);
        view.show();
        view.grab();
    }
}

int Run() {
    TScriptedSuite suite;
    QWidget owner;
    TDatalogRecordsGrid grid(suite.Variables.get(), &owner);
    Fill(grid);
    std::vector<std::vector<QList<QPointF>>> lists;
    const double drawMs = Median([&] {
        TDatalogGraphs graphs(&owner, suite.Variables.get(), grid);
        graphs.Draw({1, 2, 3, 4, 5, 6, 7});
        for (TFormDatalogGraph* graph : owner.findChildren<TFormDatalogGraph*>()) graph->grab();
        lists = PointLists(owner);
        qDeleteAll(owner.findChildren<TFormDatalogGraph*>());
    });
    size_t curves = 0;
    for (const auto& window : lists) curves += window.size();
    Bare(lists, false);
    const double bareMs = Median([&] { Bare(lists, false); });
    const double appendMs = Median([&] { Bare(lists, true); });
    std::printf("%d records, %zu windows, %zu curves, offscreen, median of %d\n", kRecords, lists.size(), curves,
                kRepeats);
    std::printf("draw_a_graph_ms %.1f  bare_replace_ms %.1f  ratio %.3f (the windows' cost over bare charts)\n",
                drawMs, bareMs, drawMs / bareMs);
    std::printf("bare_append_per_point_ms %.1f (reference)\n", appendMs);
    return lists.size() == 6 && curves == 17 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    TSuiteBenchProcess process(argc, argv);
    return process.Ready() ? Run() : 1;
}
