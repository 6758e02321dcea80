/*
 * Reads the meter's frames 2 to 14 one after the other into a QStandardItemModel and shows it in a
 * table view, one row per frame. The columns and titles come from the first frame that answers
 * with at least two records. The constructor runs the read once and sets HasRecords from
 * FramesShown. btReadClick drives the loop, AskAbort lets the user stop after a failed frame, and
 * ShowRecords fills a row, calling GridHeaderLine for the first filled frame. Saving and printing
 * hand the grid view to the shared grid helpers.
 */
#include "configuration_suite/tools/FormFDRdownload.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <algorithm>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/tools/GridPrint.h"
#include "configuration_suite/tools/GridSaveCommands.h"
#include "ui_FormFDRdownload.h"

namespace {

// FDR_1 to FDR_13 are the frames 2 to 14.
constexpr int kFirstFrame = 2;
constexpr int kLastFrame = 14;
// Upper bound of FramesShown; ShowRecords stops counting there, so the count never passes the
// number of frames read.
constexpr int kMostFramesShown = 14;
// Starting width of column 0, which holds record 1; btReadClick widens it to the header's size
// hint when the title is longer.
constexpr int kFixedColumnWidth = 80;
constexpr int kColumnWidth = 64;
constexpr int kRowHeight = 21;

// A frame with more than this many records carries the water-meter volumes
// WM1 and WM2 in its records 10 and 11.
constexpr int kRecordsWithoutWaterMeters = 11;

// Frame 2 maps to row 0 and frame 14 to row 12, thirteen rows in all.
int RowOf(int frame) { return frame - kFirstFrame; }


// True for record 3 in any frame, and for records 10 and 11 only in frames with more than 11
// records; those values go through NormalizeDecimalString. Example: a frame of 12 records
// normalises records 3, 10 and 11, while a frame of 11 records normalises only record 3.
bool IsNormalised(int record, int recordCount) {
    return record == 3 || (recordCount > kRecordsWithoutWaterMeters && (record == 10 || record == 11));
}

}  // namespace

TFormFDRdownload::TFormFDRdownload(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormFDRdownload>()) {
    Log(AdvLog, LogCategory::Functions, "TFormFDRdownload constructor");
    ui_->setupUi(this);
    for (TBLVAdvToolButton* button :
         {ui_->btRead, ui_->btSaveCSV, ui_->btSaveXLS, ui_->btSaveHTML, ui_->btPrint, ui_->btCancel}) {
        button->SetBLVTheme(btWhiteTheme);
        button->SetRounded(true);
    }
    // Owned by the dialog; its rows and columns are set by the read, not here.
    Model = new QStandardItemModel(this);
    QTableView& grid = *ui_->gridRecords;
    grid.setModel(Model);
    // The vertical header is hidden, but its fixed section size still makes every row kRowHeight
    // pixels high.
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid.verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid.horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = grid.font();
    bold.setBold(true);
    grid.horizontalHeader()->setFont(bold);
    grid.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(ui_->btRead, &QToolButton::clicked, this, &TFormFDRdownload::btReadClick);
    connect(ui_->btSaveCSV, &QToolButton::clicked, this, &TFormFDRdownload::btSaveCSVClick);
    connect(ui_->btSaveXLS, &QToolButton::clicked, this, &TFormFDRdownload::btSaveXLSClick);
    connect(ui_->btSaveHTML, &QToolButton::clicked, this, &TFormFDRdownload::btSaveHTMLClick);
    connect(ui_->btPrint, &QToolButton::clicked, this, &TFormFDRdownload::btPrintClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormFDRdownload::btCancelClick);

    // The read runs inside the constructor, so HasRecords is already set when construction ends;
    // if no frame was filled, an info message is shown.
    FramesShown = 0;
    btReadClick();
    HasRecords = FramesShown > 0;
    if (!HasRecords) Variables->InfoMessage(LoadStr(15118));
}

TFormFDRdownload::~TFormFDRdownload() = default;

QStandardItem* TFormFDRdownload::Cell(const QString& text, int column) const {
    auto* cell = new QStandardItem(text);
    if (column == 0) {
        QFont bold = ui_->gridRecords->font();
        bold.setBold(true);
        cell->setFont(bold);
    }
    return cell;
}

void TFormFDRdownload::btReadClick() {
    Log(AdvLog, LogCategory::Functions, "TFormFDRdownload::btReadClick");
    // Pending events other than user input are handled, so the window is drawn before the blocking
    // frame loop starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Log(AdvLog, LogCategory::Processing, "Starting reading");
    Variables->ShowWait(LoadStr(15120), QString());
    // Clearing the rows and the counter makes a repeated read start from an empty grid; the
    // columns stay until GridHeaderLine sets them again.
    FramesShown = 0;
    Model->setRowCount(0);

    const TOrvexCalls control(Variables);
    for (int frame = kFirstFrame; frame <= kLastFrame; ++frame) {
        Log(AdvLog, LogCategory::Processing, "Selecting frame " + std::to_string(frame));
        // The frame's row, whatever the frame gives.
        Model->setRowCount(RowOf(frame) + 1);
        bool abort = false;
        // A failed select or read asks Abort or Ignore. Ignore leaves the row empty and goes on
        // with the next frame; Abort ends the loop, keeping the rows read so far.
        if (control.MBUS_SelectFrame(static_cast<TMBusFrames>(frame)) != ERR_NOERROR) {
            abort = AskAbort(15121);
        } else {
            Log(AdvLog, LogCategory::Processing, "Reading frame");
            if (control.MBUS_REQUD2() != ERR_NOERROR) {
                abort = AskAbort(15122);
            } else if (control.DR_DataRecordNumber() < 2) {
                Model->setItem(RowOf(frame), 0, Cell(LoadStr(15119), 0));
            } else {
                Log(AdvLog, LogCategory::Processing, "Show record frame");
                ShowRecords(control, frame);
            }
        }
        if (abort) break;
    }
    // Columns are sized only when a frame was filled in this read, since only then did
    // GridHeaderLine set them.
    if (FramesShown > 0) {
        QTableView& grid = *ui_->gridRecords;
        for (int column = 1; column < Model->columnCount(); ++column) grid.resizeColumnToContents(column);
        // The fixed column widens to its whole title.
        grid.setColumnWidth(0, std::max(kFixedColumnWidth, grid.horizontalHeader()->sectionSizeHint(0)));
    }
    Variables->HideWait();
    Log(AdvLog, LogCategory::Functions, "*** TFormFDRdownload::btReadClick end");
}

bool TFormFDRdownload::AskAbort(int textNumber) {
    // The message text is wrapped in red bold HTML for HTMLMessageEx; any result other than
    // mrAbort counts as Ignore.
    const QString text = QStringLiteral("<FONT color=\"clRed\"><B>") + LoadStr(textNumber) + QStringLiteral("</B></FONT>");
    return Variables->HTMLMessageEx(text, {mbAbort, mbIgnore}, LoadStr(1021), gtError, 0) == mrAbort;
}

void TFormFDRdownload::ShowRecords(const TOrvexCalls& control, int frame) {
    Log(AdvLog, LogCategory::Functions, "TFormFDRdownload::ShowRecords");
    // Counts this frame as filled, capped at kMostFramesShown. The first filled frame, whatever
    // its number, sets the columns and titles.
    if (FramesShown < kMostFramesShown) ++FramesShown;
    if (FramesShown == 1) GridHeaderLine(control);
    const int records = control.DR_DataRecordNumber();
    // The control does not check its record index: no record past the frame's count is asked for.
    for (int record = 1; record <= Model->columnCount() && record < records; ++record) {
        QString value = control.DR_DataValue(record);
        // Whether a record is normalised follows this frame's own record count, while the WM
        // titles follow the first filled frame's count.
        if (IsNormalised(record, records)) value = NormalizeDecimalString(value);
        Model->setItem(RowOf(frame), record - 1, Cell(value, record - 1));
    }
}

void TFormFDRdownload::GridHeaderLine(const TOrvexCalls& control) {
    Log(AdvLog, LogCategory::Functions, "TFormFDRdownload::GridHeaderLine");
    const int records = control.DR_DataRecordNumber();
    // One column per record after record 0: a first frame of 13 records gives 12 columns.
    Model->setColumnCount(records - 1);
    for (int record = 1; record < records; ++record) {
        QString prefix;
        // Only with more than kRecordsWithoutWaterMeters records do records 10 and 11 hold WM1 and
        // WM2, so only then do their titles get that prefix before the VIF text.
        if (records > kRecordsWithoutWaterMeters && record == 10) prefix = QStringLiteral("WM1 ");
        if (records > kRecordsWithoutWaterMeters && record == 11) prefix = QStringLiteral("WM2 ");
        Model->setHorizontalHeaderItem(record - 1, new QStandardItem(prefix + control.DR_VIFStr(record)));
    }
    QTableView& grid = *ui_->gridRecords;
    // Every column is made visible and column 0 is given its fixed width; btReadClick widens it
    // afterwards if the title needs more room.
    for (int column = 0; column < Model->columnCount(); ++column) grid.setColumnHidden(column, false);
    grid.setColumnWidth(0, kFixedColumnWidth);
}

void TFormFDRdownload::btSaveCSVClick() {
    Log(AdvLog, LogCategory::Functions, "TFormFDRdownload::btSaveCSVClick");
    // The table is passed as a function of the grid view rather than as data, so SaveGrid takes
    // the rows and titles from the view itself.
    SaveGrid(this, *Variables, TGridFileKind::Csv, [this] { return TableFromView(*ui_->gridRecords); });
}

void TFormFDRdownload::btSaveXLSClick() {
    Log(AdvLog, LogCategory::Functions, "TFormFDRdownload::btSaveXLSClick");
    SaveGrid(this, *Variables, TGridFileKind::Xls, [this] { return TableFromView(*ui_->gridRecords); });
}

void TFormFDRdownload::btSaveHTMLClick() {
    Log(AdvLog, LogCategory::Functions, "TFormFDRdownload::btSaveHTMLClick");
    SaveGrid(this, *Variables, TGridFileKind::Html, [this] { return TableFromView(*ui_->gridRecords); });
}

void TFormFDRdownload::btPrintClick() {
    Log(AdvLog, LogCategory::Functions, "TFormFDRdownload::btPrintClick");
    PrintGrid(this, *Variables, [this] { return TableFromView(*ui_->gridRecords); });
}

void TFormFDRdownload::btCancelClick() { close(); }
