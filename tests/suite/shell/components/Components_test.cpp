// The small components: themed tool button, auto-sized bit button, about box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include "configuration_suite/shell/components/BLVAboutBox.h"
#include "configuration_suite/shell/components/BLVAdvToolButton.h"
#include "configuration_suite/shell/components/BlvBitBtn.h"
#include "tests/suite/common/ModalDriver.h"

TEST(BLVAdvToolButton, ThemesSetColourAndHotColour) {
    TBLVAdvToolButton button;
    EXPECT_EQ(button.BLVTheme(), btGreyTheme);
    EXPECT_EQ(button.BorderColor(), QColor(0x00, 0x33, 0x66));
    EXPECT_EQ(button.BorderHotColor(), QColor(0xFF, 0x33, 0x00));
    EXPECT_TRUE(button.Rounded());
    EXPECT_EQ(button.Version(), "1.1");

    button.SetBLVTheme(btWhiteTheme);
    EXPECT_EQ(button.BLVTheme(), btWhiteTheme);
    EXPECT_EQ(button.Color(), QColor(Qt::white));
    EXPECT_EQ(button.ColorHot(), QColor(0xC1, 0xEB, 0xFF));

    button.SetBLVTheme(btGreyTheme);
    // The grey theme takes its fill from the application palette, so this check holds under
    // whatever style the test runs with.
    EXPECT_EQ(button.Color(), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(button.ColorHot(), QColor(0xC7, 0xC7, 0xCA));

    // A theme number out of range leaves the grey theme in place, with its hot colour.
    button.SetBLVTheme(7);
    EXPECT_EQ(button.BLVTheme(), btGreyTheme);
    EXPECT_EQ(button.ColorHot(), QColor(0xC7, 0xC7, 0xCA));
}

TEST(BlvBitBtn, AutoSizeFitsCaptionAndGlyph) {
    // For text 40 by 13, a 16 by 16 glyph adds 23 to the width (63) and lifts the height to 20.
    // With no glyph the width is 40 + 15 = 55 and the height stays 13. Text already 20 high keeps
    // 20.
    EXPECT_EQ(BitBtnAutoSize(QSize(40, 13), QSize(16, 16)), QSize(63, 20));
    EXPECT_EQ(BitBtnAutoSize(QSize(40, 13), QSize(0, 0)), QSize(55, 13));
    EXPECT_EQ(BitBtnAutoSize(QSize(40, 20), QSize(16, 16)), QSize(63, 20));

    TBlvBitBtn button;
    button.resize(200, 50);
    button.SetCaption(QStringLiteral("Apply"));
    EXPECT_EQ(button.size(), QSize(200, 50));  // AutoSize off
    button.SetAutoSize(true);
    const QFontMetrics metrics(button.font());
    // Turning AutoSize on resizes at once by the no-glyph rule: caption advance plus 15 wide, one
    // font line high.
    EXPECT_EQ(button.size(), QSize(metrics.horizontalAdvance("Apply") + 15, metrics.height()));
}

TEST(BLVAboutBox, ShowsItsTextsAndShrinksWithoutMoreInfo) {
    struct Case {
        bool moreInfo;
        int height;
        int buttonsTop;
    };
    // Hiding the more-info memo takes 67 pixels off the form height and moves the button panel up
    // by 69.
    for (const Case c : {Case{false, 164, 121}, Case{true, 231, 190}}) {
        TBLVAboutBox about;
        about.Caption = QStringLiteral("About");
        about.SubBelvion1 = QStringLiteral("Ovis Configuration Suite");
        about.MoreInfoVisible = c.moreInfo;
        about.SetMoreInfoItems({"one", "two"});
        int helps = 0;
        int closes = 0;
        // The counters record the signals fired while the modal form was open.
        QObject::connect(&about, &TBLVAboutBox::OnHelp, [&] { ++helps; });
        QObject::connect(&about, &TBLVAboutBox::OnClose, [&] { ++closes; });
        int height = 0, top = 0;
        QString line;
        bool memoShown = false;
        WhenModal([&](QWidget* modal) {
            height = modal->height();
            top = modal->findChild<QWidget*>("PanelButtons")->y();
            line = modal->findChild<QLabel*>("SubBelvion1")->text();
            memoShown = modal->findChild<QPlainTextEdit*>("MoreInfo")->isVisible();
            ClickChild(modal, "btHelp");  // disabled: no event
            ClickChild(modal, "btClose");
        });
        about.Execute();
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(top, c.buttonsTop);
        EXPECT_EQ(line, "Ovis Configuration Suite");
        EXPECT_EQ(memoShown, c.moreInfo);
        EXPECT_EQ(helps, 0);
        EXPECT_EQ(closes, 1);
        // Execute releases its form before returning.
        EXPECT_EQ(about.AboutBoxForm(), nullptr);
    }
}
