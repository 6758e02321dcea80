/*
 * Drives the splash component through the form it holds. Execute shows the form; a timer hides it
 * after SplashTime milliseconds unless TimerEnabled is false; Hide closes it at once. The version
 * label follows ShowVersion, and the software-name alignment decides the name label's geometry.
 */
#include "configuration_suite/shell/components/BLVSplash.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/FormSplash.h"

namespace {
QLabel* Label(const TBLVSplash& splash, const char* name) {
    return splash.FormSplash()->findChild<QLabel*>(name);
}
}  // namespace

TEST(BLVSplash, ShowsAndHidesAfterItsTime) {
    TBLVSplash splash;
    EXPECT_EQ(splash.SplashTime(), 2000);
    // A 50 ms time keeps the wait for hiding well inside the 2000 ms timeout.
    splash.SetSplashTime(50);
    splash.SetSoftwareName(QStringLiteral("Ovis Configuration Suite"));
    splash.Execute();
    EXPECT_TRUE(splash.FormSplash()->isVisible());
    EXPECT_EQ(Label(splash, "lblSoftware")->text(), "Ovis Configuration Suite");
    QTRY_VERIFY_WITH_TIMEOUT(!splash.FormSplash()->isVisible(), 2000);
    // The first tick stopped the timer: a second Execute shows it again.
    splash.TimerEnabled = false;
    splash.Execute();
    // 120 ms is past the 50 ms splash time, so a form still shown proves the timer is off.
    QTest::qWait(120);
    EXPECT_TRUE(splash.FormSplash()->isVisible());
    splash.Hide();
    EXPECT_FALSE(splash.FormSplash()->isVisible());
}

TEST(BLVSplash, ShowsTheFileVersionOnlyWhenAsked) {
    const QString program = QCoreApplication::applicationFilePath();
    for (bool showVersion : {false, true}) {
        TBLVSplash splash;
        splash.TimerEnabled = false;
        splash.ShowVersion = showVersion;
        // The test's own program is used so that a real file with a version exists.
        splash.SetFilename(program);
        EXPECT_EQ(splash.Filename(), program);
        EXPECT_EQ(splash.SoftwareVersion(), GetFileVersion(program));
        splash.Execute();
        EXPECT_EQ(Label(splash, "lblVersion")->isVisible(), showVersion);
    }
}

TEST(BLVSplash, LeftAlignmentSpansTheForm) {
    TBLVSplash splash;
    splash.SetSoftwareNameAlignment(Qt::AlignRight);
    EXPECT_EQ(splash.SoftwareNameAlignment(), Qt::AlignRight);
    EXPECT_EQ(Label(splash, "lblSoftware")->x(), 138);
    // Left alignment stretches the label across the whole form, whereas right alignment only moved
    // it to x 138.
    splash.SetSoftwareNameAlignment(Qt::AlignLeft);
    EXPECT_EQ(splash.SoftwareNameAlignment(), Qt::AlignLeft);
    EXPECT_EQ(Label(splash, "lblSoftware")->geometry(), QRect(0, 232, splash.FormSplash()->width(), 34));
}
