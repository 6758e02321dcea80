// The data-log download window on the paced simulated KT25 (a full ring of
// 1008 records of six values, the built control, a pseudo-terminal), real
// clock, offscreen. The meter writes each byte no sooner than its wire time
// (checked: no ratio a when it was faster). Three ratios within one run:
//   a  Fetch (all records) to the grid shown, against the control's own
//      download of the same ring polled every millisecond (the download of
//      DatalogDownload_bench), at 2400 and 19200 bit/s; goals 1.02 and 1.05
//   b  ShowRecords of the 1008 records, against a bare QStandardItemModel
//      holding the same texts shown with one reset and one column resize;
//      goal 1.5
//   c  ShowRecords with the text log on, against the log off; goal 1.5
// b and c take the median of kRepeats fills.
#include <QHeaderView>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/PacingWitness.h"
#include "bench/SuiteBench.h"
#include "tests/suite/common/SuiteBenchProcess.h"
#include "configuration_suite/datalog/FormDatalogDownload.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/datalog/DatalogProductRig.h"

namespace {

constexpr int kRepeats = 7;
constexpr int32_t kDone = 1923;

using suitebench::Clock;
using suitebench::MsSince;

template <class F>
double Median(F&& run) {
    return suitebench::Median(kRepeats, run);
}

// The control's own download of the whole ring, polled every millisecond; ms, negative on failure.
double BareDownload(TApplicationVariables& variables) {
    const std::shared_ptr<IOrvexX> control = variables.GetActiveX();
    VARIANT_BOOL started = 0;
    const auto start = Clock::now();
    control->DATALOG_Download(0, 1007, &started);
    int32_t status = 0;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        control->DATALOG_DownloadStatus(&status);
    } while (status < 1009);
    const double ms = MsSince(start);
    return started != 0 && status == kDone ? ms : -1;
}

// The same texts in a bare model, shown with one reset and one resize.
void BareFill(QTableView& view, const QAbstractItemModel& source) {
    auto* model = new QStandardItemModel(source.rowCount(), source.columnCount(), &view);
    for (int r = 0; r < source.rowCount(); ++r)
        for (int c = 0; c < source.columnCount(); ++c)
            model->setItem(r, c, new QStandardItem(source.index(r, c).data().toString()));
    QAbstractItemModel* old = view.model();
    view.setModel(model);
    delete old;
    view.resizeColumnsToContents();
}

int Run() {
    int status = 0;
    std::printf("ADVANCED_10-21, full ring of 1008 records of six values, paced meter, real clock\n");
    std::printf("%6s %12s %12s %7s %6s\n", "bit/s", "window_ms", "download_ms", "ratio_a", "goal");
    double showMs = 0, bareMs = 0, loggedMs = 0;
    for (const int baudrate : {19200, 2400}) {
        TDatalogProduct product(baudrate);
        product.SetRing(1008, 0, datalogrig::kMaskA);
        if (!product.Connected) {
            std::fprintf(stderr, "no connection at %d bit/s\n", baudrate);
            return 1;
        }
        const benchwire::TPacingWitness witness(*product.Meter, baudrate);
        const double download = BareDownload(*product.Variables);
        TFormDatalogDownload form(nullptr, product.Variables.get());
        form.show();
        form.findChild<QRadioButton*>(QStringLiteral("rbFetchAll"))->click();
        const auto start = Clock::now();
        form.findChild<QToolButton*>(QStringLiteral("btFetch"))->click();
        const double window = MsSince(start);
        const bool shown = form.Grid.Model()->rowCount() == 1008 && product.Messages().isEmpty();
        if (!witness.Held("the downloads")) {
            status = 1;
            continue;
        }
        if (download < 0 || !shown) {
            std::fprintf(stderr, "%d bit/s: the download failed (control alone %.1f ms, %d rows shown)\n%s\n",
                         baudrate, download, form.Grid.Model()->rowCount(),
                         qPrintable(product.Ui.Events.join(QLatin1Char('\n'))));
            status = 1;
            continue;
        }
        std::printf("%6d %12.1f %12.1f %7.3f %6.2f\n", baudrate, window, download, window / download,
                    baudrate == 2400 ? 1.02 : 1.05);
        std::fflush(stdout);
        if (baudrate != 19200) continue;
        // The records stay in the control: the grid's fill alone.
        showMs = Median([&] { form.ShowRecords(); });
        QTableView bare;
        bare.setModel(new QStandardItemModel(&bare));
        bare.show();
        bareMs = Median([&] { BareFill(bare, *form.Grid.Model()); });
        {
            TCapturedLog log;
            loggedMs = Median([&] { form.ShowRecords(); });
        }
    }
    std::printf("ShowRecords_ms %.1f  bare_model_ms %.1f  ratio_b %.3f (goal 1.5)\n", showMs, bareMs, showMs / bareMs);
    std::printf("ShowRecords_log_on_ms %.1f  log_off_ms %.1f  ratio_c %.3f (goal 1.5)\n", loggedMs, showMs,
                loggedMs / showMs);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    TSuiteBenchProcess process(argc, argv);
    return process.Ready() ? Run() : 1;
}
