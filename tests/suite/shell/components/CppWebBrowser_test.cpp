/*
 * Exercises the web browser component with pages built by the HTML writer class and loaded from
 * memory. Loading runs asynchronously, so each test waits on DocumentComplete before reading the
 * page through JavaScript. BeforeNavigate2 is the owner's hook: it is not raised for loads the
 * component starts itself, but is raised for clicked links and history moves, and setting its flag
 * stops the move. Printing runs through a print dialog or a given printer, one job at a time, and
 * ends with PrintFinished.
 */
#include "configuration_suite/shell/components/CppWebBrowser.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWebEngineView>

#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"
#include "tests/suite/common/BrowserDriver.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// The page a report window writes: style sheet, image, heading, link.
void WritePage(THTMLBaseClass& page, const QString& heading, const QString& link = "ShowAllProducts") {
    page.WriteLine("<HTML><HEAD>");
    // The default style sheet supplies the H1 colour checked in the first test.
    page.WriteDefaultCSS();
    page.WriteLine("</HEAD><BODY>");
    page.WriteImage("db_explorer_48.bmp");
    page.WriteLine("<H1>" + heading + "</H1>");
    page.WriteBR();
    // The link target defaults to a plain name; the link test passes a real file name instead.
    page.WriteLink(link, "Show all products");
    page.WriteLine("</BODY></HTML>");
}

class CppWebBrowser : public testing::Test {
protected:
    // The browser is shown so its page renders and its elements can be clicked.
    void SetUp() override {
        browser.resize(400, 300);
        browser.show();
    }

    // The suite is declared before the browser, so it is built first and destroyed last.
    TScriptedSuite suite;
    TCppWebBrowser browser;
};

TEST_F(CppWebBrowser, PageFromMemoryKeepsItsStyleAndFindsItsImage) {
    QSignalSpy complete(&browser, &TCppWebBrowser::DocumentComplete);
    int asked = 0;
    QObject::connect(&browser, &TCppWebBrowser::BeforeNavigate2, [&](const QString&, bool*) { ++asked; });
    EXPECT_FALSE(browser.HasDocument());

    TOVISHTMLBaseClass page(suite.Variables.get());
    WritePage(page, QString::fromUtf8("Caf\xC3\xA9 \xC2\xB0" "C"));
    page.LoadInBrowser(&browser);
    // The first load shows "about:blank" first.
    EXPECT_TRUE(browser.HasDocument());
    EXPECT_EQ(browser.LocationURL(), "about:blank");
    // Each load is asynchronous, and every wait is bounded at 20 seconds.
    ASSERT_TRUE(complete.wait(20000));
    EXPECT_NE(browser.LocationURL(), "about:blank");
    // Neither the blank page nor the page itself went through the owner's hook.
    EXPECT_EQ(asked, 0);

    // The image must have loaded with a real width, which would fail if its relative name did not
    // resolve.
    EXPECT_EQ(Evaluate(browser, "document.images[0].complete && document.images[0].naturalWidth > 0").toBool(), true);
    EXPECT_EQ(Evaluate(browser, "getComputedStyle(document.querySelector('H1')).color").toString(), "rgb(240, 96, 0)");
    EXPECT_EQ(Evaluate(browser, "document.querySelector('H1').textContent").toString(),
              QString::fromUtf8("Caf\xC3\xA9 \xC2\xB0" "C"));

    // A second load replaces the page from the start of the bytes.
    TOVISHTMLBaseClass second(suite.Variables.get());
    WritePage(second, "Second");
    second.LoadInBrowser(&browser);
    ASSERT_TRUE(complete.wait(20000));
    // Exactly one H1 that reads Second shows that nothing of the first page's bytes was left.
    EXPECT_EQ(Evaluate(browser, "document.querySelectorAll('H1').length + document.querySelector('H1').textContent")
                  .toString(),
              "1Second");
}

TEST_F(CppWebBrowser, LoadShowsThePageUnderAnOwnerThatCancelsWhatItIsAsked) {
    QSignalSpy complete(&browser, &TCppWebBrowser::DocumentComplete);
    QStringList asked;
    // Every move the owner is asked about is cancelled. The load must still complete, which shows
    // the component's own load never passes through the hook.
    QObject::connect(&browser, &TCppWebBrowser::BeforeNavigate2, [&](const QString& url, bool* cancel) {
        asked << url;
        *cancel = true;
    });
    TOVISHTMLBaseClass page(suite.Variables.get());
    WritePage(page, "Owned");
    page.LoadInBrowser(&browser);
    // Neither the blank page nor the page file is the owner's to cancel.
    ASSERT_TRUE(complete.wait(20000));
    EXPECT_EQ(Evaluate(browser, "document.querySelector('H1').textContent").toString(), "Owned");
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(' ')).toStdString();
}

TEST_F(CppWebBrowser, ClickedLinkIsReportedAndStaysWhenCancelled) {
    QSignalSpy complete(&browser, &TCppWebBrowser::DocumentComplete);
    // The link target is a real file in the temp folder, so following it can complete.
    const QString next = QString::fromStdString(GetTempDirectory()) + "browser_test_next.htm";
    SaveBytesToFile(next, "<P>next</P>");
    TOVISHTMLBaseClass page(suite.Variables.get());
    WritePage(page, "Links", "browser_test_next.htm");
    page.LoadInBrowser(&browser);
    ASSERT_TRUE(complete.wait(20000));
    const QString shown = browser.LocationURL();

    QStringList asked;
    bool cancel = true;
    QObject::connect(&browser, &TCppWebBrowser::BeforeNavigate2, [&](const QString& url, bool* cancelled) {
        asked << url;
        *cancelled = cancel;
    });
    ClickElement(browser, "a");
    // The click raises the hook once, with the file URL of the target.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, 20000));
    EXPECT_EQ(asked[0], QUrl::fromLocalFile(next).toString());
    // Once cancelled, no new document arrives within half a second and the location is unchanged.
    EXPECT_FALSE(complete.wait(500));
    EXPECT_EQ(browser.LocationURL(), shown);

    // Let through, the link is followed.
    cancel = false;
    ClickElement(browser, "a");
    ASSERT_TRUE(complete.wait(20000));
    EXPECT_EQ(asked.size(), 2);
    // The location becomes the URL the hook was given.
    EXPECT_EQ(browser.LocationURL(), asked[1]);

    // History leads back to the page, through the hook.
    browser.GoBack();
    ASSERT_TRUE(complete.wait(20000));
    // Going back is also put to the owner, making three asks in all.
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(browser.LocationURL(), shown);
}

TEST_F(CppWebBrowser, PopupMenuReplacesTheBrowsersOwn) {
    QMenu menu;
    menu.addAction("Print");
    browser.SetPopupMenu(&menu);
    // Setting a menu switches the view to custom context menus; nullptr restores the default.
    EXPECT_EQ(browser.View()->contextMenuPolicy(), Qt::CustomContextMenu);
    // The signal is emitted directly, so no real right-click is needed to pop the menu.
    emit browser.View()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    browser.SetPopupMenu(nullptr);
    EXPECT_EQ(browser.View()->contextMenuPolicy(), Qt::DefaultContextMenu);
}

TEST_F(CppWebBrowser, PrintsToTheGivenPrinterAt300DpiAndSaysWhenDone) {
    QSignalSpy complete(&browser, &TCppWebBrowser::DocumentComplete);
    TOVISHTMLBaseClass page(suite.Variables.get());
    WritePage(page, "Printed");
    page.LoadInBrowser(&browser);
    ASSERT_TRUE(complete.wait(20000));

    // The dialog is offered a 300-dpi printer; cancelled, nothing prints.
    QSignalSpy finished(&browser, &TCppWebBrowser::PrintFinished);
    int offered = 0;
    // The dialog is rejected inside the modal callback, so Print returns without printing.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->printer()->resolution();
        dialog->reject();
    });
    browser.Print();
    EXPECT_EQ(offered, TCppWebBrowser::PrintResolution);
    EXPECT_EQ(finished.count(), 0);

    QTemporaryDir folder;
    const QString pdf = folder.filePath("page.pdf");
    auto printer = std::make_unique<QPrinter>();
    printer->setResolution(TCppWebBrowser::PrintResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    // PrintTo takes ownership of the printer. A second call is refused while this job runs.
    ASSERT_TRUE(browser.PrintTo(std::move(printer)));
    // One print at a time.
    EXPECT_FALSE(browser.PrintTo(std::make_unique<QPrinter>()));
    ASSERT_TRUE(finished.wait(20000));
    // The first argument of PrintFinished reports success.
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    // One page, put in as an image of the printer's resolution.
    QProcess images;
    // pdfimages -list prints two header lines, then one row per image. Column 0 is the page and
    // column 12 the horizontal resolution in ppi.
    images.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(images.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << lines.join('\n').toStdString();
    const QStringList first = lines.at(2).simplified().split(' ');
    EXPECT_EQ(first.at(0), "1");
    // The page image carries 300 ppi, the printer's resolution.
    EXPECT_EQ(first.at(12), "300") << lines.at(2).toStdString();
}

}  // namespace
