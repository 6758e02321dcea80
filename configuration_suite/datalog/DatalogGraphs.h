#pragma once
// The graphs of the data-log download window: each selected value column a
// curve over the record time stamps, the columns of one unit in one window,
// and the errors column as the error graph. The windows belong to the
// download window; each command opens a set of its own and the windows of
// earlier commands get no more curves. Each new window opens down and right
// of the last one opened while that one is still open.
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <vector>

#include "configuration_suite/datalog/DatalogSelection.h"

class QWidget;
class TApplicationVariables;
class TDatalogRecordsGrid;
class TFormDatalogGraph;

class TDatalogGraphs {
public:
    TDatalogGraphs(QWidget* owner, TApplicationVariables* variables, const TDatalogRecordsGrid& grid);

    // Draws the grid's columns 1 .. errors column, in order.
    void Draw(const std::vector<int>& columns);
    // The window of this command that shows the unit; null when none.
    TFormDatalogGraph* FindGraph(TDatalogUnit unit);
    TDatalogUnit GetUnit(int column);
    // The unit's name in the trace lines.
    static QString UnitName(int unit);

    // The line-graph windows of the last command and their units, at the same positions.
    QList<TFormDatalogGraph*> GraphWindows;
    std::vector<TDatalogUnit> GraphUnitCodes;

private:
    void DrawGraph(int column);
    void DrawErrorGraph();
    void DrawErrorCurveOnGraph(TFormDatalogGraph* graph, const QString& title, int bitValue, int baseLevel);
    // A new window, placed from the last one.
    TFormDatalogGraph* NewWindow();

    QWidget* const Owner;
    TApplicationVariables* const Variables;
    const TDatalogRecordsGrid& Grid;
    QPointer<TFormDatalogGraph> LastWindow;
    // The records' time stamps of the command, in UTC: the same instants,
    // read as x values without a local-time conversion per point.
    QList<QDateTime> RecordTimes;
};
