/*
 * Paints item-view cells that hold only an icon, with the icon centred in the cell. A cell with
 * text, or with no icon, is painted by the standard delegate unchanged.
 */
#include "configuration_suite/datalog/CentredImageDelegate.h"

#include <QApplication>
#include <QPainter>

TCentredImageDelegate::TCentredImageDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TCentredImageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (item.icon.isNull() || !item.text.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QIcon icon = item.icon;
    item.icon = QIcon();
    // With the icon and its decoration flag cleared, the style draws the cell without placing the
    // icon itself, so only the centred copy appears.
    item.features &= ~QStyleOptionViewItem::HasDecoration;
    // The cell's background, selection and focus, then the image.
    const QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    // The rectangle has decorationSize and is centred in the cell, e.g. 16×16 in a 100×20 cell
    // starts 42 pixels across and 2 down.
    const QRect place = QStyle::alignedRect(item.direction, Qt::AlignCenter, item.decorationSize, item.rect);
    icon.paint(painter, place, Qt::AlignCenter,
               (item.state & QStyle::State_Selected) != 0 ? QIcon::Selected : QIcon::Normal);
}
