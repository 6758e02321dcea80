#include "configuration_suite/shell/components/HTMLRadioButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QUrl>

#include "configuration_suite/shell/components/HtmlColourNames.h"

namespace {

void PrepareDocument(QTextDocument& document, const QWidget& owner, const QList<QPixmap>& images,
                     const QString& html) {
    document.setDefaultFont(owner.font());
    document.setDocumentMargin(0);
    for (int i = 0; i < images.size(); ++i)
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("idx:%1").arg(i)), images[i]);
    document.setHtml(MapColourNames(html));
}

}  // namespace

THTMLRadioButton::THTMLRadioButton(QWidget* parent) : QRadioButton(parent) {}

void THTMLRadioButton::SetImages(const QList<QPixmap>& images) {
    images_ = images;
    updateGeometry();
    update();
}

QSize THTMLRadioButton::sizeHint() const {
    QTextDocument document;
    PrepareDocument(document, *this, images_, text());
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, this);
    const int spacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, this);
    return QSize(indicator + spacing + int(document.idealWidth()) + 2,
                 qMax(indicator, int(document.size().height())));
}

void THTMLRadioButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_RadioButton, option);
    const QRect label = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    QTextDocument document;
    PrepareDocument(document, *this, images_, text());
    painter.translate(label.left(), label.top() + (label.height() - int(document.size().height())) / 2);
    document.drawContents(&painter);
}
