/*
 * A read-only item model for the records grid, rebuilt as a whole by Replace. It right-aligns
 * cells and centres the errors column. While Exporting, it shows the errors column as the text of
 * the column to its right.
 */
#include "configuration_suite/datalog/DatalogRecordsModel.h"

#include <QSignalBlocker>

TDatalogRecordsModel::TDatalogRecordsModel(QObject* parent) : QStandardItemModel(parent) {}

void TDatalogRecordsModel::Replace(const QStringList& titles, QList<QList<QStandardItem*>> rows) {
    beginResetModel();
    {
        // The reset tells the views everything; the row and column signals
        // of the rebuild would only make them work twice.
        const QSignalBlocker blocker(this);
        // Rows are cleared first, so no old item survives the new column count.
        setRowCount(0);
        setColumnCount(static_cast<int>(titles.size()));
        setHorizontalHeaderLabels(titles);
        setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) setItem(r, c, rows[r][c]);
    }
    endResetModel();
}

QVariant TDatalogRecordsModel::data(const QModelIndex& index, int role) const {
    const bool errors = index.column() == ErrorsColumn();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(errors ? Qt::Alignment(Qt::AlignCenter) : Qt::AlignRight | Qt::AlignVCenter);
    // An export then gets the fault names where the grid shows an icon.
    if (errors && Exporting && role == Qt::DisplayRole)
        return QStandardItemModel::data(index.siblingAtColumn(index.column() + 1), role);
    return QStandardItemModel::data(index, role);
}

Qt::ItemFlags TDatalogRecordsModel::flags(const QModelIndex& index) const {
    return QStandardItemModel::flags(index) & ~Qt::ItemIsEditable;
}
