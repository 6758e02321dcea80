/*
 * Implements the browser helpers with nested event loops. Evaluate spins a QEventLoop until the
 * runJavaScript callback answers or 20 s pass. ClickElement uses it to find an element's centre,
 * then sends a real mouse press to the view. PrintToPdf waits for PrintFinished, then opens the
 * written PDF to count pages and look for ink.
 */
#include "tests/suite/common/BrowserDriver.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QPdfDocument>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "configuration_suite/shell/components/CppWebBrowser.h"

QVariant Evaluate(TCppWebBrowser& browser, const QString& script) {
    // Stays an invalid QVariant when the timeout ends the loop before the page answers.
    QVariant result;
    QEventLoop loop;
    browser.View()->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    // Because the timer takes the loop as its context, it is dropped with the loop if the script
    // answered first.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

void ClickElement(TCppWebBrowser& browser, const QString& selector) {
    // The selector is pasted between double quotes in the script, so it must not itself contain a
    // double quote. When nothing matches, the script throws, the list comes back empty, and the
    // assertion below fails.
    const QVariantList at = Evaluate(browser, "(function() { const r = document.querySelector(\"" + selector +
                                                  "\").getBoundingClientRect();"
                                                  " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                .toList();
    ASSERT_EQ(at.size(), 2) << selector.toStdString();
    // The click goes to the focus proxy, the widget that receives the web view's input, at the
    // centre truncated to whole pixels.
    QTest::mouseClick(browser.View()->focusProxy(), Qt::LeftButton, {},
                      QPoint(int(at[0].toDouble()), int(at[1].toDouble())));
}

TPrintedPdf PrintToPdf(TCppWebBrowser& browser, const QString& path) {
    TPrintedPdf printed;
    auto printer = std::make_unique<QPrinter>();
    printer->setResolution(TCppWebBrowser::PrintResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    // The spy is attached before PrintTo so that a PrintFinished emitted during the call is still
    // caught.
    QSignalSpy finished(&browser, &TCppWebBrowser::PrintFinished);
    if (!browser.PrintTo(std::move(printer)) || !finished.wait(20000)) return printed;
    // The first argument of the first emission is the success flag.
    printed.Finished = finished.at(0).at(0).toBool();
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None) return printed;
    printed.Pages = document.pageCount();
    if (printed.Pages == 0) return printed;
    // Only the first page is rendered, at 300×400. Scanning stops at the first pixel whose grey
    // level is below 128.
    const QImage page = document.render(0, QSize(300, 400));
    for (int y = 0; y < page.height() && !printed.Inked; ++y)
        for (int x = 0; x < page.width() && !printed.Inked; ++x) printed.Inked = qGray(page.pixel(x, y)) < 128;
    return printed;
}
