#pragma once
// Draws a cell that has an image and no text with the image centred in the
// cell (the grid's error images); every other cell as the plain delegate does.
#include <QStyledItemDelegate>

class TCentredImageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TCentredImageDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
