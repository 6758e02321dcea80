#pragma once
// The component pack's HTML captions and items: an HTML text laid out in a
// document, colour names of the class library mapped ("clBlue"), and
// <IMG SRC="idx:N"> showing picture N of the component's image list; and the
// captions of the HTML radio button and check box beside their indicator.
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QStyle>

class QAbstractButton;
class QFont;
class QStyleOptionButton;
class QTextDocument;

void PrepareHTMLDocument(QTextDocument& document, const QFont& font, const QList<QPixmap>& images,
                         const QString& html, int margin);

// A button of the given style parts (CE_RadioButton with SE_RadioButtonContents,
// or CE_CheckBox with SE_CheckBoxContents), its caption drawn as HTML.
struct THTMLButtonParts {
    QStyle::ControlElement control;
    QStyle::SubElement contents;
    QStyle::PixelMetric indicatorWidth;
    QStyle::PixelMetric labelSpacing;
};
QSize HTMLButtonSizeHint(const QAbstractButton& button, const QStyleOptionButton& option,
                         const QList<QPixmap>& images, const THTMLButtonParts& parts);
void PaintHTMLButton(QAbstractButton& button, QStyleOptionButton option, const QList<QPixmap>& images,
                     const THTMLButtonParts& parts);
