/*
 * Runs one data-log download from the window. The ring's state is read at opening. A fetch starts
 * Download, and a nested event loop polls its status on a timer. The grid is filled through Grid
 * once Finish reports Done. While Downloading is set, the commands are disabled, the grid's
 * context menu and double click do nothing, and reject only sets CloseRequested, which
 * btFetchClick acts on after the download ends. Saves and print take the table from the view; the
 * saves raise the model's Exporting flag while they read it.
 */
#include "configuration_suite/datalog/FormDatalogDownload.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>

#include "configuration_suite/datalog/CentredImageDelegate.h"
#include "configuration_suite/datalog/DatalogErrorFlags.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/tools/GridPrint.h"
#include "configuration_suite/tools/GridSaveCommands.h"
#include "platform/Clock.h"
#include "ui_FormDatalogDownload.h"

TFormDatalogDownload::TFormDatalogDownload(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Download(variables), Grid(variables, this), Graphs(this, variables, Grid), ui(std::make_unique<Ui::TFormDatalogDownload>()),
      Variables(variables) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    for (TBLVShadedShape* title : {ui->shapeInformations, ui->shapeActions, ui->shapeStatus})
        title->SetShapeStyle(stBlue);
    for (TBLVShadedShape* box : {ui->shapeInformationsBox, ui->shapeActionsBox, ui->shapeStatusBox})
        box->SetShapeStyle(stWhite);
    for (TBLVAdvToolButton* button : {ui->btFetch, ui->btAbort, ui->btCancel, ui->btSaveCSV, ui->btSaveXLS,
                                      ui->btSaveHTML, ui->btPrint})
        button->SetBLVTheme(btWhiteTheme);
    ui->AdvToolButton1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // The view shows Grid's model directly, so ShowRecords only has to refill that model.
    ui->gridRecords->setModel(Grid.Model());
    ui->gridRecords->setItemDelegate(new TCentredImageDelegate(ui->gridRecords));
    ui->gridRecords->verticalHeader()->hide();
    ui->gridRecords->verticalHeader()->setDefaultSectionSize(21);
    popGrid = new QMenu(this);
    popGrid->setObjectName(QStringLiteral("popGrid"));
    mnuGraph = popGrid->addAction(QStringLiteral("Draw a graph"));
    mnuGraph->setObjectName(QStringLiteral("mnuGraph"));
    // Enabled in ShowRecords once records have been shown.
    mnuGraph->setEnabled(false);
    connect(mnuGraph, &QAction::triggered, this, &TFormDatalogDownload::mnuGraphClick);
    connect(ui->gridRecords, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The window stays responsive in DownloadRecords' nested loop, so grid actions check
        // Downloading.
        if (!Downloading) popGrid->popup(ui->gridRecords->viewport()->mapToGlobal(at));
    });
    connect(ui->gridRecords, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { gridRecordsDblClickCell(index.row(), index.column()); });
    connect(ui->btFetch, &QToolButton::clicked, this, &TFormDatalogDownload::btFetchClick);
    connect(ui->btAbort, &QToolButton::clicked, this, &TFormDatalogDownload::btAbortClick);
    connect(ui->AdvToolButton1, &QToolButton::clicked, this, &TFormDatalogDownload::AdvToolButton1Click);
    connect(ui->btCancel, &QToolButton::clicked, this, &TFormDatalogDownload::btCancelClick);
    connect(ui->btSaveCSV, &QToolButton::clicked, this, &TFormDatalogDownload::btSaveCSVClick);
    connect(ui->btSaveXLS, &QToolButton::clicked, this, &TFormDatalogDownload::btSaveXLSClick);
    connect(ui->btSaveHTML, &QToolButton::clicked, this, &TFormDatalogDownload::btSaveHTMLClick);
    connect(ui->btPrint, &QToolButton::clicked, this, &TFormDatalogDownload::btPrintClick);

    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload constructor");
    // Settable is read before the ring's state; if either read fails, the window still opens with
    // the labels as the form sets them.
    Download.ReadSettable();
    ReadDatalogInfo();
}

TFormDatalogDownload::~TFormDatalogDownload() = default;

bool TFormDatalogDownload::ReadDatalogInfo() {
    if (!Download.ReadDatalogInfo()) return false;
    ShowLabels();
    return true;
}

void TFormDatalogDownload::ShowLabels() {
    // An empty ring has no last entry date to show.
    ui->lblLastDate->setText(Download.RecordNumber == 0 ? QStringLiteral("-") : DateTimeText(Download.LastEntryDate));
    ui->lblRecordNumber->setText(QString::number(Download.RecordNumber));
}

void TFormDatalogDownload::SetDownloading(bool downloading) {
    Downloading = downloading;
    // btAbort is not in the list; DownloadRecords shows and hides it, so it stays usable.
    for (QWidget* command : std::initializer_list<QWidget*>{
             ui->btFetch, ui->AdvToolButton1, ui->rbFetchAll, ui->rbFetchNewest, ui->btCancel, ui->btSaveCSV,
             ui->btSaveXLS, ui->btSaveHTML, ui->btPrint})
        command->setEnabled(!downloading);
}

void TFormDatalogDownload::ShowProgress(int status) {
    ui->lblCurrent->setText(QString::number(status));
    // The label shows the raw status count; the bar shows Download.Progress's value for that
    // count.
    ui->progressDownload->setValue(Download.Progress(status));
}

void TFormDatalogDownload::btFetchClick() {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::btFetchClick");
    const std::optional<TDatalogRange> range = Download.FetchRange(ui->rbFetchAll->isChecked());
    // The fields keep their values when the read failed.
    ShowLabels();
    // No range means nothing to fetch, and the window stays idle.
    if (!range) return;
    SetDownloading(true);
    // DownloadRecords runs a nested event loop, so clicks and close requests arrive while it runs;
    // Downloading keeps them from acting.
    DownloadRecords(range->From, range->To);
    SetDownloading(false);
    // A close requested during the download is carried out now that Downloading is false again.
    if (CloseRequested) reject();
}

bool TFormDatalogDownload::DownloadRecords(int from, int to) {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::DownloadRecords, From=" + std::to_string(from) +
                                            ", To=" + std::to_string(to));
    ui->panelStatus->show();
    ui->lblTotal->setText(QString::number(Download.DownloadCount));
    ShowProgress(0);
    // repaint paints at once rather than on a later event-loop pass, so the reset progress is
    // visible before Start runs.
    ui->panelStatus->repaint();
    if (!Download.Start(from, to)) return false;
    ui->btAbort->show();
    int status = Download.Status();
    // A status below StatusRunning is the number of records done so far and means the download
    // goes on; StatusRunning and above are end states. A download that has already ended at the
    // first check skips the loop.
    if (status < TDatalogDownload::StatusRunning) {
        ShowProgress(status);
        QEventLoop loop;
        QTimer poll;
        // The lambda writes the outer status by reference, so after the loop it holds the last
        // value read.
        connect(&poll, &QTimer::timeout, &loop, [&] {
            status = Download.Status();
            if (status < TDatalogDownload::StatusRunning)
                ShowProgress(status);
            else
                loop.quit();
        });
        // Polling on a timer rather than blocking keeps the window, and so the Abort button,
        // responsive.
        poll.start(TDatalogDownload::PollIntervalMs);
        loop.exec();
        // A quit from outside (the shutdown on a signal) ends the loop while
        // the download still runs: it is aborted, and its records are not shown.
        if (status < TDatalogDownload::StatusRunning) status = Download.Status();
        if (status < TDatalogDownload::StatusRunning) {
            AbortUntilEnded();
            ui->btAbort->hide();
            return false;
        }
    }
    ui->btAbort->hide();
    // A failed download keeps its last progress; any other end shows the full count and 100.
    if (status != TDatalogDownload::StatusFailed) {
        ui->lblCurrent->setText(QString::number(Download.DownloadCount));
        ui->progressDownload->setValue(100);
    }
    // Only TEnd::Done refills the grid, so any other end leaves the earlier records in place.
    if (Download.Finish(status) != TDatalogDownload::TEnd::Done) return false;
    ShowRecords();
    return true;
}

void TFormDatalogDownload::ShowRecords() {
    // The model is rebuilt from the selection mask that chose the value columns, the record count,
    // a reference time and the period.
    Grid.ShowRecords(Download.SelectionMask, Download.DownloadCount, Download.ReferenceTime(),
                     Download.PeriodMinutes);
    QTableView& view = *ui->gridRecords;
    const int n = Grid.ValueColumns();
    for (int column = 0; column < Grid.Model()->columnCount(); ++column)
        view.setColumnHidden(column, column == n + 2);
    // Only the time and value columns are fitted; the errors column keeps its width.
    for (int column = 0; column <= n; ++column) view.resizeColumnToContents(column);
    mnuGraph->setEnabled(true);
}

void TFormDatalogDownload::AbortUntilEnded() {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::AbortUntilEnded");
    Download.Abort();
    // The control stops at its next block; no window message is taken meanwhile.
    const auto deadline = platform::steadyNow() + std::chrono::milliseconds(AbortEndWaitMs);
    // With 10000 ms and a 20 ms sleep, this checks the status at most about 500 times.
    while (Download.Status() < TDatalogDownload::StatusRunning && platform::steadyNow() < deadline)
        platform::sleepMs(AbortEndPollMs);
}

void TFormDatalogDownload::btAbortClick() { Download.Abort(); }

void TFormDatalogDownload::AdvToolButton1Click() { ReadDatalogInfo(); }

void TFormDatalogDownload::btCancelClick() { close(); }

void TFormDatalogDownload::Save(TGridFileKind kind) {
    SaveGrid(this, *Variables, kind, [this] {
        // Exporting is true only while the table is built and is restored when the lambda returns.
        const QScopedValueRollback exporting(Grid.Model()->Exporting, true);
        return TableFromView(*ui->gridRecords);
    });
}

void TFormDatalogDownload::btSaveCSVClick() {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::btSaveCSVClick");
    Save(TGridFileKind::Csv);
}

void TFormDatalogDownload::btSaveXLSClick() {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::btSaveXLSClick");
    Save(TGridFileKind::Xls);
}

void TFormDatalogDownload::btSaveHTMLClick() {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::btSaveHTMLClick");
    Save(TGridFileKind::Html);
}

void TFormDatalogDownload::btPrintClick() {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::btPrintClick");
    // Exporting stays false here, so the errors column is taken as the view shows it.
    PrintGrid(this, *Variables, [this] { return TableFromView(*ui->gridRecords); });
}

void TFormDatalogDownload::reject() {
    // Escape and the window's close route reach here too; while downloading, the request is only
    // recorded.
    if (Downloading) {
        CloseRequested = true;
        return;
    }
    QDialog::reject();
}

void TFormDatalogDownload::gridRecordsDblClickCell(int row, int column) {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::gridRecordsDblClickCell");
    // No records yet, or a cell outside the errors column: nothing to show.
    if (Downloading || Grid.Model()->columnCount() == 0 || column != Grid.ErrorsColumn()) return;
    Log(AdvLog, LogCategory::Processing, "Showing text errors");
    // The error text sits in the hidden column just after the errors column, in the same row.
    const QString text = Grid.Model()->index(row, column + 1).data().toString();
    // An empty text gets an information message; any other text is shown as DatalogErrorLines'
    // lines in an error message.
    if (text.isEmpty())
        Variables->InfoMessage(LoadStr(15545));
    else
        Variables->ErrorMessage(DatalogErrorLines(text));
}

void TFormDatalogDownload::mnuGraphClick() {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::mnuGraphClick");
    // A single record cannot make a curve.
    if (Grid.Model()->rowCount() == 1) {
        Variables->ErrorMessage(LoadStr(15901));
        return;
    }
    const QItemSelectionModel& selection = *ui->gridRecords->selectionModel();
    std::vector<int> columns;
    // Column 0 holds the time stamps and is never drawn; columns 1 to n + 1 include the errors
    // column. A column counts only when it is wholly selected; for n = 2 these are columns 1, 2
    // and 3.
    for (int column = 1; column <= Grid.ErrorsColumn(); ++column)
        if (selection.isColumnSelected(column)) columns.push_back(column);
    Graphs.Draw(columns);
}
