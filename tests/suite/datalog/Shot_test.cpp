/*
 * Two tests that only run code and check nothing. Window opens the download form over the product
 * rig, fetches every record and scrolls the grid to its right end. It then keeps the window on
 * screen for twelve seconds. LogCost times 15000 log calls, 15000 formattings of the current time
 * and 15000 bare readings of it, and prints the three durations in milliseconds to stderr.
 */
#include <gtest/gtest.h>
#include <QRadioButton>
#include <QToolButton>
#include <QTest>
#include <QTableView>
#include <QScrollBar>
#include "configuration_suite/datalog/FormDatalogDownload.h"
#include "tests/suite/datalog/DatalogProductRig.h"
TEST(Shot, Window) {
    TDatalogProduct product(19200);
    product.SetRing(40, 40, datalogrig::kMaskA);
    TFormDatalogDownload form(nullptr, product.Variables.get());
    form.show();
    form.resize(1240, 600);
    form.findChild<QRadioButton*>(QStringLiteral("rbFetchAll"))->click();
    form.findChild<QToolButton*>(QStringLiteral("btFetch"))->click();
    // The wait lets the fetch run before the scroll bar is moved.
    QTest::qWait(500);
    auto* view = form.findChild<QTableView*>("gridRecords");
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QTest::qWait(12000);
}
#include <chrono>
#include "tests/suite/common/CapturedLog.h"
#include "configuration_suite/shell/AdvLog.h"
#include "mbus/FormatSettings.h"
TEST(Shot, LogCost) {
    TCapturedLog log;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 15000; ++i) Log(AdvLog, LogCategory::Processing, "Converting a float");
    auto t1 = std::chrono::steady_clock::now();
    std::string s;
    for (int i = 0; i < 15000; ++i) s = FormatDateTime("hh.nn.ss.zzz", CurrentDateTime());
    auto t2 = std::chrono::steady_clock::now();
    double d = 0;
    // Summing into d keeps each reading of the time in use, so the third timing measures only
    // CurrentDateTime.
    for (int i = 0; i < 15000; ++i) d += CurrentDateTime();
    auto t3 = std::chrono::steady_clock::now();
    fprintf(stderr, "log %.1f ms, format+now %.1f ms, now %.1f ms\n",
            std::chrono::duration<double, std::milli>(t1 - t0).count(),
            std::chrono::duration<double, std::milli>(t2 - t1).count(),
            std::chrono::duration<double, std::milli>(t3 - t2).count());
}
