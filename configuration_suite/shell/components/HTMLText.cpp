/*
 * Lays out an HTML text in a QTextDocument and draws or measures radio-button and check-box
 * captions with it. PrepareHTMLDocument sets the font and margin, registers each picture under
 * idx:N and sets the colour-mapped HTML. The button helpers let the style draw the indicator with
 * an empty text, then draw the document in the style's contents rectangle.
 */
#include "configuration_suite/shell/components/HTMLText.h"

#include <QAbstractButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QUrl>

#include "configuration_suite/shell/components/HtmlColourNames.h"

void PrepareHTMLDocument(QTextDocument& document, const QFont& font, const QList<QPixmap>& images,
                         const QString& html, int margin) {
    document.setDefaultFont(font);
    document.setDocumentMargin(margin);
    for (int i = 0; i < images.size(); ++i)
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("idx:%1").arg(i)), images[i]);
    document.setHtml(MapColourNames(html));
}

QSize HTMLButtonSizeHint(const QAbstractButton& button, const QStyleOptionButton& option,
                         const QList<QPixmap>& images, const THTMLButtonParts& parts) {
    QTextDocument document;
    PrepareHTMLDocument(document, button.font(), images, button.text(), 0);
    const int indicator = button.style()->pixelMetric(parts.indicatorWidth, &option, &button);
    const int spacing = button.style()->pixelMetric(parts.labelSpacing, &option, &button);
    // Width is indicator, spacing, ideal text width and 2 pixels; height is the taller of the
    // indicator and the text.
    return QSize(indicator + spacing + int(document.idealWidth()) + 2,
                 qMax(indicator, int(document.size().height())));
}

void PaintHTMLButton(QAbstractButton& button, QStyleOptionButton option, const QList<QPixmap>& images,
                     const THTMLButtonParts& parts) {
    QStylePainter painter(&button);
    // The option is a copy, so clearing its text only stops the style from drawing the HTML source
    // as plain text.
    option.text.clear();
    painter.drawControl(parts.control, option);
    const QRect label = button.style()->subElementRect(parts.contents, &option, &button);
    QTextDocument document;
    PrepareHTMLDocument(document, button.font(), images, button.text(), 0);
    // Centres the text vertically in the contents rectangle, like the item delegate.
    painter.translate(label.left(), label.top() + (label.height() - int(document.size().height())) / 2);
    document.drawContents(&painter);
}
