// The error log window end to end: the built control and a simulated KT25 on
// a pseudo-terminal whose error log holds the entries a test gives; the
// window driven by objectName.
#include "configuration_suite/tools/FormErrorLog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "configuration_suite/shell/StringTable.h"
#include "tests/sim/SimErrorLog.h"
#include "tests/suite/common/GridDialogDriver.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// Builds the whole event text the rig records for an error message: the "Message Error|" kind,
// then the string-table text for that number in red bold markup, so tests compare complete events.
QString Error(int number) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + LoadStr(number) + QStringLiteral("</B></FONT>");
}

// Entries as the meter lists them; bit 0 set three entries running, an entry
// of mask 0, the mask 32769, and a sixth entry in the log's second frame.
const std::vector<sim::ErrorLogEntry> kLog = {
    {0x0001, 0x0001, 2025, 6, 15, 14, 30}, {0x0005, 0x0005, 2025, 7, 1, 8, 5},
    {0x0001, 0x0001, 2025, 8, 2, 0, 0},    {0x0000, 0x0000, 2025, 9, 3, 23, 59},
    {0x8001, 0x8001, 2025, 10, 4, 12, 0},  {0x0002, 0x0002, 2026, 1, 31, 6, 7},
};

// Connect must run before Open builds the form, and Open before Colours, CellTexts, Shown, Enabled
// or Click, which all go through Form or Grid.
class ErrorLogWindow : public testing::Test {
protected:
    void Connect() {
        // The connection's own events are cleared so each test's event checks see only what the
        // window raised.
        ASSERT_TRUE(Rig.Variables->OrvexClass->CreateDirectConnection(2400, true));
        Rig.Ui.Events.clear();
    }
    // The meter's log; the window made over it.
    void Open(const std::vector<sim::ErrorLogEntry>& entries) {
        // The telegrams are installed before the form is made because the form reads the log while
        // it is constructed; the first test checks LogRead right after.
        Rig.Meter->setTelegrams(sim::errorLogTelegrams(entries));
        Form = std::make_unique<TFormErrorLog>(nullptr, Rig.Variables.get());
        Grid = Form->findChild<QTableView*>(QStringLiteral("grille"));
        ASSERT_NE(Grid, nullptr);
    }

    // A letter per cell of each row: g light green, b blue, r red.
    QStringList Colours() const {
        QStringList rows;
        const QAbstractItemModel& model = *Grid->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            QString line;
            for (int column = 0; column < model.columnCount(); ++column) {
                const QColor colour = model.index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
                // Any colour other than the three known ones becomes '?', so an unexpected
                // background shows as a visible mismatch in its row instead of passing as green.
                line += colour == QColor(193, 255, 207) ? u'g'
                        : colour == QColor(0, 0, 255)   ? u'b'
                        : colour == QColor(255, 0, 0)   ? u'r'
                                                        : u'?';
            }
            rows.append(line);
        }
        return rows;
    }
    QStringList CellTexts() const {
        QStringList texts;
        const QAbstractItemModel& model = *Grid->model();
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                texts.append(model.index(row, column).data().toString());
        return texts;
    }
    // isVisibleTo(Form) judges visibility relative to the form, which is never shown on screen, so
    // a hidden child reads false and one left visible reads true.
    bool Shown(const char* name) const { return Form->findChild<QWidget*>(QLatin1String(name))->isVisibleTo(Form.get()); }
    bool Enabled(const char* name) const { return Form->findChild<QWidget*>(QLatin1String(name))->isEnabled(); }
    void Click(const char* name) { Form->findChild<QToolButton*>(QLatin1String(name))->click(); }

    TProductRig Rig{"ADVANCED_10-19"};
    std::unique_ptr<TFormErrorLog> Form;
    QTableView* Grid = nullptr;
};

TEST_F(ErrorLogWindow, CellsAreColouredByTheEntryAndTheNextOne) {
    // Traced on kLog, a set bit is blue when the next entry sets the same bit and red when it does
    // not or there is no next entry. Bit 0 of rows 0 and 1 is blue because rows 1 and 2 set it.
    // Row 2's bit 0 is red because row 3 has mask 0, and bits 0 and 15 of row 4 are red because
    // row 5 holds only bit 1. Clear bits stay green.
    const struct {
        const char* Name;
        std::vector<sim::ErrorLogEntry> Entries;
        QStringList Colours;
    } cases[] = {
        {"six entries",
         kLog,
         {"bggggggggggggggg", "bgrggggggggggggg", "rggggggggggggggg", "gggggggggggggggg", "rggggggggggggggr",
          "grgggggggggggggg"}},
        {"a single entry", {{0x0005, 0x0005, 2025, 6, 15, 14, 30}}, {"rgrggggggggggggg"}},
    };
    // One connection serves both cases; each Open replaces the meter's telegrams and the form, so
    // the previous case's grid goes with the old form.
    Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Entries);
        ASSERT_TRUE(Form->LogRead);
        EXPECT_EQ(Colours(), c.Colours);
        EXPECT_TRUE(Shown("grille"));
        EXPECT_FALSE(Shown("lblErrorlogEmpty"));
        EXPECT_TRUE(Enabled("btPrint") && Enabled("btSave"));
        // Coloured cells without text.
        for (const QString& text : CellTexts()) EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(Rig.Ui.Events.isEmpty()) << Rig.Ui.Events.join(u'\n').toStdString();
    }
}

TEST_F(ErrorLogWindow, FixedCellsHoldTheDatesAndTheTurnedNamesWithTheirHints) {
    Connect();
    Open(kLog);
    const QAbstractItemModel& model = *Grid->model();
    ASSERT_EQ(model.columnCount(), 16);
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("15/06/2025 14:30:00"));
    // An entry whose time is 00:00 shows only its date, while row 0 at 14:30 shows date and time
    // with seconds.
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("02/08/2025"));
    const QStringList names = {"Inlet sensor error", "Outlet sensor error", "Inverted sensors", "AD converter",
                               "Backflow", "Air in pipe", "Overflow", "US ASIC error", "Dirty transducers",
                               "Very dirty transducers", "Microcommunication error", "FlowMeter tamper",
                               "No flow during 24H", "No flow during 2H", "Modem board error", "Low power"};
    for (int bit = 0; bit < 16; ++bit) {
        EXPECT_EQ(TFormErrorLog::ErrorName(bit), names.at(bit));
        // Column titles carry a leading space, while the tooltip of the same column and each cell
        // of row 3 (mask 0) give the bare name.
        EXPECT_EQ(model.headerData(bit, Qt::Horizontal).toString(), QStringLiteral(" ") + names.at(bit));
        EXPECT_EQ(model.headerData(bit, Qt::Horizontal, Qt::ToolTipRole).toString(), names.at(bit));
        EXPECT_EQ(model.index(3, bit).data(Qt::ToolTipRole).toString(), names.at(bit));
    }
    // Bit numbers outside 0 to 15 get the generic name "Error".
    for (const int other : {-1, 16}) EXPECT_EQ(TFormErrorLog::ErrorName(other), QStringLiteral("Error"));
    EXPECT_EQ(model.headerData(4, Qt::Vertical, Qt::ToolTipRole).toString(), QStringLiteral("Date and time"));
    // The layout: a 128-pixel date column, 24-pixel flag columns, a 160-pixel title row.
    EXPECT_EQ(Grid->verticalHeader()->width(), 128);
    EXPECT_EQ(Grid->columnWidth(5), 24);
    // Rows are 21 pixels high; the 160-pixel title row is the horizontal header, checked next.
    EXPECT_EQ(Grid->rowHeight(1), 21);
    EXPECT_EQ(Grid->horizontalHeader()->height(), 160);
    EXPECT_EQ(Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(Grid->selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(ErrorLogWindow, SavedAndPrintedWithXInTheRedCellsOnly) {
    Connect();
    Open(kLog);
    QTemporaryDir folder;
    const QString csv = QDir(folder.path()).filePath("log.csv");
    WhenSaveDialog(csv);
    // The save goes through the SaveasCSV1 action; WhenSaveDialog answers the file dialog with the
    // temporary path.
    Form->findChild<QAction*>(QStringLiteral("SaveasCSV1"))->trigger();

    QStringList lines = {QStringLiteral(
        "; Inlet sensor error; Outlet sensor error; Inverted sensors; AD converter; Backflow; Air in pipe;"
        " Overflow; US ASIC error; Dirty transducers; Very dirty transducers; Microcommunication error;"
        " FlowMeter tamper; No flow during 24H; No flow during 2H; Modem board error; Low power")};
    // Each entry's date and the bits of its red cells.
    const std::pair<const char*, QList<int>> rows[] = {
        {"15/06/2025 14:30:00", {}}, {"01/07/2025 08:05:00", {2}}, {"02/08/2025", {0}},
        {"03/09/2025 23:59:00", {}}, {"04/10/2025 12:00:00", {0, 15}}, {"31/01/2026 06:07:00", {1}}};
    for (const auto& [date, red] : rows) {
        // 17 cells: the date, then one per bit, so bit b lands in column 1+b and bit 15 in the
        // last; empty cells join as consecutive semicolons.
        QStringList cells(17);
        cells[0] = QString::fromLatin1(date);
        for (const int bit : red) cells[1 + bit] = QStringLiteral("X");
        lines.append(cells.join(u';'));
    }
    // The file must start with the UTF-8 byte order mark and end every line, the last included,
    // with CRLF.
    const QByteArray expected = "\xEF\xBB\xBF" + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    // The screen keeps its colours without text.
    EXPECT_FALSE(Form->Exporting);
    for (const QString& text : CellTexts()) EXPECT_TRUE(text.isEmpty());

    const QString pdf = QDir(folder.path()).filePath("log.pdf");
    WhenPrintDialog(pdf);
    Form->findChild<QToolButton*>(QStringLiteral("btPrint"))->click();
    // The PDF is turned into text by the external pdftotext tool, which must be on the path; 30
    // seconds are allowed.
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // Five X marks, matching the five red cells of the CSV.
    EXPECT_EQ(printed.count(u'X'), 5) << printed.toStdString();
    EXPECT_TRUE(printed.contains("US ASIC error"));
    EXPECT_TRUE(printed.contains("04/10/2025 12:00:00"));
    EXPECT_FALSE(Form->Exporting);
    EXPECT_TRUE(Rig.Ui.Events.isEmpty()) << Rig.Ui.Events.join(u'\n').toStdString();
}

TEST_F(ErrorLogWindow, ResetAskedFirstThenRefreshShowsTheEmptiedLog) {
    Connect();
    Open(kLog);
    const QString question = QStringLiteral("Message Warning|This will reset the error log.\nDo you want to proceed anyway ?");
    // No: nothing goes to the meter.
    Rig.Ui.Answers = {mrNo};
    // The answer queued in Ui.Answers is consumed by the confirmation the reset asks for.
    Click("btReset");
    EXPECT_EQ(Rig.Ui.Events, QStringList{question});
    EXPECT_TRUE(Rig.Meter->makerCommands().empty());

    Rig.Ui.Events.clear();
    Rig.Ui.Answers = {mrYes};
    Click("btReset");
    EXPECT_EQ(Rig.Ui.Events, (QStringList{question, QStringLiteral("Message Information|<FONT color=\"clGreen\">") +
                                                        LoadStr(1204) + QStringLiteral("</FONT>")}));
    // A yes sends exactly one maker command, with these bytes, to the meter.
    EXPECT_EQ(Rig.Meter->makerCommands(), (std::vector<sim::Bytes>{{0x51, 0x0F, 0x07, 0x04}}));
    // The grid is not read again until Refresh.
    EXPECT_TRUE(Shown("grille"));
    // The six rows read at Open remain although the meter's log was reset.
    EXPECT_EQ(Grid->model()->rowCount(), 6);

    // Refresh reads the log again; the meter now reports it empty, so the grid is hidden, the
    // empty label shown and print and save disabled.
    Click("btRefresh");
    EXPECT_TRUE(Shown("lblErrorlogEmpty"));
    EXPECT_FALSE(Shown("grille"));
    EXPECT_FALSE(Enabled("btPrint"));
    EXPECT_FALSE(Enabled("btSave"));
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("lblErrorlogEmpty"))->text(), QStringLiteral("Error log is empty"));
}

TEST_F(ErrorLogWindow, AFailedResetSaysSo) {
    Connect();
    Open(kLog);
    sim::ProductMeterFaults faults;
    // The meter leaves the command with this code unanswered, so the confirmed reset gets no
    // reply; the first event is the question, the second the error checked below.
    faults.unansweredCommand = 0x07;
    Rig.Meter->setFaults(faults);
    Rig.Ui.Answers = {mrYes};
    Rig.Ui.Events.clear();
    Click("btReset");
    ASSERT_EQ(Rig.Ui.Events.size(), 2);
    EXPECT_EQ(Rig.Ui.Events.at(1), Error(1205));
}

TEST_F(ErrorLogWindow, ASilentThirdFrameGivesCommunicationErrorAndNoWindow) {
    // Telegrams are set before connecting here since no Open follows; the fault below silences
    // only the reset of the ERRORLOG_3 frame.
    Rig.Meter->setTelegrams(sim::errorLogTelegrams(kLog));
    Connect();
    sim::ProductMeterFaults faults;
    faults.unansweredResets = {ERRORLOG_3};
    Rig.Meter->setFaults(faults);
    Rig.Ui.Events.clear();
    // No window, and a window shown by mistake is closed.
    EXPECT_EQ(ModalsClosedWhile([this] {
                  EXPECT_FALSE(Rig.Variables->ToolWindows->OpenModal(QStringLiteral("TFormErrorLog"), nullptr));
              }),
              0);
    // The Shade events bracket the attempt, with the error message between them.
    EXPECT_EQ(Rig.Ui.Events, (QStringList{"Shade 1", Error(1075), "Shade 0"}));
}

}  // namespace
