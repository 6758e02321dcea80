/*
 * A radio button whose caption is drawn as HTML beside the style's indicator. Sizing and painting
 * go to the shared HTML button helpers with the radio button's style parts, and the widget's own
 * image list is passed each time.
 */
#include "configuration_suite/shell/components/HTMLRadioButton.h"

#include <QStyleOptionButton>

#include "configuration_suite/shell/components/HTMLText.h"

namespace {

const THTMLButtonParts RadioParts = {QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents,
                                     QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_RadioButtonLabelSpacing};

}  // namespace

THTMLRadioButton::THTMLRadioButton(QWidget* parent) : QRadioButton(parent) {}

void THTMLRadioButton::SetImages(const QList<QPixmap>& images) {
    images_ = images;
    // Pictures change the caption's measured size, so the layout is told to ask for sizeHint again
    // before repainting.
    updateGeometry();
    update();
}

QSize THTMLRadioButton::sizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return HTMLButtonSizeHint(*this, option, images_, RadioParts);
}

void THTMLRadioButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintHTMLButton(*this, option, images_, RadioParts);
}
