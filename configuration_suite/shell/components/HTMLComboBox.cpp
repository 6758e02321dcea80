#include "configuration_suite/shell/components/HTMLComboBox.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextDocument>
#include <QUrl>

#include "configuration_suite/shell/components/HtmlColourNames.h"

namespace {

// Draws the text of a list item as HTML, vertically centred.
void DrawHtml(QPainter* painter, const QRect& rect, QTextDocument& document) {
    painter->save();
    const int top = rect.top() + (rect.height() - int(document.size().height())) / 2;
    painter->translate(rect.left(), top);
    document.drawContents(painter);
    painter->restore();
}

class THTMLItemDelegate : public QStyledItemDelegate {
public:
    explicit THTMLItemDelegate(THTMLComboBox* box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
        QTextDocument document;
        box_->PrepareDocument(document, index.data(Qt::DisplayRole).toString());
        DrawHtml(painter, option.rect.adjusted(2, 0, 0, 0), document);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QTextDocument document;
        box_->PrepareDocument(document, index.data(Qt::DisplayRole).toString());
        return QSize(int(document.idealWidth()) + 4,
                     qMax(int(document.size().height()), QStyledItemDelegate::sizeHint(option, index).height()));
    }

private:
    THTMLComboBox* box_;
};

}  // namespace

THTMLComboBox::THTMLComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new THTMLItemDelegate(this));
}

void THTMLComboBox::SetImages(const QList<QPixmap>& images) {
    images_ = images;
    update();
}

void THTMLComboBox::PrepareDocument(QTextDocument& document, const QString& html) const {
    document.setDefaultFont(font());
    document.setDocumentMargin(1);
    for (int i = 0; i < images_.size(); ++i) {
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("idx:%1").arg(i)), images_[i]);
    }
    document.setHtml(MapColourNames(html));
}

void THTMLComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    QTextDocument document;
    PrepareDocument(document, currentText());
    painter.setClipRect(field);
    DrawHtml(&painter, field.adjusted(1, 0, 0, 0), document);
}
