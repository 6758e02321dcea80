// The modem thread connects while the window thread reads the record.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/suite/common/SuiteRig.h"

namespace {

// Runs 200 connects on a second thread while this thread keeps reading the shared record and the
// ActiveX pointer, so neither may ever be seen half written.
TEST(OrvexClassThreads, ConnectOnAnotherThreadWhileTheRecordIsRead) {
    TScriptedSuite suite;
    suite.Control.Script().ProductType = PRODUCTTYPE_ADVANCED;
    suite.Control.Script().MetrologicalVersion = QStringLiteral("10");
    suite.Control.Script().ApplicativeVersion = QStringLiteral("21");
    // Set only after the modem loop ends; the reading loop polls it from another thread, so it is
    // atomic.
    std::atomic<bool> done{false};
    std::thread modem([&] {
        for (int i = 0; i < 200; ++i) {
            EXPECT_TRUE(suite.Variables->OrvexClass->OrvexConnect(1200, false));
            EXPECT_NE(suite.Variables->GetActiveX(), nullptr);
        }
        done = true;
    });
    while (!done) {
        const TConnectedProduct& product = *suite.Variables->ConnectedProduct;
        const int version = product.GetVersionNumber();
        // A reader may catch the record before the first connect fills it (0) or after it (0x1021,
        // the value the test expects from the scripted versions); any other value is a torn read.
        EXPECT_TRUE(version == 0 || version == 0x1021);
        if (suite.Variables->Connected) {
            EXPECT_TRUE(product.IsAdvanced());
        }
        EXPECT_NE(suite.Variables->GetActiveX(), nullptr);
    }
    modem.join();
    // After join every connect has finished, so the record must be complete.
    EXPECT_TRUE(suite.Variables->Connected);
    EXPECT_EQ(suite.Variables->ConnectedProduct->GetVersionNumber(), 0x1021);
}

}  // namespace
