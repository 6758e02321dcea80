/*
 * Drives the database explorer window against a database server shared by this process, which is
 * filled with the explorer data set before each test. The window cancels clicked links that carry
 * command names and then navigates to a page file it renders, so each click shows up as a
 * cancelled request followed by a passed one. The history and home buttons navigate straight to
 * page files. A test skips when the loan finds the server already taken.
 */
#include "configuration_suite/shell/FormDatabase.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPrintDialog>
#include <QTest>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/ToolWindows.h"
#include "configuration_suite/shell/components/CppWebBrowser.h"
#include "tests/suite/common/BrowserDriver.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/SuiteRig.h"
#include "tests/suite/database/rig/DatabaseRig.h"
#include "tests/suite/database/rig/ExplorerRig.h"

namespace {

// Ends this process's server before the test main removes the program folder.
class SharedDatabaseEnd : public testing::Environment {
public:
    // A global environment's TearDown runs once after all the tests, so the server ends after
    // every test in this process.
    void TearDown() override { EndSharedDatabase(); }
};
[[maybe_unused]] testing::Environment* const Registered = testing::AddGlobalTestEnvironment(new SharedDatabaseEnd);

class FormDatabaseTest : public testing::Test {
protected:
    static void SetUpTestSuite() { UsePrivateTemporaryFolder(); }

    void SetUp() override {
        // The loan yields no database when this process's server is already held.
        if (loan.Database() == nullptr) GTEST_SKIP() << "the server of this process is taken; run each test alone (ctest)";
        ASSERT_TRUE(FillExplorerSet(loan.Database()->MySQL));
    }

    TScriptedSuite suite;
    TDatabaseLoan loan{*suite.Variables};
};

TEST_F(FormDatabaseTest, ClickedLinksAreRenderedAndHistoryStepsOnePage) {
    TFormDatabase form(nullptr, suite.Variables.get());
    EXPECT_EQ(form.windowTitle(), "Database explorer");
    EXPECT_EQ(form.size(), QSize(726, 518));
    auto* browser = form.findChild<TCppWebBrowser*>("mozilla");
    ASSERT_NE(browser, nullptr);
    // What the browser asked, and whether the window cancelled it.
    QStringList asked;
    // Records the last path segment of each request and whether the window cancelled it: command
    // links are expected to be cancelled and page files to pass.
    QObject::connect(browser, &TCppWebBrowser::BeforeNavigate2, [&](const QString& url, bool* cancel) {
        asked << url.section('/', -1) + (*cancel ? " cancelled" : " passed");
    });
    // Until the page file is shown whole, its images included.
    const auto waitFor = [&](const QString& file) {
        QString state;
        // Polls up to 400 times with 50 ms waits, about 20 seconds, until the browser reports the
        // file name, a complete document and every image loaded with a nonzero width.
        for (int i = 0; i < 400; ++i) {
            state = Evaluate(*browser, "document.URL.split('/').pop() + ' ' + document.readyState + ' ' +"
                                       " Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)")
                        .toString();
            if (state == file + " complete true") return true;
            QTest::qWait(50);
        }
        ADD_FAILURE() << state.toStdString() << " after " << asked.join(", ").toStdString();
        return false;
    };
    const auto button = [&](const char* name) { form.findChild<QAbstractButton*>(name)->click(); };

    // A wait cursor is set first to check that showing the window removes it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    form.show();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(waitFor("dbexp_main.htm"));
    EXPECT_EQ(asked, QStringList{"dbexp_main.htm passed"});
    // Once each page has loaded, the navigation flag is back to false.
    EXPECT_FALSE(suite.Variables->GetAllowNavigation());
    // No history yet.
    button("btPreviousPage");
    // Previous with no history leaves both the page and the flag unchanged.
    EXPECT_FALSE(suite.Variables->GetAllowNavigation());

    asked.clear();
    ClickElement(*browser, "a[href='ShowAllProducts']");
    ASSERT_TRUE(waitFor("all_products.htm"));
    EXPECT_EQ(asked, (QStringList{"ShowAllProducts cancelled", "all_products.htm passed"}));
    EXPECT_FALSE(suite.Variables->GetAllowNavigation());

    // The first product's number holds quotes and blanks, which the browser encodes.
    asked.clear();
    ClickElement(*browser, "a[href^='ShowProduct']");
    // The page file name replaces the quotes and blanks of that number with underscores.
    ASSERT_TRUE(waitFor("product_1__OR__1.htm"));
    EXPECT_EQ(asked, (QStringList{"ShowProduct?ManufacturerNumber=1%22 OR %221 cancelled", "product_1__OR__1.htm passed"}));

    asked.clear();
    button("btPreviousPage");
    ASSERT_TRUE(waitFor("all_products.htm"));
    button("btNextPage");
    ASSERT_TRUE(waitFor("product_1__OR__1.htm"));
    button("btPreviousPage");
    ASSERT_TRUE(waitFor("all_products.htm"));
    // History moves one page per click and produces only passed requests, since no command link is
    // involved.
    EXPECT_EQ(asked, (QStringList{"all_products.htm passed", "product_1__OR__1.htm passed", "all_products.htm passed"}));
    EXPECT_FALSE(suite.Variables->GetAllowNavigation());

    asked.clear();
    ClickElement(*browser, "a[href='ShowProduct?ManufacturerNumber=00009012']");
    ASSERT_TRUE(waitFor("product_00009012.htm"));
    EXPECT_EQ(asked, (QStringList{"ShowProduct?ManufacturerNumber=00009012 cancelled", "product_00009012.htm passed"}));

    // The stored configuration, then the main page again.
    asked.clear();
    ClickElement(*browser, "a[href^='ShowConfig']");
    ASSERT_TRUE(waitFor("config_5.htm"));
    button("btHome");
    ASSERT_TRUE(waitFor("dbexp_main.htm"));
    // A configuration link carries the manufacturer number, the config id and the product type as
    // query parameters.
    EXPECT_EQ(asked, (QStringList{"ShowConfig?ManufacturerNumber=00009012&ConfigID=5&ProductType=2 cancelled",
                                  "config_5.htm passed", "dbexp_main.htm passed"}));
}

TEST_F(FormDatabaseTest, PrintAsksForThePrinterFirst) {
    TFormDatabase form(nullptr, suite.Variables.get());
    form.show();
    bool asked = false;
    // The handler runs when a modal window opens; rejecting that window lets the click return.
    WhenModal([&](QWidget* modal) {
        asked = qobject_cast<QPrintDialog*>(modal) != nullptr;
        static_cast<QDialog*>(modal)->reject();
    });
    form.findChild<QAbstractButton*>("btPrint")->click();
    EXPECT_TRUE(asked);
}

TEST_F(FormDatabaseTest, TheFramesOpenTheExplorerByItsName) {
    // The explorer is available under its class name, and checking this raises no UI event.
    EXPECT_TRUE(suite.Variables->ToolWindows->Available(QStringLiteral("TFormDatabase")));
    EXPECT_TRUE(suite.Ui.Events.isEmpty());
}

}  // namespace
