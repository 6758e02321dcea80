/*
 * A combo box whose list items and closed field are drawn as HTML. The delegate holds the images
 * and prepares the documents for both, so items look the same in the list and in the field.
 * paintEvent has the style draw the frame with no text, then draws the current item's HTML inside
 * the edit field.
 */
#include "configuration_suite/shell/components/HTMLComboBox.h"

#include <QStylePainter>
#include <QTextDocument>

#include "configuration_suite/shell/components/HTMLItemDelegate.h"

THTMLComboBox::THTMLComboBox(QWidget* parent) : QComboBox(parent), delegate_(new THTMLItemDelegate(this)) {
    setItemDelegate(delegate_);
}

void THTMLComboBox::SetImages(const QList<QPixmap>& images) {
    delegate_->SetImages(images);
    update();
}

void THTMLComboBox::PrepareDocument(QTextDocument& document, const QString& html) const {
    delegate_->PrepareDocument(document, font(), html);
}

void THTMLComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Cleared so the style draws only the frame and arrow; the HTML is drawn over the field below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    QTextDocument document;
    PrepareDocument(document, currentText());
    // Clipping keeps long HTML inside the field.
    painter.setClipRect(field);
    // The document is centred vertically and indented one pixel. Example: field top 2, height 20,
    // document height 14 gives y 2+3 = 5.
    painter.translate(field.left() + 1, field.top() + (field.height() - int(document.size().height())) / 2);
    document.drawContents(&painter);
}
