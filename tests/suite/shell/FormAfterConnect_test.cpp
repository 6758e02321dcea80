/*
 * Tests the form that shows the connected product after a connect. ShowProduct does not return
 * until the display ends, either after kDisplayTime or at once when its image is clicked, and the
 * form stays modal while it runs. Time runs on a manual clock, so the measured duration is exact
 * rather than wall time.
 */
#include "configuration_suite/shell/FormAfterConnect.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "platform/Clock.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

using std::chrono::milliseconds;

class FormAfterConnectTest : public ::testing::Test {
protected:
    // The milliseconds the display lasted on the manual clock.
    int64_t ShowProduct(const QString& fabricationNumber = QStringLiteral("12345678")) {
        const auto start = platform::steadyNow();
        Form.ShowProduct(PRODUCTTYPE_COMPACT_REMOVABLE, fabricationNumber, QStringLiteral("19"), QStringLiteral("45"));
        return std::chrono::duration_cast<milliseconds>(platform::steadyNow() - start).count();
    }

    platform::ManualClock Clock;
    // Members are built in declaration order, so the manual clock is installed before the suite
    // and the form that read time.
    platform::ScopedClock UseClock{Clock};
    TScriptedSuite Suite;
    TFormAfterConnect Form{nullptr, Suite.Variables.get()};
};

TEST_F(FormAfterConnectTest, ShowsTheProductForThreeSecondsThenHides) {
    EXPECT_EQ(ShowProduct(), TFormAfterConnect::kDisplayTime);
    // The label joins the type name, the two versions in brackets and the fabrication number,
    // separated by three blanks.
    EXPECT_EQ(Form.findChild<QLabel*>("lblMainMessage")->text(), QStringLiteral("KT Wave 2   [19-45]   [12345678]"));
    EXPECT_FALSE(Form.isVisible());
    EXPECT_FALSE(Form.Closed);
}

TEST_F(FormAfterConnectTest, AClickOnTheImageEndsTheDisplayAtOnce) {
    // ShowProduct runs its own event loop, so the click is queued to run inside that loop while
    // the form is shown.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(Form.isVisible());
        QTest::mouseClick(Form.findChild<QLabel*>("Image1"), Qt::LeftButton);
    });
    EXPECT_LE(ShowProduct(), TFormAfterConnect::kPassTime);
    EXPECT_TRUE(Form.Closed);
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(FormAfterConnectTest, TheProductTextsAreEscaped) {
    // The label takes rich text, so markup characters in the product texts are escaped and appear
    // as typed.
    ShowProduct(QStringLiteral("<b>1&2</b>"));
    EXPECT_EQ(Form.findChild<QLabel*>("lblMainMessage")->text(),
              QStringLiteral("KT Wave 2   [19-45]   [&lt;b&gt;1&amp;2&lt;/b&gt;]"));
}

TEST_F(FormAfterConnectTest, NoOtherWindowTakesAClickDuringTheDisplay) {
    QPushButton other(QStringLiteral("Other"));
    other.show();
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    const auto clickOther = [&] {
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
    };
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &Form);
        clickOther();
    });
    ShowProduct();
    EXPECT_EQ(clicks, 0);
    // The same click reaches the window once the display has ended.
    clickOther();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
