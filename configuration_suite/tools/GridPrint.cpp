/*
 * Paints a TExportTable onto a printer. The table is laid out in 96-dpi screen pixels, scaled to
 * the printer's resolution, shrunk to fit the page width and split into pages of body rows.
 * PrintTable measures the column widths, splits the rows, and for each page paints a band with the
 * date and page number, then the header row and that page's rows through PaintRow and PaintCell.
 * PrintGrid wraps this in the print dialog and shows the error box on failure.
 */
#include "configuration_suite/tools/GridPrint.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <numeric>

#include "configuration_suite/shell/ApplicationMessages.h"
#include "configuration_suite/shell/StringTable.h"

namespace {

// The layout is made in screen pixels, 96 to the inch.
constexpr double kScreenDpi = 96.0;
constexpr int kPadding = 2;

// A point-sized font at its screen size, so that the painter's scale applies to it.
QFont ScreenFont(QFont font) {
    // A font given in points is converted to pixels at 96 dpi, so 9 pt becomes 12 px; a font
    // already sized in pixels is kept as it is.
    if (font.pixelSize() <= 0) font.setPixelSize(std::max(1, qRound(font.pointSizeF() * kScreenDpi / 72.0)));
    return font;
}

// Rows of each page: the header row (row 0) stands on every page and is not listed.
QList<QList<int>> Pages(const TExportTable& table, double bodyHeight) {
    // A page fills until the next row would overflow bodyHeight. With heights 20, 20, 20 and a
    // body of 45, rows 1 and 2 share a page and row 3 starts the next. A row taller than the body
    // still gets a page, because no page is left empty.
    QList<QList<int>> pages;
    QList<int> page;
    double used = 0;
    for (int row = 1; row < table.RowCount(); ++row) {
        const int height = table.RowHeights.value(row);
        if (!page.isEmpty() && used + height > bodyHeight) {
            pages.append(page);
            page.clear();
            used = 0;
        }
        page.append(row);
        used += height;
    }
    // A table with only a header, or no rows at all, still yields one empty page, so the date band
    // and header print once.
    if (!page.isEmpty() || pages.isEmpty()) pages.append(page);
    return pages;
}

void PaintCell(QPainter& painter, const TExportCell& cell, const QRectF& rect, bool rotated) {
    if (cell.Background.isValid()) painter.fillRect(rect, cell.Background);
    if (!cell.Image.isNull()) {
        QSizeF size = cell.Image.size();
        // Images are only shrunk, never enlarged, and keep their aspect ratio: a 32x32 icon in a
        // 20-pixel-high cell prints at 20x20.
        if (size.width() > rect.width() || size.height() > rect.height()) size.scale(rect.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(rect.center());
        painter.drawImage(target, cell.Image);
    }
    if (!cell.Text.isEmpty()) {
        painter.setPen(cell.Foreground.isValid() ? cell.Foreground : QColor(Qt::black));
        if (rotated) {
            // Reads upwards from the bottom of the cell.
            painter.save();
            // After moving to the bottom-left corner and turning -90 degrees, x runs up the cell
            // and y to the right, so the text rectangle swaps width and height.
            painter.translate(rect.bottomLeft());
            painter.rotate(-90);
            painter.drawText(QRectF(0, 0, rect.height(), rect.width()).adjusted(kPadding, 0, -kPadding, 0),
                             Qt::AlignLeft | Qt::AlignVCenter, cell.Text);
            painter.restore();
        } else {
            painter.drawText(rect.adjusted(kPadding, 0, -kPadding, 0), static_cast<int>(cell.Alignment), cell.Text);
        }
    }
    // The border is drawn last so fills and images never cover it.
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(rect);
}

// The columns' printed widths: each at least as wide as its header title,
// unless the titles are printed upwards.
QList<double> PrintedWidths(const TExportTable& table, const QFont& headerFont) {
    const QFontMetricsF metrics(headerFont);
    QList<double> widths;
    for (int column = 0; column < table.ColumnCount(); ++column) {
        double width = table.ColumnWidths.value(column);
        // Header text width plus padding on both sides plus one pixel for the border: a 50-pixel
        // title over a 40-pixel column gives 55.
        if (!table.HeaderRotated) width = std::max(width, metrics.size(0, table.Text(0, column)).width() + 2 * kPadding + 1);
        widths.append(width);
    }
    return widths;
}

void PaintRow(QPainter& painter, const TExportTable& table, const QList<double>& widths, int row, double top) {
    double left = 0;
    // QList::value gives 0 for a missing entry, so a row without a height is painted zero pixels
    // high.
    const double height = table.RowHeights.value(row);
    for (int column = 0; column < table.ColumnCount(); ++column) {
        const double width = widths.at(column);
        PaintCell(painter, table.Rows.at(row).at(column), QRectF(left, top, width, height),
                  row == 0 && table.HeaderRotated);
        left += width;
    }
}

}  // namespace

bool PrintTable(const TExportTable& table, QPrinter& printer, const QDate& date) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Device pixels per layout pixel: a 1200-dpi printer gives 12.5. The page size is then
    // converted back into layout pixels.
    const double toDevice = printer.resolution() / kScreenDpi;
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size() / toDevice;
    const QFont font = ScreenFont(table.Font);
    const QFont headerFont = ScreenFont(table.HeaderFont);
    const QList<double> widths = PrintedWidths(table, headerFont);
    const double tableWidth = std::accumulate(widths.cbegin(), widths.cend(), 0.0);
    // The fit factor only shrinks: a 1500-pixel table on a 750-pixel page gives 0.5, and the page
    // becomes 1500 layout pixels wide with its height doubled too.
    const double fit = tableWidth > page.width() ? page.width() / tableWidth : 1.0;
    painter.scale(toDevice * fit, toDevice * fit);
    const double width = page.width() / fit;
    const double height = page.height() / fit;

    // The band above the table is two lines of the body font high.
    const double band = 2.0 * QFontMetricsF(font).height();
    const double headerHeight = table.RowCount() > 0 ? table.RowHeights.value(0) : 0;
    // Each page's rows share the height left after the band and the repeated header row.
    const QList<QList<int>> pages = Pages(table, height - band - headerHeight);
    const QString dateText = date.toString(QStringLiteral("dd/MM/yyyy"));

    for (int number = 0; number < pages.size(); ++number) {
        // A failed page break ends the printout as failed.
        if (number > 0 && !printer.newPage()) return false;
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRectF top(0, 0, width, band);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, dateText);
        painter.drawText(top, Qt::AlignRight | Qt::AlignTop, QStringLiteral("%1/%2").arg(number + 1).arg(pages.size()));
        if (table.RowCount() == 0) continue;
        painter.setFont(headerFont);
        PaintRow(painter, table, widths, 0, band);
        painter.setFont(font);
        double y = band + headerHeight;
        for (const int row : pages.at(number)) {
            PaintRow(painter, table, widths, row, y);
            y += table.RowHeights.value(row);
        }
    }
    // Ending the painter finishes the job; a printer left in its error state also counts as a
    // failure.
    return painter.end() && printer.printerState() != QPrinter::Error;
}

bool PrintGrid(QWidget* owner, TApplicationMessages& messages, const std::function<TExportTable()>& buildTable) {
    // HighResolution uses the printer's own resolution, so toDevice scales the screen-pixel layout
    // up to it.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // The whole grid is printed: no page range.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The table is built only after OK, and each page carries today's date.
    if (PrintTable(buildTable(), printer, QDate::currentDate())) return true;
    messages.ErrorMessage(LoadStr(15006));
    return false;
}
