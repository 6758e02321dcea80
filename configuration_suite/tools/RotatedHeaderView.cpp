/*
 * Paints horizontal header sections with their titles turned to read upwards. Each section is
 * filled with its background-role colour and gets right and bottom border lines in the palette's
 * mid colour.
 */
#include "configuration_suite/tools/RotatedHeaderView.h"

#include <QPainter>

#include "configuration_suite/tools/GridExport.h"

namespace {

constexpr int kPadding = 2;

// A missing role value, or one that ColorOf cannot make a valid colour, gives the fallback.
QColor RoleColour(const QVariant& value, const QColor& fallback) {
    const QColor colour = ColorOf(value);
    return colour.isValid() ? colour : fallback;
}

}  // namespace

TRotatedHeaderView::TRotatedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setDefaultAlignment(Qt::AlignHCenter | Qt::AlignBottom);
}

void TRotatedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || model() == nullptr) return;
    const QAbstractItemModel& data = *model();
    // save and restore keep one section's translate and rotate from carrying into the next
    // section's painting.
    painter->save();
    painter->fillRect(rect, RoleColour(data.headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole), Qt::white));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(RoleColour(data.headerData(logicalIndex, Qt::Horizontal, Qt::ForegroundRole), Qt::black));
    painter->setFont(font());
    // In the turned frame x runs up the section from its bottom edge.
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    // After the turn, width runs along the section's height. A section 30 wide and 120 tall gives
    // a text box 116 long and 30 across, starting 2 pixels above the bottom edge.
    const QRect turned(kPadding, 0, rect.height() - 2 * kPadding, rect.width());
    painter->drawText(turned, Qt::AlignLeft | Qt::AlignVCenter,
                      data.headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
    painter->restore();
}
