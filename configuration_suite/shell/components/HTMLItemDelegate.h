#pragma once
// Draws the items of any list, check list or combo box as HTML texts
// (class-library colour names as "clBlue" mapped; <IMG SRC="idx:N"> shows
// picture N of its image list), vertically centred in the item's text place;
// a checkable item keeps its check box, which toggles as with the plain
// delegate.
#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>

class QTextDocument;

class THTMLItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit THTMLItemDelegate(QObject* parent = nullptr);

    void SetImages(const QList<QPixmap>& images);
    // Lays out the HTML of an item in a document of that font.
    void PrepareDocument(QTextDocument& document, const QFont& font, const QString& html) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<QPixmap> images_;
};
