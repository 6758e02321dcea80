// The all-products page of the database explorer for 1,000 and 10,000
// products with five stored configurations each, per sort: the SQL, the build
// of the products table, the write of the page file and the browser's load and
// layout, printed apart; then the whole (Navigate until the page is laid out)
// against the bare browser engine loading the same page file in the same run.
// Goal: whole / bare <= 1.2. Runs offscreen in a scratch program folder; each
// time is the least of kRepeats runs (the engine's times vary with the
// machine's load), the other view showing a blank page meanwhile.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "configuration_suite/database/DatabaseExplorer.h"
#include "configuration_suite/database/MySQLQuery.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/OrvexLoader.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/CppWebBrowser.h"
#include "mbus/ConversionTools.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

constexpr int kConfigsPerProduct = 5;
constexpr int kRepeats = 3;

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// N products of every type, five configurations each, read, and written for four in five.
bool FillProducts(MYSQL* mysql, int products) {
    for (const char* table : {"IUConfigsRead", "IUConfigsWrite", "IUConfigs", "KnownProducts"})
        if (!Exec(mysql, std::string("DELETE FROM ") + table)) return false;
    constexpr int kBatch = 1000;
    for (int first = 1; first <= products; first += kBatch) {
        std::string known, configs, reads, writes;
        for (int i = first; i < first + kBatch && i <= products; ++i) {
            const std::string id = std::to_string(i);
            const std::string number = std::string(8 - id.size(), '0') + id;
            const std::string day = "'2026-" + TwoDigits(1 + i % 12) + "-" + TwoDigits(1 + i % 28) + " " +
                                    TwoDigits(i % 24) + ":" + TwoDigits(i % 60) + ":00'";
            known += std::string(known.empty() ? "" : ",") + "('" + number + "'," + std::to_string(i % 9) + "," +
                     std::to_string(i % 13) + ",'00000001',1," + std::to_string(i % 7) + ",0,3," + day + ")";
            for (int k = 0; k < kConfigsPerProduct; ++k) {
                const std::string config = std::to_string((i - 1) * kConfigsPerProduct + k + 1);
                configs += std::string(configs.empty() ? "" : ",") + "(" + config + ",'" + number + "',1)";
                reads += std::string(reads.empty() ? "" : ",") + "(" + config + "," + day + ",1)";
                if (k < 4) writes += std::string(writes.empty() ? "" : ",") + "(" + config + "," + day + ",1)";
            }
        }
        if (!Exec(mysql, "INSERT INTO KnownProducts VALUES" + known) ||
            !Exec(mysql, "INSERT INTO IUConfigs VALUES" + configs) ||
            !Exec(mysql, "INSERT INTO IUConfigsRead(CONFIGREAD_Config,CONFIGREAD_Date,CONFIGREAD_Application) VALUES" +
                             reads) ||
            !Exec(mysql, "INSERT INTO IUConfigsWrite(CONFIGWRITE_Config,CONFIGWRITE_Date,CONFIGWRITE_Application) VALUES" +
                             writes))
            return false;
    }
    return true;
}

// Until the view has loaded its page and laid it out; false after 120 s.
bool WaitLoadedAndLaidOut(QWebEngineView& view) {
    QEventLoop loop;
    bool loaded = false;
    const auto connection = QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    if (!loaded) return false;
    bool laidOut = false;
    view.page()->runJavaScript(QStringLiteral("document.body.offsetHeight"), [&](const QVariant& height) {
        laidOut = height.toInt() > 0;
        loop.quit();
    });
    loop.exec();
    return laidOut;
}

// An empty page in place of the big one, so that it costs nothing meanwhile.
void ShowBlank(QWebEngineView& view) {
    view.setHtml(QStringLiteral("<HTML></HTML>"));
    WaitLoadedAndLaidOut(view);
}

double Ms(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    // A scratch program folder (database, page images) and temporary folder (page files).
    std::string program = (std::filesystem::temp_directory_path() / "ovis-explorer-bench-XXXXXX").string();
    if (mkdtemp(program.data()) == nullptr) return 2;
    setenv("OVIS_PROGRAM_DIR", program.c_str(), 1);
    setenv("OVIS_REGISTRY_DIR", (program + "/registry").c_str(), 1);
    std::filesystem::create_directories(program + "/tmp");
    setenv("TMPDIR", (program + "/tmp").c_str(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

    int result = 0;
    {
        QApplication application(argc, argv);
        TApplicationVariables variables(nullptr, nullptr, [] { return NullOrvexControl(); });
        if (!variables.Database->ConnectMySQL()) {
            std::fprintf(stderr, "the database did not start\n");
            return 1;
        }
        MYSQL* mysql = variables.Database->MySQL;
        TDatabaseExplorer explorer(&variables);
        TCppWebBrowser browser;
        QWebEngineView bare;
        for (QWidget* view : {static_cast<QWidget*>(&browser), static_cast<QWidget*>(&bare)}) {
            view->resize(726, 480);
            view->show();
        }
        const QString pageFile = QString::fromStdString(GetTempDirectory()) + QStringLiteral("all_products.htm");
        const QString writeFile = QString::fromStdString(GetTempDirectory()) + QStringLiteral("bench_write.htm");

        for (int products : {1000, 10000}) {
            QElapsedTimer fill;
            fill.start();
            if (!FillProducts(mysql, products)) {
                result = 1;
                break;
            }
            std::printf("\n%d products, %d configurations each (filled in %.0f ms)\n", products, kConfigsPerProduct,
                        Ms(fill));
            std::printf("%-22s %8s %8s %8s %12s | %9s %9s %6s\n", "sort", "SQL", "build", "write", "load+layout",
                        "whole", "bare", "ratio");
            // The engines' first pages are slower: one of each before measuring.
            explorer.Navigate(QStringLiteral("ShowAllProducts"), &browser);
            WaitLoadedAndLaidOut(*browser.View());
            bare.load(QUrl::fromLocalFile(pageFile));
            WaitLoadedAndLaidOut(bare);

            for (int sort = 0; sort < 8; ++sort) {
                const auto sortType = static_cast<TProductSortType>(sort);
                double sql = 1e12, build = 1e12, write = 1e12, loadAndLayout = 1e12, whole = 1e12, bareTime = 1e12;
                bool shown = true;
                for (int repeat = 0; repeat < kRepeats; ++repeat) {
                    // The parts, one by one.
                    QElapsedTimer timer;
                    timer.start();
                    TMySQLQuery query(mysql);
                    query.Open(TDatabaseExplorer::AllProductsQuery(sortType));
                    sql = std::min(sql, Ms(timer));
                    if (query.RecordCount != products) result = 1;
                    timer.restart();
                    TOVISHTMLBaseClass page(&variables);
                    explorer.ShowTableProductsFromQuery(query, page, sortType);
                    build = std::min(build, Ms(timer));
                    timer.restart();
                    SaveBytesToFile(writeFile, page.Stream.data());
                    write = std::min(write, Ms(timer));

                    // The whole, as the window shows the page.
                    ShowBlank(bare);
                    timer.restart();
                    explorer.Navigate(
                        QStringLiteral("ShowAllProducts?Sort=") + TDatabaseExplorer::SortTypeName(sortType), &browser);
                    QElapsedTimer load;
                    load.start();
                    shown = WaitLoadedAndLaidOut(*browser.View()) && shown;
                    loadAndLayout = std::min(loadAndLayout, Ms(load));
                    whole = std::min(whole, Ms(timer));

                    // The bare engine on the same page file.
                    ShowBlank(*browser.View());
                    timer.restart();
                    bare.load(QUrl::fromLocalFile(pageFile));
                    shown = WaitLoadedAndLaidOut(bare) && shown;
                    bareTime = std::min(bareTime, Ms(timer));
                }
                if (!shown) result = 1;

                std::printf("%-22s %8.1f %8.1f %8.1f %12.1f | %9.1f %9.1f %6.2f%s\n",
                            TDatabaseExplorer::SortTypeName(sortType).toStdString().c_str(), sql, build, write,
                            loadAndLayout, whole, bareTime, whole / bareTime, shown ? "" : " (not shown)");
                std::fflush(stdout);
            }
        }
        variables.Database->DisconnectMySQL();
    }
    std::error_code ignored;
    std::filesystem::remove_all(program, ignored);
    return result;
}
