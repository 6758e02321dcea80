/*
 * Draws a label as a box in the frame colour, laid over a shadow in the same colour that is
 * shifted by the shadow offset. Inside it come a fill one pixel in from the box edge, an optional
 * glyph at the left, and the label text after the glyph. ShadedShapeLayout derives every rectangle
 * from the widget size and the settings. paintEvent recomputes the layout on every paint, so the
 * setters only store a value and call update. The style chooses the frame, fill and text colours;
 * the text colour is kept in the palette's WindowText, and paintEvent reads it back from there.
 */
#include "configuration_suite/shell/components/BLVShadedShape.h"

#include <QPainter>

namespace {
const QColor kDarkBlue(0x00, 0x33, 0x66);
const QColor kOrange(0xFF, 0x66, 0x00);
const QColor kLightBlue(0xC1, 0xEB, 0xFF);
}  // namespace

// Example with size 110x25, shadow 2, text margin 1, glyph margin 4 and a 16x16 glyph: Shadow
// (2,2)-(109,24), Box (0,0)-(107,22), Inner (1,1)-(106,21), text from x 16+1+8=25, glyph at (4,
// 23/2-8 = 3).
TShadedShapeLayout ShadedShapeLayout(QSize size, int shadowOffset, int textLeftMargin, int glyphMargin,
                                     QSize glyph) {
    const int w = size.width();
    const int h = size.height();
    const int s = shadowOffset;
    const int textLeft = glyph.width() + textLeftMargin + 2 * glyphMargin;
    TShadedShapeLayout layout;
    // Shadow and Box are filled in the same colour, so the shadow shows as a band s pixels wide
    // along the right and bottom of the box.
    layout.Shadow = QRect(QPoint(s, s), QPoint(w - 1, h - 1));
    layout.Box = QRect(QPoint(0, 0), QPoint(w - s - 1, h - s - 1));
    layout.Inner = QRect(QPoint(1, 1), QPoint(w - s - 2, h - s - 2));
    layout.Text = QRect(QPoint(textLeft, 0), QPoint(w - s - 1, h - s - 1));
    // The glyph is centred vertically in the box height h - s, using integer division.
    layout.Glyph = QPoint(glyphMargin, (h - s) / 2 - glyph.height() / 2);
    return layout;
}

TBLVShadedShape::TBLVShadedShape(QWidget* parent) : QLabel(parent) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    SetFontColour(kDarkBlue);
    resize(110, 25);
}

// Only stOrange gives an orange frame; stBlue and stWhite both give dark blue.
QColor TBLVShadedShape::FrameColour(TShapeStyle style) { return style == stOrange ? kOrange : kDarkBlue; }

// Only stBlue fills light blue; stOrange and stWhite fill white.
QColor TBLVShadedShape::InnerColour(TShapeStyle style) { return style == stBlue ? kLightBlue : QColor(Qt::white); }

void TBLVShadedShape::SetShadowOffset(long offset) { shadowOffset_ = offset; update(); }
void TBLVShadedShape::SetTextLeftMargin(long margin) { textLeftMargin_ = margin; update(); }
void TBLVShadedShape::SetGlyph(const QPixmap& glyph) { glyph_ = glyph; update(); }

// stWhite leaves the text colour as it was.
void TBLVShadedShape::SetShapeStyle(TShapeStyle style) {
    style_ = style;
    if (style == stOrange) SetFontColour(kOrange);
    if (style == stBlue) SetFontColour(kDarkBlue);
    update();
}

void TBLVShadedShape::SetFontColour(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}

void TBLVShadedShape::paintEvent(QPaintEvent* event) {
    // QFrame's paint is used instead of QLabel's, so the label does not draw its own text under
    // the boxes; the text is drawn below, inside layout.Text.
    QFrame::paintEvent(event);
    const TShadedShapeLayout layout = ShadedShapeLayout(size(), static_cast<int>(shadowOffset_),
                                                        static_cast<int>(textLeftMargin_), glyphMargin_,
                                                        glyph_.isNull() ? QSize(0, 0) : glyph_.size());
    QPainter painter(this);
    painter.fillRect(layout.Shadow, FrameColour(style_));
    painter.fillRect(layout.Box, FrameColour(style_));
    painter.fillRect(layout.Inner, InnerColour(style_));
    // The text colour is the one SetFontColour stored in the palette.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(layout.Text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    // The glyph is drawn last, so it sits on top of the inner fill.
    CopyGlyph(painter, layout.Glyph);
}

void TBLVShadedShape::CopyGlyph(QPainter& painter, QPoint position) const {
    if (!glyph_.isNull()) painter.drawPixmap(position, glyph_);
}
