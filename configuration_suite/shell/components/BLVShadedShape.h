#pragma once
// A caption drawn in a coloured box with a drop shadow: the section titles and
// background panels of the suite's windows.
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

enum TShapeStyle { stOrange = 0, stBlue = 1, stWhite = 2 };

// Where the parts of a shape of `size` go (right and bottom edges excluded).
struct TShadedShapeLayout {
    QRect Shadow;
    QRect Box;
    QRect Inner;
    QRect Text;
    QPoint Glyph;
};
TShadedShapeLayout ShadedShapeLayout(QSize size, int shadowOffset, int textLeftMargin, int glyphMargin,
                                     QSize glyph);

class TBLVShadedShape : public QLabel {
    Q_OBJECT
public:
    explicit TBLVShadedShape(QWidget* parent = nullptr);

    long ShadowOffset() const { return shadowOffset_; }
    void SetShadowOffset(long offset);
    TShapeStyle ShapeStyle() const { return style_; }
    void SetShapeStyle(TShapeStyle style);
    long TextLeftMargin() const { return textLeftMargin_; }
    void SetTextLeftMargin(long margin);
    const QPixmap& Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& glyph);
    bool AutoSize() const { return false; }
    void SetAutoSize(bool) {}
    int GlyphMargin() const { return glyphMargin_; }
    QString Version() const { return QStringLiteral("1.0"); }

    // The frame and fill colours of a style.
    static QColor FrameColour(TShapeStyle style);
    static QColor InnerColour(TShapeStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CopyGlyph(QPainter& painter, QPoint position) const;
    void SetFontColour(const QColor& colour);

    long shadowOffset_ = 2;
    TShapeStyle style_ = stBlue;
    long textLeftMargin_ = 1;
    QPixmap glyph_;
    int glyphMargin_ = 4;
};
