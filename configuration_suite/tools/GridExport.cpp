/*
 * Builds a plain table from what a QTableView shows and writes it out as CSV, HTML or an XLSX
 * workbook. TableFromView walks the visible columns and every row, with each header as an extra
 * row or column indexed -1. It fills each cell from the model's display, colour, decoration and
 * alignment roles, and an optional callback can rewrite each text. CsvBytes and HtmlBytes
 * serialize only the texts. SaveTableAsXlsx writes texts that read as numbers as real numbers
 * through libxlsxwriter into a temporary folder, then hands the finished bytes to SaveBytesToFile;
 * failures come out as EFCreateError.
 */
#include "configuration_suite/tools/GridExport.h"

#include <xlsxwriter.h>

#include <QBrush>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <map>
#include <optional>

#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/FormatSettings.h"

namespace {

// Only icon, pixmap and image values give a picture. An icon is rendered at the requested size,
// while a pixmap or image keeps its own size; any other type gives a null image, which the
// printout skips.
QImage ImageOf(const QVariant& value, const QSize& iconSize) {
    switch (value.typeId()) {
    case QMetaType::QIcon: return value.value<QIcon>().pixmap(iconSize).toImage();
    case QMetaType::QPixmap: return value.value<QPixmap>().toImage();
    case QMetaType::QImage: return value.value<QImage>();
    default: return {};
    }
}

// A missing alignment role keeps the fallback the caller passes in; a set one is read as its
// integer flags.
Qt::Alignment AlignmentOf(const QVariant& value, Qt::Alignment fallback) {
    return value.isValid() ? Qt::Alignment(value.toInt()) : fallback;
}

// A header's size as the table view lays it out.
int HeaderHeight(const QHeaderView& header) {
    // Clamps the size hint into the header's minimum and maximum, as the layout does: minimum 30,
    // hint 25, maximum 100 gives 30.
    return std::min(std::max(header.minimumHeight(), header.sizeHint().height()), header.maximumHeight());
}
int HeaderWidth(const QHeaderView& header) {
    return std::min(std::max(header.minimumWidth(), header.sizeHint().width()), header.maximumWidth());
}

// A double holds 15 significant digits exactly.
constexpr int kMostNumberDigits = 15;

// A parsed cell number plus the count of decimals it was shown with, so the workbook can show it
// the same way.
struct TShownNumber {
    double Value = 0;
    int Decimals = 0;
};

// The number a cell text shows: an optional minus, the integer digits and the
// decimals after the suite's separator. Leading zeros ("00012", counters), a
// minus zero and more digits than a double holds are no such number.
std::optional<TShownNumber> ShownNumber(const QString& text) {
    // The separator is regex-escaped because it may be '.', which would otherwise match any
    // character.
    const QString separator = QRegularExpression::escape(QString(QLatin1Char(DecimalSeparator())));
    // Anchored to the whole text: group 1 holds the integer digits and group 2 the decimals. With
    // ',' as separator, "-12,50" gives "12" and "50".
    const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(?:") + separator + QStringLiteral("([0-9]+))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const qsizetype decimals = match.capturedLength(2);
    // Digits on both sides count together: 12 integer digits and 4 decimals make 16, so the cell
    // stays text.
    if (match.capturedLength(1) + decimals > kMostNumberDigits) return std::nullopt;
    QString plain = match.captured(1);
    if (decimals > 0) plain += QLatin1Char('.') + match.captured(2);
    const double value = plain.toDouble();
    // A minus zero such as "-0,00" is refused, so the cell keeps the text it shows.
    if (value == 0 && text.startsWith(QLatin1Char('-'))) return std::nullopt;
    // The sign is taken from the text because plain holds only the digits.
    return TShownNumber{text.startsWith(QLatin1Char('-')) ? -value : value, static_cast<int>(decimals)};
}

bool NeedsQuotes(const QString& text) {
    for (const QChar c : text)
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n') return true;
    return false;
}

// Escaped, its line breaks kept.
QString HtmlText(const QString& text) {
    // Escaping runs first so the inserted <br> tags stay markup. CR LF is replaced before a lone
    // CR or LF, so it becomes one break, not two.
    return text.toHtmlEscaped()
        .replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
        .replace(u'\n', QStringLiteral("<br>"))
        .replace(u'\r', QStringLiteral("<br>"));
}

}  // namespace

// A brush with no style gives an invalid colour, the same as a missing role, so nothing is painted
// behind the cell.
QColor ColorOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QColor) return value.value<QColor>();
    if (value.typeId() == QMetaType::QBrush) {
        const QBrush brush = value.value<QBrush>();
        if (brush.style() != Qt::NoBrush) return brush.color();
    }
    return {};
}

// Collects rows and columns as lists of model indexes, with -1 for a header, so widths, heights
// and cells line up position by position. A view without a model gives an empty table.
TExportTable TableFromView(const QTableView& view, const TExportText& text) {
    TExportTable table;
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) return table;
    const QHeaderView& top = *view.horizontalHeader();
    const QHeaderView& left = *view.verticalHeader();
    // When the horizontal header is hidden, row 0 of the table is the first model row, and the
    // HTML writer and the printout still treat row 0 as the header.
    const bool headerRow = !top.isHidden();
    const bool headerColumn = !left.isHidden();
    table.Font = view.font();
    table.HeaderFont = top.font();

    QList<int> columns;
    if (headerColumn) {
        columns.append(-1);
        table.ColumnWidths.append(HeaderWidth(left));
    }
    // Hidden columns are left out together with their widths; rows are all taken, since the row
    // loop checks no hidden state.
    for (int column = 0; column < model->columnCount(); ++column)
        if (!view.isColumnHidden(column)) {
            columns.append(column);
            table.ColumnWidths.append(view.columnWidth(column));
        }
    QList<int> rows;
    if (headerRow) {
        rows.append(-1);
        table.RowHeights.append(HeaderHeight(top));
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        rows.append(row);
        table.RowHeights.append(view.rowHeight(row));
    }

    // Icons at the size the view draws them.
    const int iconSide = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    // The view's icon size is used when it is set, otherwise the style's small icon size.
    const QSize iconSize = view.iconSize().isValid() ? view.iconSize() : QSize(iconSide, iconSide);
    // Maps a row and column, where -1 means a header, to a role value. The corner where both
    // headers meet has none, so its text is empty before the callback runs.
    auto role = [&](int row, int column, int which) -> QVariant {
        if (row < 0 && column < 0) return {};
        if (row < 0) return model->headerData(column, Qt::Horizontal, which);
        if (column < 0) return model->headerData(row, Qt::Vertical, which);
        return model->index(row, column).data(which);
    };
    for (const int row : rows) {
        QList<TExportCell> cells;
        for (const int column : columns) {
            TExportCell cell;
            cell.Text = role(row, column, Qt::DisplayRole).toString();
            // The callback sees model indexes (or -1), not table positions, so hidden columns do
            // not shift what it receives.
            if (text) cell.Text = text(row, column, cell.Text);
            cell.Background = ColorOf(role(row, column, Qt::BackgroundRole));
            cell.Foreground = ColorOf(role(row, column, Qt::ForegroundRole));
            cell.Image = ImageOf(role(row, column, Qt::DecorationRole), iconSize);
            // Fallback alignment: each header's default for header cells, and left, vertically
            // centred for body cells.
            const Qt::Alignment shown = row < 0      ? top.defaultAlignment()
                                        : column < 0 ? left.defaultAlignment()
                                                     : Qt::AlignLeft | Qt::AlignVCenter;
            cell.Alignment = AlignmentOf(role(row, column, Qt::TextAlignmentRole), shown);
            cells.append(cell);
        }
        table.Rows.append(cells);
    }
    return table;
}

// Every row ends with CR LF, the last one included. A quoted cell doubles its quotes, so a"b
// becomes "a""b".
QByteArray CsvBytes(const TExportTable& table) {
    QString csv;
    for (const QList<TExportCell>& row : table.Rows) {
        for (int column = 0; column < row.size(); ++column) {
            if (column > 0) csv += u';';
            const QString& text = row.at(column).Text;
            if (NeedsQuotes(text))
                csv += u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                csv += text;
        }
        csv += QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8();
}

// Row 0 is taken as the header whatever it holds; a table with no rows gives an empty table
// element.
QByteArray HtmlBytes(const TExportTable& table) {
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<table border=\"1\">\n");
    for (int row = 0; row < table.RowCount(); ++row) {
        const QString tag = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
        html += QStringLiteral("<tr>");
        for (const TExportCell& cell : table.Rows.at(row))
            html += u'<' + tag + u'>' + HtmlText(cell.Text) + QStringLiteral("</") + tag + u'>';
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

void SaveTableAsCsv(const TExportTable& table, const QString& filePath) {
    SaveBytesToFile(filePath, CsvBytes(table));
}

void SaveTableAsHtml(const TExportTable& table, const QString& filePath) {
    SaveBytesToFile(filePath, HtmlBytes(table));
}

void SaveTableAsXlsx(const TExportTable& table, const QString& filePath) {
    // The workbook is made in a private folder, then written whole over the target.
    const QTemporaryDir folder;
    // Without the folder no workbook can be made; the folder's error text is passed up.
    if (!folder.isValid()) throw EFCreateError(folder.errorString().toStdString());
    // encodeName gives the path in the file system's 8-bit encoding, which the C library's path
    // argument needs.
    const QByteArray workbookPath = QFile::encodeName(folder.filePath(QStringLiteral("grid.xlsx")));
    lxw_workbook* workbook = workbook_new(workbookPath.constData());
    if (workbook == nullptr) throw EFCreateError("workbook_new() error");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // error keeps the first failure. Every later write is skipped once it is set, but the workbook
    // is still closed below.
    lxw_error error = sheet == nullptr ? LXW_ERROR_MEMORY_MALLOC_FAILED : LXW_NO_ERROR;
    // The number format of each count of decimals: "0", "0.0", "0.00" ...
    std::map<int, lxw_format*> formats;
    const auto formatOf = [&](int decimals) {
        // The map entry starts as null on first use, so each count of decimals gets one format
        // shared by all its cells: 2 gives "0.00".
        lxw_format*& format = formats[decimals];
        if (format == nullptr) {
            format = workbook_add_format(workbook);
            const QByteArray code = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(format, code.constData());
        }
        return format;
    };
    for (int row = 0; row < table.RowCount() && error == LXW_NO_ERROR; ++row)
        for (int column = 0; column < table.ColumnCount() && error == LXW_NO_ERROR; ++column) {
            const QString& text = table.Text(row, column);
            const auto r = static_cast<lxw_row_t>(row);
            const auto c = static_cast<lxw_col_t>(column);
            // An empty text writes nothing, so the cell stays blank rather than holding an empty
            // string.
            if (const std::optional<TShownNumber> number = ShownNumber(text))
                error = worksheet_write_number(sheet, r, c, number->Value, formatOf(number->Decimals));
            else if (!text.isEmpty())
                error = worksheet_write_string(sheet, r, c, text.toUtf8().constData(), nullptr);
        }
    const lxw_error closed = workbook_close(workbook);  // frees the workbook in any case
    // Closing writes the file, but its error is kept only when no write failed first, so the first
    // error is the one reported.
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR) throw EFCreateError(lxw_strerror(error));
    // Read back only after a successful close, then sent to the target in one call. QTemporaryDir
    // removes the folder and file when it leaves scope.
    QFile written(folder.filePath(QStringLiteral("grid.xlsx")));
    if (!written.open(QIODevice::ReadOnly)) throw EFCreateError(written.errorString().toStdString());
    SaveBytesToFile(filePath, written.readAll());
}
