/*
 * Keeps a button's caption, action and glyph. Each setter ends in ResizeWhenAuto, which fits the
 * button through BitBtnAutoSize only while AutoSize is on. A picture set this way is both shown as
 * the icon and used for sizing.
 */
#include "configuration_suite/shell/components/BlvBitBtn.h"

#include <QAction>
#include <QFontMetrics>

// Example: text 60x16 with a 16x16 glyph gives 60+8+15 = 83 wide and 16 high, since the glyph is
// not taller than the text. A 24-high glyph gives a height of 28.
QSize BitBtnAutoSize(QSize text, QSize glyph) {
    const int width = text.width() + glyph.width() / 2 + 15;
    const int height = glyph.height() > text.height() ? glyph.height() + 4 : text.height();
    return {width, height};
}

TBlvBitBtn::TBlvBitBtn(QWidget* parent) : QPushButton(parent) {}

void TBlvBitBtn::SetCaption(const QString& caption) {
    setText(caption);
    ResizeWhenAuto();
}

void TBlvBitBtn::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    ResizeWhenAuto();
}

void TBlvBitBtn::SetAction(QAction* action) {
    // The old action is disconnected first, so a click does not trigger both the old and the new
    // action.
    if (action_ != nullptr) disconnect(this, &QPushButton::clicked, action_, &QAction::trigger);
    action_ = action;
    if (action_ != nullptr) {
        setText(action_->text());
        connect(this, &QPushButton::clicked, action_, &QAction::trigger);
    }
    ResizeWhenAuto();
}

void TBlvBitBtn::SetGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    setIcon(QIcon(glyph));
    setIconSize(glyph.size());
    ResizeWhenAuto();
}

void TBlvBitBtn::ResizeWhenAuto() {
    if (autoSize_) ResizeComponent();
}

bool TBlvBitBtn::ResizeComponent() {
    const QFontMetrics metrics(font());
    const QSize textSize(metrics.horizontalAdvance(text()), metrics.height());
    // A null glyph counts as 0x0; the result is always true.
    resize(BitBtnAutoSize(textSize, glyph_.isNull() ? QSize(0, 0) : glyph_.size()));
    return true;
}
