/*
 * Draws and sizes view items whose text is HTML. The style draws everything except the text, and a
 * QTextDocument built by PrepareHTMLDocument then draws the text inside the style's text
 * rectangle. The pictures given to SetImages are registered in every document, so idx:N sources
 * find their picture. paint and sizeHint each build a fresh document on every call.
 */
#include "configuration_suite/shell/components/HTMLItemDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextDocument>

#include "configuration_suite/shell/components/HTMLText.h"

namespace {

QStyle* StyleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

THTMLItemDelegate::THTMLItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void THTMLItemDelegate::SetImages(const QList<QPixmap>& images) {
    images_ = images;
}

void THTMLItemDelegate::PrepareDocument(QTextDocument& document, const QFont& font, const QString& html) const {
    PrepareHTMLDocument(document, font, images_, html, 1);
}

void THTMLItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString html = item.text;
    // The style pass must not draw a plain copy of the HTML source under the rich text, so the
    // text is cleared after being kept in html.
    item.text.clear();
    // Background, selection, check box and icon as the style draws them.
    QStyle* style = StyleOf(item);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    const QRect place = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    QTextDocument document;
    PrepareDocument(document, item.font, html);
    painter->save();
    painter->setClipRect(place);
    // Centres the document vertically in the text place: a 20-pixel place and a 14-pixel document
    // give an offset of 3 below the top.
    painter->translate(place.left(), place.top() + (place.height() - int(document.size().height())) / 2);
    document.drawContents(painter);
    painter->restore();
}

QSize THTMLItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextDocument document;
    PrepareDocument(document, item.font, item.text);
    item.text.clear();
    // The style measures the item without text (check box, icon, padding); the document's ideal
    // width and 4 pixels are added, and the height is the taller of the two.
    const QSize frame = StyleOf(item)->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget);
    return QSize(frame.width() + int(document.idealWidth()) + 4,
                 qMax(int(document.size().height()), frame.height()));
}
