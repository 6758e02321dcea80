#pragma once
// The model of the data-log records grid: row r is record r (oldest first),
// the header row is the horizontal header. Column 0 holds the time stamps
// (their QDateTime under Qt::UserRole), columns 1 to n the values, n + 1 the
// error image and n + 2 (hidden by the view) the error text. The errors
// column is centred, every other cell right-aligned. While Exporting is set,
// the errors column gives the error text as its display text.
#include <QList>
#include <QStandardItemModel>
#include <QStringList>

class TDatalogRecordsModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit TDatalogRecordsModel(QObject* parent = nullptr);

    // Replaces header and rows in one model reset: no row signals meanwhile.
    void Replace(const QStringList& titles, QList<QList<QStandardItem*>> rows);

    // The visible errors column (n + 1); the error text is in the next one.
    int ErrorsColumn() const { return columnCount() - 2; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Raised by the window while a save writes the grid.
    bool Exporting = false;
};
