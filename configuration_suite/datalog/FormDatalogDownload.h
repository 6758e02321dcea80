#pragma once
// The data-log download window: the ring's state, the download of all or of
// the newest record with its progress, and the records grid with its error
// flags, saves and print. While a download runs only Abort acts; a request to
// close the window takes effect when the download has ended.
#include <QDialog>
#include <memory>

#include "configuration_suite/datalog/DatalogDownload.h"
#include "configuration_suite/datalog/DatalogGraphs.h"
#include "configuration_suite/datalog/DatalogRecordsGrid.h"
#include "configuration_suite/tools/GridSaveDialog.h"

namespace Ui { class TFormDatalogDownload; }
class QAction;
class QMenu;
class TApplicationVariables;

class TFormDatalogDownload : public QDialog {
    Q_OBJECT
public:
    // Reads the areas Settable and Variable; the window opens even when they fail.
    TFormDatalogDownload(QWidget* owner, TApplicationVariables* variables);
    ~TFormDatalogDownload() override;

    bool ReadDatalogInfo();
    // Downloads ring records from to `to` (Download.DownloadCount of them)
    // and shows them; true only when they were shown.
    bool DownloadRecords(int from, int to);
    void ShowRecords();

    // The ring's state and the download.
    TDatalogDownload Download;
    // The grid's model and what the graphs draw.
    TDatalogRecordsGrid Grid;
    // The graph windows of the grid's selected columns.
    TDatalogGraphs Graphs;

public slots:
    void btFetchClick();
    void btAbortClick();
    void AdvToolButton1Click();
    void btCancelClick();
    // The saves write the errors column's texts, the print its images.
    void btSaveCSVClick();
    void btSaveXLSClick();
    void btSaveHTMLClick();
    void btPrintClick();
    // Double click on the errors column: the record's faults in a message.
    void gridRecordsDblClickCell(int row, int column);
    // "Draw a graph": the whole columns selected in the grid.
    void mnuGraphClick();
    void reject() override;

private:
    // The last entry's date and the record count from the ring's state.
    void ShowLabels();
    // While a download runs every command but Abort rests.
    void SetDownloading(bool downloading);
    void ShowProgress(int status);
    // Aborts the running download and waits, at most AbortEndWaitMs, until the
    // control reports its end.
    void AbortUntilEnded();
    static constexpr int AbortEndWaitMs = 10000;
    static constexpr int AbortEndPollMs = 20;
    void Save(TGridFileKind kind);

    std::unique_ptr<Ui::TFormDatalogDownload> ui;
    TApplicationVariables* const Variables;
    QMenu* popGrid = nullptr;
    // Enabled once a download has shown records.
    QAction* mnuGraph = nullptr;
    bool Downloading = false;
    bool CloseRequested = false;
};
