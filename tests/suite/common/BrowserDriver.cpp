#include "tests/suite/common/BrowserDriver.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "configuration_suite/shell/components/CppWebBrowser.h"

QVariant Evaluate(TCppWebBrowser& browser, const QString& script) {
    QVariant result;
    QEventLoop loop;
    browser.View()->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

void ClickElement(TCppWebBrowser& browser, const QString& selector) {
    const QVariantList at = Evaluate(browser, "(function() { const r = document.querySelector(\"" + selector +
                                                  "\").getBoundingClientRect();"
                                                  " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                .toList();
    ASSERT_EQ(at.size(), 2) << selector.toStdString();
    QTest::mouseClick(browser.View()->focusProxy(), Qt::LeftButton, {},
                      QPoint(int(at[0].toDouble()), int(at[1].toDouble())));
}
