/*
 * Checks the wait form: ShowMessages shows it, starts its animation and sets the main label and
 * window title. The sub-message label shows only when a sub-message is given, hiding stops the
 * animation, and a later ShowMessages starts it again.
 */
#include "configuration_suite/shell/FormWait.h"

#include <gtest/gtest.h>

#include <QLabel>

TEST(FormWait, AnimatesWhileShownAndShowsSubMessageOnlyWhenGiven) {
    TFormWait wait(nullptr, nullptr);
    EXPECT_NE(wait.Animation().state(), QMovie::Running);

    wait.ShowMessages(QStringLiteral("Reading"), QStringLiteral("Area DeviceSpecific"));
    EXPECT_TRUE(wait.isVisible());
    EXPECT_EQ(wait.Animation().state(), QMovie::Running);
    EXPECT_EQ(wait.findChild<QLabel*>("lblMainMessage")->text(), "Reading");
    EXPECT_EQ(wait.windowTitle(), "Reading");
    EXPECT_TRUE(wait.findChild<QLabel*>("lblSubMessage")->isVisible());

    // The title follows the caption, as plain text.
    wait.ShowMessages(QStringLiteral("<B>Writing</B> &amp; checking"), QString());
    EXPECT_EQ(wait.windowTitle(), "Writing & checking");
    EXPECT_FALSE(wait.findChild<QLabel*>("lblSubMessage")->isVisible());

    // hide() alone, without any other call, must stop the movie.
    wait.hide();
    EXPECT_NE(wait.Animation().state(), QMovie::Running);
    wait.ShowMessages(QStringLiteral("Again"), QStringLiteral("sub"));
    EXPECT_TRUE(wait.findChild<QLabel*>("lblSubMessage")->isVisible());
    EXPECT_EQ(wait.Animation().state(), QMovie::Running);
}
