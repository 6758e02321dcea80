#pragma once
// The component pack's HTML combo box: its items are HTML texts ("<FONT
// color="clRed">Reset</FONT>"), drawn as rich text in the box and in its
// list; <IMG SRC="idx:N"> shows picture N of its image list.
#include <QComboBox>
#include <QList>
#include <QPixmap>

class QTextDocument;
class THTMLItemDelegate;

class THTMLComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit THTMLComboBox(QWidget* parent = nullptr);

    void SetImages(const QList<QPixmap>& images);
    // Lays out the HTML of an item in a document of this box's font.
    void PrepareDocument(QTextDocument& document, const QString& html) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    THTMLItemDelegate* const delegate_;
};
