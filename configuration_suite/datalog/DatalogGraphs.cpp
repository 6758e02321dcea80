/*
 * Draws graph windows from a filled records grid. Draw first takes the row time stamps. Each
 * column then either opens a new error graph, or adds a curve to this command's window for the
 * column's unit, creating that window when there is none. ColumnSeries, RecordErrorWords and
 * RecordTimes are indexed by the same record, so ShowRecords must have run on the grid first.
 * LastWindow is a QPointer, so it turns null once that window is deleted, and cascading then
 * starts afresh.
 */
#include "configuration_suite/datalog/DatalogGraphs.h"

#include <QScreen>

#include "configuration_suite/datalog/DatalogErrorFlags.h"
#include "configuration_suite/datalog/DatalogRecordsGrid.h"
#include "configuration_suite/datalog/FormDatalogGraph.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/StringTable.h"

namespace {

constexpr int kSpecificErrors = 15300;
// The error graph's title of bit 10, shorter than the grid's fault name.
constexpr int kFlowPulsesShort = 15902;
// How far a new window is set off from the last one, right and down: its
// title bar stays visible.
constexpr int kCascadeStep = 32;

void Trace(const QString& line) { Log(AdvLog, LogCategory::Functions, line.toStdString()); }

}  // namespace

TDatalogGraphs::TDatalogGraphs(QWidget* owner, TApplicationVariables* variables, const TDatalogRecordsGrid& grid)
    : Owner(owner), Variables(variables), Grid(grid) {}

void TDatalogGraphs::Draw(const std::vector<int>& columns) {
    // Only the lists are cleared: earlier windows stay open, but FindGraph no longer finds them.
    GraphWindows.clear();
    GraphUnitCodes.clear();
    RecordTimes.clear();
    for (int record = 0; record < Grid.Model()->rowCount(); ++record)
        RecordTimes.append(Grid.RowTime(record).toUTC());
    for (int column : columns) DrawGraph(column);
}

void TDatalogGraphs::DrawGraph(int column) {
    Trace(QStringLiteral("TFormDatalogDownload::DrawGraph ColumnIndex=%1").arg(column));
    // Tested before GetUnit because ColumnUnitCodes has n entries, so the errors column n + 1 has
    // none and at() would throw.
    if (column == Grid.ErrorsColumn()) {
        DrawErrorGraph();
        return;
    }
    const TDatalogUnit unit = GetUnit(column);
    TFormDatalogGraph* graph = FindGraph(unit);
    if (graph == nullptr) {
        Log(AdvLog, LogCategory::Processing, "Creating new graph");
        graph = NewWindow();
        GraphWindows.append(graph);
        GraphUnitCodes.push_back(unit);
    }
    const QString title = Grid.Model()->headerData(column, Qt::Horizontal).toString();
    graph->AddSeries(title);
    // Column 0 is the time, so value column k uses entry k - 1, and point i takes record i's time.
    const std::vector<DatalogPoint>& points = Grid.ColumnSeries.at(static_cast<size_t>(column - 1));
    for (size_t i = 0; i < points.size(); ++i)
        graph->AddPointToSeries(points[i].Value, RecordTimes.at(static_cast<qsizetype>(i)));
    graph->EndSeries();
    graph->SetTitle(title);
    // Done after all points are added, so the axis fits the whole curve.
    graph->RescaleLeftAxis();
    graph->show();
}

void TDatalogGraphs::DrawErrorGraph() {
    Trace(QStringLiteral("TFormDatalogDownload::DrawErrorGraph()"));
    TFormDatalogGraph* graph = NewWindow();
    // Stairs from the first curve on.
    graph->SetErrorGraphMode();
    // Each bit gets its own band: level 2·bit when clear and 2·bit + 1 when set. Bit 3 steps
    // between 6 and 7, and the 11 curves stack from 0 to 21 without overlapping.
    for (int bit = 0; bit < DatalogErrorBits; ++bit) {
        const QString title = LoadStr(bit == DatalogErrorBits - 1 ? kFlowPulsesShort : DatalogFaultNameString + bit);
        DrawErrorCurveOnGraph(graph, title, 1 << bit, 2 * bit);
    }
    graph->SetTitle(LoadStr(kSpecificErrors));
    graph->show();
}

void TDatalogGraphs::DrawErrorCurveOnGraph(TFormDatalogGraph* graph, const QString& title, int bitValue,
                                           int baseLevel) {
    Trace(QStringLiteral("TFormDatalogDownload::DrawErrorCurveOnGraph()"));
    graph->AddSeries(title);
    for (size_t i = 0; i < Grid.RecordErrorWords.size(); ++i)
        graph->AddPointToSeries((Grid.RecordErrorWords[i] & bitValue) != 0 ? baseLevel + 1 : baseLevel,
                                RecordTimes.at(static_cast<qsizetype>(i)));
    graph->EndSeries();
}

TFormDatalogGraph* TDatalogGraphs::NewWindow() {
    auto* graph = new TFormDatalogGraph(Owner, Variables);
    // Example: a last window at (100, 100) gives (132, 132). When the last window's frame size,
    // placed at that point, leaves the available area, the new window goes to its top left
    // instead. Without a visible last window the new one keeps its default position.
    if (LastWindow && LastWindow->isVisible()) {
        QPoint at = LastWindow->pos() + QPoint(kCascadeStep, kCascadeStep);
        // Back to the screen's top left once the window would leave the screen.
        if (const QScreen* screen = LastWindow->screen()) {
            const QRect free = screen->availableGeometry();
            if (!free.contains(QRect(at, LastWindow->frameGeometry().size()))) at = free.topLeft();
        }
        graph->move(at);
    }
    LastWindow = graph;
    return graph;
}

TFormDatalogGraph* TDatalogGraphs::FindGraph(TDatalogUnit unit) {
    Trace(QStringLiteral("TFormDatalogDownload::FindGraph, VariableUnit=") + UnitName(unit));
    // GraphWindows and GraphUnitCodes are appended together, so index k pairs a window with its
    // unit.
    for (size_t k = 0; k < GraphUnitCodes.size(); ++k)
        if (GraphUnitCodes[k] == unit) {
            Log(AdvLog, LogCategory::Processing, "TFormDatalogDownload::FindGraph returns a pointer to a graph");
            return GraphWindows.at(static_cast<qsizetype>(k));
        }
    Log(AdvLog, LogCategory::Processing, "TFormDatalogDownload::FindGraph returns NULL");
    return nullptr;
}

TDatalogUnit TDatalogGraphs::GetUnit(int column) {
    Trace(QStringLiteral("TFormDatalogDownload::GetUnit, ColumnIndex=%1").arg(column));
    const TDatalogUnit unit = Grid.ColumnUnitCodes.at(static_cast<size_t>(column - 1));
    Trace(QStringLiteral("TFormDatalogDownload::GetUnit returns ") + UnitName(unit));
    return unit;
}

QString TDatalogGraphs::UnitName(int unit) {
    switch (unit) {
        case DATALOG_UNIT_KW: return QStringLiteral("kW");
        case DATALOG_UNIT_M3H: return QStringLiteral("m3/h");
        case DATALOG_UNIT_CELSIUS: return QStringLiteral("°C");
        case DATALOG_UNIT_HOUR: return QStringLiteral("hour");
        case DATALOG_UNIT_ENERGY: return QStringLiteral("MWh_GJ");
        case DATALOG_UNIT_VOLUME: return QStringLiteral("L");
        case DATALOG_UNIT_DATETIME: return QStringLiteral("DateTime");
        default: return QStringLiteral("unknown");
    }
}
