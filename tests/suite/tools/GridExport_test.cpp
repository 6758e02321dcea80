// The grids' save and print layer over one small grid: the header row, the
// first column, a ";" cell, a quote cell, "°C", "Zoë", line breaks, an empty
// cell and a hidden column; the three writers read back, failed writes, the
// save dialog and the printout.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <map>

#include "configuration_suite/tools/GridExport.h"
#include "configuration_suite/tools/GridPrint.h"
#include "configuration_suite/tools/GridSaveCommands.h"
#include "mbus/FormatSettings.h"
#include "tests/suite/common/GridDialogDriver.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/SuiteRig.h"
#include "tests/suite/common/XlsxSheet.h"

namespace {

using TTexts = QList<QStringList>;

// What the fixture's grid exports: the hidden column "Secret" left out.
const TTexts kExpected = {
    {"", "Name", "Unit", "Note"},
    {"Row A", "a;b", "°C", ""},
    {"Row B", "say \"hi\"", "Zoë", "plain"},
    {"Row C", "line1\nline2", "", "x"},
};

// Builds an export cell with only its text set; every other field of TExportCell keeps its
// default.
TExportCell Cell(const QString& text) {
    TExportCell cell;
    cell.Text = text;
    return cell;
}

// Each test gets a fresh temporary folder and a 3-row, 4-column model shown through a QTableView
// that is never put on screen. The view, not the model, decides what is exported: the hidden
// column, the column widths and the header visibility.
class GridExport : public testing::Test {
protected:
    void SetUp() override {
        // The folder must exist before any test writes into it; a failed ASSERT in SetUp stops the
        // test.
        ASSERT_TRUE(Folder.isValid());
        Model.setHorizontalHeaderLabels({"Name", "Unit", "Secret", "Note"});
        Model.setVerticalHeaderLabels({"Row A", "Row B", "Row C"});
        // Column 2 holds "gone" in every row, so any leak of the hidden column shows up as that
        // word, as the print test checks.
        const TTexts cells = {{"a;b", "°C", "gone", ""}, {"say \"hi\"", "Zoë", "gone", "plain"},
                              {"line1\nline2", "", "gone", "x"}};
        // The model takes ownership of each item passed to setItem, so the raw new needs no
        // delete.
        for (int row = 0; row < cells.size(); ++row)
            for (int column = 0; column < cells.at(row).size(); ++column)
                Model.setItem(row, column, new QStandardItem(cells.at(row).at(column)));
        // The icon goes on model cell (1, 1), "Zoë", and the red background on model cell (2, 3),
        // "x". In the exported table both move one down and one right because the header row and
        // header column come first, giving (2, 2) and (3, 3).
        QPixmap image(12, 12);
        image.fill(Qt::blue);
        Model.item(1, 1)->setIcon(QIcon(image));
        Model.item(2, 3)->setBackground(Qt::red);
        View.setModel(&Model);
        // Hiding the "Secret" column leaves three data columns; with the row-header column in
        // front, the export is 4 columns wide.
        View.setColumnHidden(2, true);
        // View column 0 becomes export column 1, after the header column, so the width of 90 is
        // checked at ColumnWidths.at(1).
        View.setColumnWidth(0, 90);
    }

    QString Path(const QString& name) const { return QDir(Folder.path()).filePath(name); }

    // Flattens a table into rows of strings through RowCount, ColumnCount and Text, so it can be
    // compared whole with kExpected.
    static TTexts Texts(const TExportTable& table) {
        TTexts texts;
        for (int row = 0; row < table.RowCount(); ++row) {
            QStringList line;
            for (int column = 0; column < table.ColumnCount(); ++column) line.append(table.Text(row, column));
            texts.append(line);
        }
        return texts;
    }

    // Runs an external tool that must be on the PATH and returns its standard output. A timeout
    // after 30 s or a non-zero exit fails the test through EXPECT, but the test goes on with
    // whatever output was read.
    static QByteArray Run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
        return process.readAllStandardOutput();
    }

    QTemporaryDir Folder;
    QStandardItemModel Model;
    QTableView View;
};

TEST_F(GridExport, TableHoldsTheShownTextsHeadersIncludedAndHiddenColumnsLeftOut) {
    // Records each (row, column) passed to the substitution callback, to count the calls and see
    // their order.
    QList<QPair<int, int>> asked;
    const TExportTable plain = TableFromView(View);
    EXPECT_EQ(Texts(plain), kExpected);
    // Four widths and four heights: one for the header column or row plus one for each of the
    // three visible columns or rows.
    EXPECT_EQ(plain.ColumnWidths.size(), 4);
    EXPECT_EQ(plain.ColumnWidths.at(1), 90);
    EXPECT_EQ(plain.RowHeights.size(), 4);
    EXPECT_EQ(plain.Rows.at(3).at(3).Background, QColor(Qt::red));
    EXPECT_EQ(plain.Rows.at(2).at(2).Image.pixelColor(0, 0), QColor(Qt::blue));
    // A cell with no background set gives an invalid QColor, not a default colour.
    EXPECT_FALSE(plain.Rows.at(1).at(1).Background.isValid());

    // The export text replaces the shown one, the corner and headers included.
    const TExportTable substituted = TableFromView(View, [&](int row, int column, const QString& shown) {
        asked.append({row, column});
        // The callback gets model coordinates, so model cell (2, 3) is the exported [3][3]. The
        // corner is passed as (-1, -1).
        return row == 2 && column == 3 ? QStringLiteral("X") : shown;
    });
    TTexts expected = kExpected;
    expected[3][3] = "X";
    EXPECT_EQ(Texts(substituted), expected);
    // 16 = 4 × 4: the corner, three column headers, three row headers and nine visible cells. The
    // hidden column is never asked, which the check for (0, 2) confirms.
    EXPECT_EQ(asked.size(), 16);
    EXPECT_EQ(asked.first(), qMakePair(-1, -1));
    EXPECT_FALSE(asked.contains(qMakePair(0, 2)));

    // Hidden headers leave their row and column out.
    View.verticalHeader()->hide();
    View.horizontalHeader()->hide();
    const TExportTable body = TableFromView(View);
    ASSERT_EQ(body.RowCount(), 3);
    EXPECT_EQ(body.Rows.at(0).at(0).Text, QStringLiteral("a;b"));
    EXPECT_EQ(body.ColumnCount(), 3);
}

TEST_F(GridExport, CsvIsQuotedWhereNeededWithBomAndCrLfAfterEveryRow) {
    // Expected bytes: a UTF-8 BOM, ";" between fields and CRLF after every row, the last one
    // included. Fields holding ";", a quote or a line break are quoted, with inner quotes doubled,
    // and the inner "\n" stays bare. The literal is split after \xB0 because otherwise C++ would
    // read the following "C" as part of the hex escape.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                ";Name;Unit;Note\r\n"
                                "Row A;\"a;b\";\xC2\xB0"
                                "C;\r\n"
                                "Row B;\"say \"\"hi\"\"\";Zo\xC3\xAB;plain\r\n"
                                "Row C;\"line1\nline2\";;x\r\n";
    // TScriptedSuite records the UI events, so a successful save is also checked to show no
    // message.
    TScriptedSuite suite;
    ASSERT_TRUE(SaveGridFile(*suite.Variables, TGridFileKind::Csv, TableFromView(View), Path("grid.csv")));
    QFile file(Path("grid.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    EXPECT_TRUE(suite.Ui.Events.isEmpty());
}

TEST_F(GridExport, HtmlReadsBackCellByCell) {
    TScriptedSuite suite;
    ASSERT_TRUE(SaveGridFile(*suite.Variables, TGridFileKind::Html, TableFromView(View), Path("grid.htm")));
    QFile file(Path("grid.htm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file declares UTF-8 itself and escapes the double quotes as entities.
    EXPECT_TRUE(bytes.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(bytes.contains("say &quot;hi&quot;"));

    // Parses the HTML back with Qt's rich text engine and takes the first child frame that is a
    // table.
    QTextDocument document;
    document.setHtml(QString::fromUtf8(bytes));
    QTextTable* table = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)) != nullptr) break;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), kExpected.size());
    ASSERT_EQ(table->columns(), kExpected.first().size());
    for (int row = 0; row < table->rows(); ++row)
        for (int column = 0; column < table->columns(); ++column) {
            // Selects one cell's text from its first to its last position. A line break inside a
            // cell reads back as QChar::LineSeparator, which is turned back into '\n' before
            // comparing.
            QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
            cursor.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
            EXPECT_EQ(cursor.selectedText().replace(QChar::LineSeparator, u'\n'), kExpected.at(row).at(column))
                << row << "," << column;
        }
}

TEST_F(GridExport, XlsxHoldsEveryTextAtItsPlace) {
    TScriptedSuite suite;
    ASSERT_TRUE(SaveGridFile(*suite.Variables, TGridFileKind::Xls, TableFromView(View), Path("grid.xlsx")));
    // Only the workbook is left in the folder.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"grid.xlsx"});

    QDomDocument strings;
    // unzip -p writes the archive member to standard output. The shared string texts are collected
    // in the order of their <si> elements, which is the index that cells refer to.
    ASSERT_TRUE(strings.setContent(Run("unzip", {"-p", Path("grid.xlsx"), "xl/sharedStrings.xml"})));
    QStringList shared;
    const QDomNodeList items = strings.elementsByTagName("si");
    for (int i = 0; i < items.size(); ++i) shared.append(items.at(i).toElement().text());

    QDomDocument sheet;
    ASSERT_TRUE(sheet.setContent(Run("unzip", {"-p", Path("grid.xlsx"), "xl/worksheets/sheet1.xml"})));
    std::map<std::pair<int, int>, QString> found;
    const QDomNodeList cells = sheet.elementsByTagName("c");
    // Only one column letter is accepted, which is enough for the four columns A to D. A wider
    // reference fails the ASSERT.
    const QRegularExpression reference("^([A-Z])([0-9]+)$");
    for (int i = 0; i < cells.size(); ++i) {
        const QDomElement cell = cells.at(i).toElement();
        // Every cell written here must be a shared-string cell (t="s"), because none of these
        // texts is numeric.
        EXPECT_EQ(cell.attribute("t"), QStringLiteral("s"));
        const QRegularExpressionMatch match = reference.match(cell.attribute("r"));
        ASSERT_TRUE(match.hasMatch()) << cell.attribute("r").toStdString();
        const int index = cell.firstChildElement("v").text().toInt();
        // Turns a reference into 0-based coordinates, e.g. "B3" gives row 3 − 1 = 2 and column 'B'
        // − 'A' = 1. The value is the shared string at the index held in <v>.
        found[{match.captured(2).toInt() - 1, match.captured(1).at(0).unicode() - 'A'}] = shared.value(index);
    }
    std::map<std::pair<int, int>, QString> expected;
    for (int row = 0; row < kExpected.size(); ++row)
        for (int column = 0; column < kExpected.at(row).size(); ++column)
            if (!kExpected.at(row).at(column).isEmpty()) expected[{row, column}] = kExpected.at(row).at(column);
    EXPECT_EQ(found, expected);
}

TEST_F(GridExport, XlsxNumbersAreNumbersShowingTheTextOnScreenAndEveryOtherTextStaysText) {
    // The cases use the configured decimal separator, so they read as numbers however the format
    // settings are set.
    const QChar point = QLatin1Char(DecimalSeparator());
    // Text, and whether the sheet holds it as a number.
    const std::vector<std::pair<QString, bool>> cases = {
        {"12345" + QString(point) + "680", true},
        {"-4" + QString(point) + "5", true},
        {"0", true},
        {"0" + QString(point) + "05", true},
        {"123456789012345", true},
        {"00001234", false},
        {"007" + QString(point) + "5", false},
        {"-0" + QString(point) + "0", false},
        {"1234567890123456", false},
        {"1" + QString(point) + "2" + QString(point) + "3", false},
        {"12/03/2026 10:00", false},
        {"1E5", false},
        {" 12", false},
        {"Energy [kWh]", false},
    };
    // A single column, one row per case, no headers. The expected sheet maps (row, 0) to the text
    // and to whether it must be stored as a number.
    TExportTable table;
    TXlsxSheet expected;
    for (const auto& [text, number] : cases) {
        table.Rows.append({Cell(text)});
        expected[{table.RowCount() - 1, 0}] = TXlsxCell{text, number};
    }
    // Calls the XLSX writer directly, without SaveGridFile and the suite's error handling.
    SaveTableAsXlsx(table, Path("numbers.xlsx"));
    EXPECT_EQ(ReadXlsxSheet(Path("numbers.xlsx")), expected);
}

TEST_F(GridExport, AFailedWriteShowsTheErrorBoxAndLeavesNoFile) {
    const struct {
        TGridFileKind Kind;
        const char* Name;
    } cases[] = {{TGridFileKind::Csv, "grid.csv"}, {TGridFileKind::Xls, "grid.xlsx"}, {TGridFileKind::Html, "grid.htm"}};
    // Creating and then removing the folder gives a path that surely does not exist, so no file
    // can be created inside it.
    const QString removed = Path("removed");
    ASSERT_TRUE(QDir().mkdir(removed));
    ASSERT_TRUE(QDir(removed).removeRecursively());
    for (const auto& c : cases) {
        // A fresh suite for each case, so Events holds only that case's message.
        TScriptedSuite suite;
        const QString target = QDir(removed).filePath(c.Name);
        EXPECT_FALSE(SaveGridFile(*suite.Variables, c.Kind, TableFromView(View), target)) << c.Name;
        // Exactly one event: the error box naming the target path, in the same format as the other
        // suite error messages.
        EXPECT_EQ(suite.Ui.Events,
                  QStringList{"Message Error|<FONT color=\"clRed\"><B>The file could not be written :\n" + target +
                              "</B></FONT>"});
        EXPECT_FALSE(QFile::exists(target));
    }
    // The failed writes also did not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(removed));
}

// The save command through its dialog: the kind's filters and suffix, the
// typed name written, a missing folder refused, Cancel writing nothing.
class GridSaveCommand : public GridExport {
protected:
    // Answers the save dialog with the typed name; `refused` gets whether the
    // dialog stayed open (and was then cancelled).
    bool Save(TGridFileKind kind, const QString& typed, QStringList* filters = nullptr, bool* refused = nullptr) {
        // The handler is run with the modal widget that SaveGrid opens. It must be the file dialog
        // named "dlgSave".
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("dlgSave"));
            // The name filters followed by the default suffix, in one list, matching the shape of
            // each case's Filters.
            if (filters != nullptr) *filters = dialog->nameFilters() << dialog->defaultSuffix();
            // An empty typed name stands for Cancel.
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(Folder.path());
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
            // Registered before accept, so the message box raised by the dialog's own check of a
            // missing folder is answered instead of blocking.
            if (refused != nullptr)
                WhenModal([](QWidget* box) {
                    EXPECT_NE(qobject_cast<QMessageBox*>(box), nullptr);
                    qobject_cast<QDialog*>(box)->accept();
                });
            // QFileDialog::accept validates the typed path first. When it refuses, the dialog
            // stays visible rather than closing.
            static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks
            if (refused != nullptr) *refused = dialog->isVisible();
            // Rejects a dialog that refused, so SaveGrid returns instead of waiting.
            if (dialog->isVisible()) dialog->reject();
        });
        // Built counts how often SaveGrid called the builder, so a test can see whether the table
        // was made at all.
        Built = 0;
        return SaveGrid(nullptr, *Suite.Variables, kind, [this] {
            ++Built;
            return TableFromView(View);
        });
    }

    // Shared by every Save call in a test, so Ui.Events gathers the messages of all of them.
    TScriptedSuite Suite;
    int Built = 0;
};

TEST_F(GridSaveCommand, EachKindHasItsFiltersAndDefaultSuffix) {
    const struct {
        TGridFileKind Kind;
        QStringList Filters;
        const char* Written;
    } cases[] = {
        {TGridFileKind::Csv, {"CSV files (*.csv)", "All files (*)", "csv"}, "grid.csv"},
        {TGridFileKind::Xls, {"XLS files (*.xlsx)", "All files (*)", "xlsx"}, "grid.xlsx"},
        {TGridFileKind::Html, {"HTML files (*.html)", "All files (*)", "htm"}, "grid.htm"},
    };
    for (const auto& c : cases) {
        QStringList filters;
        // "grid" is typed without a suffix; the file is written with the kind's default suffix.
        // Html's suffix is "htm" even though its filter shows *.html.
        EXPECT_TRUE(Save(c.Kind, "grid", &filters));
        EXPECT_EQ(filters, c.Filters);
        EXPECT_EQ(Built, 1);
        EXPECT_TRUE(QFileInfo(Path(c.Written)).size() > 0) << c.Written;
    }
    // A name typed with another suffix is kept.
    EXPECT_TRUE(Save(TGridFileKind::Xls, "book.xls"));
    EXPECT_TRUE(QFile::exists(Path("book.xls")));
    EXPECT_TRUE(Suite.Ui.Events.isEmpty());
}

TEST_F(GridSaveCommand, CancelAndAMissingFolderWriteNothing) {
    // Cancel: SaveGrid returns false.
    EXPECT_FALSE(Save(TGridFileKind::Csv, QString()));
    bool refused = false;
    EXPECT_FALSE(Save(TGridFileKind::Csv, Path("missing/grid.csv"), nullptr, &refused));
    EXPECT_TRUE(refused);
    // Built is reset inside each Save, so this checks only the refused save: the table was not
    // built.
    EXPECT_EQ(Built, 0);
    // Neither the cancelled nor the refused save wrote anything into the folder.
    EXPECT_TRUE(QDir(Folder.path()).isEmpty());
    // The refusal's box comes from the dialog itself, not from the suite UI, so no event is
    // recorded.
    EXPECT_TRUE(Suite.Ui.Events.isEmpty());
}

TEST_F(GridExport, PrintHoldsTheTextsDateAndPageNumbers) {
    TExportTable table = TableFromView(View);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("grid.pdf"));
    // A fixed date makes the printed text predictable: 7 March 2026 prints as "07/03/2026", and a
    // single page prints as "1/1".
    ASSERT_TRUE(PrintTable(table, printer, QDate(2026, 3, 7)));
    const QString text = QString::fromUtf8(Run("pdftotext", {Path("grid.pdf"), "-"}));
    for (const char* expected : {"07/03/2026", "1/1", "Name", "Unit", "Note", "Row A", "a;b", "°C",
                                    "say \"hi\"", "Zoë", "plain", "line1", "x"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The hidden column's texts are not printed.
    EXPECT_FALSE(text.contains("gone"));

    // Backgrounds and images are printed.
    QPdfDocument document;
    ASSERT_EQ(document.load(Path("grid.pdf")), QPdfDocument::Error::None);
    // The first page is rendered to pixels. Red must match exactly, while blue is accepted within
    // a range (blue above 200, red and green below 60).
    const QImage page = document.render(0, QSize(850, 1100));
    int red = 0;
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            red += pixel == QColor(Qt::red);
            blue += pixel.blue() > 200 && pixel.red() < 60 && pixel.green() < 60;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);

    // Rows beyond a page go on; every page numbered out of the count.
    for (int row = 0; row < 150; ++row) {
        table.Rows.append(table.Rows.at(1));
        table.Rows.last()[0].Text = QStringLiteral("r%1").arg(row);
        // RowHeights grows with Rows, so every row has its height.
        table.RowHeights.append(30);
    }
    printer.setOutputFileName(Path("long.pdf"));
    ASSERT_TRUE(PrintTable(table, printer, QDate(2026, 3, 7)));
    QPdfDocument longer;
    ASSERT_EQ(longer.load(Path("long.pdf")), QPdfDocument::Error::None);
    const int pages = longer.pageCount();
    ASSERT_GT(pages, 1);
    const QString longText = QString::fromUtf8(Run("pdftotext", {Path("long.pdf"), "-"}));
    for (int number = 1; number <= pages; ++number)
        EXPECT_TRUE(longText.contains(QStringLiteral("%1/%2").arg(number).arg(pages))) << number;
    for (int row = 0; row < 150; ++row)
        EXPECT_TRUE(longText.contains(QRegularExpression(QStringLiteral("\\br%1\\b").arg(row)))) << row;
    // "Note" appears nowhere else in the table, so one occurrence per page means the header row is
    // repeated on every page.
    EXPECT_EQ(longText.count("Note"), pages);
}

TEST_F(GridExport, PrintedTitlesWiderThanTheirColumnsStandWholeAndApart) {
    TExportTable table;
    table.Rows = {{Cell("Energy [kWh]"), Cell("Volume [l]"), Cell("Flow [l/h]")}, {Cell("12"), Cell("3"), Cell("4")}};
    table.ColumnWidths = {30, 30, 30};
    table.RowHeights = {21, 21};
    table.HeaderFont.setBold(true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("titles.pdf"));
    ASSERT_TRUE(PrintTable(table, printer, QDate(2026, 3, 7)));
    // -layout keeps the horizontal placement. The pattern needs the three 30-wide titles whole, in
    // order on one line, with at least one space between them.
    const QString text = QString::fromUtf8(Run("pdftotext", {"-layout", Path("titles.pdf"), "-"}));
    EXPECT_TRUE(text.contains(QRegularExpression(R"(Energy \[kWh\] +Volume \[l\] +Flow \[l/h\])"))) << text.toStdString();
}

// The print command through its dialog, printing to a PDF file as a test
// chooses it; Cancel builds nothing.
TEST_F(GridSaveCommand, PrintGoesThroughThePrintDialog) {
    for (const bool accepted : {false, true}) {
        // An empty path makes the print dialog cancel; the loop runs the cancelled case first.
        WhenPrintDialog(accepted ? Path("print.pdf") : QString());
        Built = 0;
        EXPECT_EQ(PrintGrid(nullptr, *Suite.Variables, [this] {
                      ++Built;
                      return TableFromView(View);
                  }),
                  accepted);
        // The builder runs only once the dialog is accepted.
        EXPECT_EQ(Built, accepted ? 1 : 0);
    }
    const QString text = QString::fromUtf8(Run("pdftotext", {Path("print.pdf"), "-"}));
    EXPECT_TRUE(text.contains("Zoë"));
    // PrintGrid prints the current date in dd/MM/yyyy form.
    EXPECT_TRUE(text.contains(QDate::currentDate().toString("dd/MM/yyyy")));
    EXPECT_TRUE(Suite.Ui.Events.isEmpty());
}

}  // namespace
