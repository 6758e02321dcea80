/*
 * Checks the shaded shape widget by rendering it into an image and reading single pixels. The 110
 * by 25 default gives a 108 by 23 box with a one-pixel dark frame, a light fill and a dark shadow
 * offset by two pixels. The layout function is tested on its own for where caption and glyph go,
 * and the same positions are then looked for in a render. Styles are checked both through the
 * palette and through the painted frame and fill.
 */
#include "configuration_suite/shell/components/BLVShadedShape.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The image is pre-filled with this colour, so any pixel still holding it was left untouched by
// the shape.
const QColor kBackground(0xFF, 0x00, 0xFF);
const QColor kDarkBlue(0x00, 0x33, 0x66);
const QColor kLightBlue(0xC1, 0xEB, 0xFF);
const QColor kGlyph(0x00, 0xC0, 0x00);

// Only DrawChildren is passed, so no window background is drawn and uncovered pixels keep the
// fill.
QImage Render(TBLVShadedShape& shape) {
    QImage image(shape.size(), QImage::Format_RGB32);
    image.fill(kBackground);
    shape.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The leftmost column holding a pixel of the caption's colour inside the box.
int FirstTextColumn(const QImage& image, int boxWidth, int boxHeight) {
    // Both loops skip the outermost row and column on each side, which hold the frame. Anything
    // that is neither fill nor glyph counts as caption, and -1 means the box holds no such pixel.
    for (int x = 1; x < boxWidth - 1; ++x) {
        for (int y = 1; y < boxHeight - 1; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c != kLightBlue && c != kGlyph) return x;
        }
    }
    return -1;
}

}  // namespace

TEST(BLVShadedShape, PaintsFrameShadowAndInnerBox) {
    struct Pixel {
        int x, y;
        QColor colour;
    };
    // The box spans 0..107 by 0..22. The shadow covers columns 108..109 and rows 23..24, starting
    // two pixels in, so (108,0), (109,1), (0,23) and (1,24) stay background.
    const Pixel pixels[] = {
        {0, 0, kDarkBlue},     {107, 0, kDarkBlue},    {0, 22, kDarkBlue},     // box corners
        {1, 1, kLightBlue},    {106, 21, kLightBlue},  {50, 12, kLightBlue},   // inner box
        {107, 22, kDarkBlue},  {50, 22, kDarkBlue},    {107, 10, kDarkBlue},   // one-pixel frame
        {109, 24, kDarkBlue},  {108, 2, kDarkBlue},    {2, 24, kDarkBlue},     // shadow
        {108, 0, kBackground}, {109, 1, kBackground},                          // above the shadow
        {0, 23, kBackground},  {1, 24, kBackground},                           // beside it
    };
    TBLVShadedShape shape;
    ASSERT_EQ(shape.size(), QSize(110, 25));
    const QImage image = Render(shape);
    for (const Pixel& p : pixels) {
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(BLVShadedShape, PlacesCaptionAndGlyph) {
    struct Case {
        QSize glyph;
        int textLeft;
        QPoint glyphAt;
    };
    // A 16-pixel glyph moves the caption right by its width, from 9 to 25. It sits at y 3,
    // centring its 16 rows in the 23-row box; with no glyph that y would be 11.
    const Case cases[] = {{QSize(0, 0), 9, QPoint(4, 11)}, {QSize(16, 16), 25, QPoint(4, 3)}};
    for (const Case& c : cases) {
        const TShadedShapeLayout layout = ShadedShapeLayout(QSize(110, 25), 2, 1, 4, c.glyph);
        EXPECT_EQ(layout.Text, QRect(QPoint(c.textLeft, 0), QPoint(107, 22)));
        if (!c.glyph.isEmpty()) {
            EXPECT_EQ(layout.Glyph, c.glyphAt);
        }

        TBLVShadedShape shape;
        shape.setText(QStringLiteral("Classic"));
        if (!c.glyph.isEmpty()) {
            QPixmap glyph(c.glyph);
            glyph.fill(kGlyph);
            shape.SetGlyph(glyph);
        }
        const QImage image = Render(shape);
        const int first = FirstTextColumn(image, 108, 23);
        EXPECT_GE(first, c.textLeft);
        // Two pixels of slack allow for blank space before the first letter's ink.
        EXPECT_LE(first, c.textLeft + 2);
        if (!c.glyph.isEmpty()) {
            // The glyph's corners (4,3) and (19,18) are painted, and the pixels just outside them
            // keep the fill.
            EXPECT_EQ(image.pixelColor(4, 3), kGlyph);
            EXPECT_EQ(image.pixelColor(19, 18), kGlyph);
            EXPECT_EQ(image.pixelColor(3, 3), kLightBlue);
            EXPECT_EQ(image.pixelColor(20, 19), kLightBlue);
        }
    }
}

TEST(BLVShadedShape, StylesSetFrameFillAndFontColours) {
    TBLVShadedShape shape;
    EXPECT_EQ(shape.palette().color(QPalette::WindowText), kDarkBlue);
    // The orange style changes frame and font colour together and fills the box white.
    shape.SetShapeStyle(stOrange);
    EXPECT_EQ(shape.palette().color(QPalette::WindowText), QColor(0xFF, 0x66, 0x00));
    QImage image = Render(shape);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0xFF, 0x66, 0x00));
    EXPECT_EQ(image.pixelColor(50, 3), QColor(Qt::white));

    QPalette palette = shape.palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    shape.setPalette(palette);
    // The white style keeps a font colour the caller set, here red, yet still paints a dark blue
    // frame.
    shape.SetShapeStyle(stWhite);
    EXPECT_EQ(shape.palette().color(QPalette::WindowText), QColor(Qt::red));
    image = Render(shape);
    EXPECT_EQ(image.pixelColor(0, 0), kDarkBlue);
    EXPECT_EQ(image.pixelColor(50, 3), QColor(Qt::white));

    // AutoSize stays off even when asked.
    shape.SetAutoSize(true);
    EXPECT_FALSE(shape.AutoSize());
}
