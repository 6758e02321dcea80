#pragma once
// The data-log records grid: turns the downloaded records the control holds
// into the grid's model (time stamps, values as text, error flags) and keeps,
// per value column, what the graphs draw.
//
// What the graphs may rely on after ShowRecords: value column k (1 .. n) has
// its title in the model's horizontal header, its unit code at
// ColumnUnitCodes[k - 1] and its points at ColumnSeries[k - 1], one per
// record in row order; RecordErrorWords holds one error word per record;
// RowTime(r) is the time stamp of record r (model row r, oldest first); the
// errors column is ErrorsColumn() = n + 1. Columns whose text is no number
// (the peak date-times) have all point values 0.
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "activex/OleTypes.h"
#include "configuration_suite/datalog/DatalogRecordsModel.h"
#include "configuration_suite/datalog/DatalogSelection.h"
#include "configuration_suite/shell/OrvexCalls.h"

class QStandardItem;
class TApplicationVariables;

// A value of a column, for its curve: the cell's number, 0 when the cell's
// text is no number. A counter's value is its exact decimal number.
struct DatalogPoint {
    double Value = 0;
};

// A counter column and its scale, 10 to the power -Decimals.
struct TScaledColumn {
    int Column = 0;  // 0: the variable has no column
    int Decimals = 0;
};

class TDatalogRecordsGrid {
public:
    // Fills a model of its own, the parent's child.
    TDatalogRecordsGrid(TApplicationVariables* variables, QObject* parent);

    TDatalogRecordsModel* Model() const { return Model_; }

    // Fills the model from the control's downloaded records: DownloadCount
    // records of the selection mask; record r is stamped reference -
    // (DownloadCount - 1 - r) periods.
    void ShowRecords(int64_t selectionMask, int downloadCount, const QDateTime& reference, int periodMinutes);
    // The titles of the header row; sets the column fields and lists.
    QStringList GridHeaderLine(int64_t selectionMask);
    // The cell text of a value of the column.
    QString VariantToText(const VARIANT& value, int column);

    // Unit suffixes of the counter columns; each stores the column's scale.
    QString EnergyUnitText(int column);
    QString VolumeUnitText(int column);
    QString WM1VolumeUnitText(int column);
    QString WM2VolumeUnitText(int column);
    QString WaterMeterVolumeUnitText(const QString& variableName, int column);
    void ClearColumnVectors();

    // The number of value columns (n) of the records shown.
    int ValueColumns() const { return static_cast<int>(ColumnUnitCodes.size()); }
    int ErrorsColumn() const { return ValueColumns() + 1; }
    QDateTime RowTime(int record) const;

    // Grid columns of power and flow (3 decimals); 0 = none.
    int PowerColumn = 0;
    int FlowColumn = 0;
    // Heating, cooling energy, volume, WM1 and WM2 volume, energy and volume
    // over threshold 1, energy and volume over threshold 2.
    std::array<TScaledColumn, 9> ScaledColumns{};
    std::vector<TDatalogUnit> ColumnUnitCodes;
    std::vector<bool> ColumnNormaliseFlags;
    std::vector<std::vector<DatalogPoint>> ColumnSeries;
    std::vector<int32_t> RecordErrorWords;

private:
    // The errors image and the error text of a record, appended to its row.
    void GridErrorsInCell(int column, int row, int errorWord, QList<QStandardItem*>& cells);
    // The scale of the entry of a counter column built at `column`.
    void SetScale(int column, int decimals);

    const TOrvexCalls Calls;
    TDatalogRecordsModel* const Model_;
    const QIcon NoErrorImage;
    const QIcon ErrorImage;
};
