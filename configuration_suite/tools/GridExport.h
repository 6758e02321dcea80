#pragma once
// The grids' save and print output as plain data: a table of export texts,
// row 0 the header row and column 0 the first column, with what a printout
// needs besides the texts. The writers turn a table into a CSV, XLSX or HTML
// file; a failed write raises EFCreateError and leaves the target as it was.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

class QTableView;

struct TExportCell {
    QString Text;
    // Printed behind the cell; invalid: none.
    QColor Background;
    // The printed text's colour; invalid: black.
    QColor Foreground;
    // Printed centred in the cell; null: none.
    QImage Image;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct TExportTable {
    // Every row has the same number of cells.
    QList<QList<TExportCell>> Rows;
    // Print layout in screen pixels, one entry per column and per row.
    QList<int> ColumnWidths;
    QList<int> RowHeights;
    QFont Font;
    QFont HeaderFont;
    // The header row's texts are printed rotated, reading upwards.
    bool HeaderRotated = false;

    int RowCount() const { return static_cast<int>(Rows.size()); }
    int ColumnCount() const { return Rows.isEmpty() ? 0 : static_cast<int>(Rows.first().size()); }
    QString Text(int row, int column) const { return Rows.at(row).at(column).Text; }
};

// The colour of a model's background or foreground role value (a QColor or a
// QBrush); invalid when it holds none.
QColor ColorOf(const QVariant& value);

// The export text of a cell from the text the view shows: row -1 is the
// horizontal header, column -1 the vertical header (model rows and columns).
using TExportText = std::function<QString(int row, int column, const QString& shown)>;

// The table of what the view shows: the horizontal header as row 0 and the
// vertical header as column 0 when they are not hidden, hidden columns left
// out; per cell the background, foreground, decoration and alignment of the
// model's roles, and the view's sizes and fonts. `text` (when set) gives the
// export text of each cell, the empty corner cell included.
TExportTable TableFromView(const QTableView& view, const TExportText& text = {});

// ";" between the cells, CR LF after every row; a cell holding ";", a double
// quote, CR or LF is quoted with its quotes doubled. UTF-8 with a byte-order mark.
QByteArray CsvBytes(const TExportTable& table);
// A UTF-8 page of one table, every text escaped, line breaks as <br>; the
// header row in <th> cells.
QByteArray HtmlBytes(const TExportTable& table);

void SaveTableAsCsv(const TExportTable& table, const QString& filePath);
void SaveTableAsHtml(const TExportTable& table, const QString& filePath);
// An XLSX workbook of one worksheet. A cell whose text is a number as shown
// (digits, the suite's decimal separator and decimals, no leading zero) is
// written as that number with the format that shows its decimals; every
// other cell, a counter's "00012" included, is its text as a string.
void SaveTableAsXlsx(const TExportTable& table, const QString& filePath);
