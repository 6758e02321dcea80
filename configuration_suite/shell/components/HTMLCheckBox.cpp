/*
 * A check box that hands its sizing and painting to the shared HTML button helpers. CheckParts
 * names the check box's style elements for those helpers. The image list replaces pictures
 * referenced from the HTML caption and is passed to both helpers.
 */
#include "configuration_suite/shell/components/HTMLCheckBox.h"

#include <QStyleOptionButton>

#include "configuration_suite/shell/components/HTMLText.h"

namespace {

// The style's check box control, its contents rectangle, the indicator width and the label
// spacing, in the order the helpers take them.
const THTMLButtonParts CheckParts = {QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents, QStyle::PM_IndicatorWidth,
                                     QStyle::PM_CheckBoxLabelSpacing};

}  // namespace

THTMLCheckBox::THTMLCheckBox(QWidget* parent) : QCheckBox(parent) {}

void THTMLCheckBox::SetImages(const QList<QPixmap>& images) {
    images_ = images;
    // updateGeometry is called because sizeHint depends on the images.
    updateGeometry();
    update();
}

QSize THTMLCheckBox::sizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return HTMLButtonSizeHint(*this, option, images_, CheckParts);
}

void THTMLCheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintHTMLButton(*this, option, images_, CheckParts);
}
