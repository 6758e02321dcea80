/*
 * Shows a modal message form with an HTML text, a title, a glyph and one to three standard
 * buttons, and maps the clicked button back to a modal result. MessageDlgEx turns newlines into
 * <BR>, collects the captions of the chosen buttons in kButtonOrder, then lets PrepareForm fill
 * the form, shrink the button panel and size everything through MessageDlgGeometry. Captions and
 * titles come from the editable arrays, and results are found by comparing caption texts, so the
 * arrays must not change while a form is shown. form_ is non-null only while a form is executing.
 */
#include "configuration_suite/shell/components/HTMLMessageDlg.h"

#include <QIcon>
#include <algorithm>
#include <memory>

#include "configuration_suite/shell/components/AdvToolButton.h"
#include "configuration_suite/shell/components/FormHTMLMessageDlg.h"
#include "configuration_suite/shell/components/HtmlColourNames.h"
#include "ui_FormHTMLMessageDlg.h"

namespace {

// Indexes of the standard button captions.
enum CaptionIndex { ciOK, ciCancel, ciYes, ciNo, ciAbort, ciRetry, ciIgnore, ciAll, ciNoToAll, ciYesToAll, ciHelp };

// The order in which the chosen buttons are placed, left to right.
constexpr TMsgDlgBtn kButtonOrder[] = {mbOK,    mbCancel, mbYes, mbNo,      mbAbort,   mbRetry,
                                       mbIgnore, mbAll,   mbNoToAll, mbYesToAll, mbHelp};

// The gap between two buttons on the panel; a hidden button gives back its width plus this gap.
constexpr int kButtonSpacing = 11;
constexpr int kLabelExtraWidth = 30;
constexpr int kFormExtraWidth = 48;
constexpr int kFormExtraHeight = 105;
constexpr int kPanelExtraWidth = 5;
constexpr int kSeparatorInset = 14;
constexpr int kTitleInset = 45;
constexpr int kShowExtraHeight = 100;

}  // namespace

// Lines are split at <BR> and newlines and measured in the label's font as written. Example:
// "One<BR>Two", widest 100, line height 16 and panel 350 give label 130 x 32, form max(178, 355) =
// 355 x 137, separator 341, panel left 2 and title 310.
TMessageDlgGeometry MessageDlgGeometry(const QString& html, const QFontMetrics& metrics, int panelWidth) {
    QString text = html;
    const QStringList lines = text.replace(QStringLiteral("<BR>"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    const int breaks = static_cast<int>(html.count(QStringLiteral("<BR>")));

    TMessageDlgGeometry g;
    g.LabelWidth = widest + kLabelExtraWidth;
    g.LabelHeight = (breaks + 1) * lineHeight;
    g.FormHeight = static_cast<int>(lines.size()) * lineHeight + kFormExtraHeight;
    g.FormWidth = std::max(g.LabelWidth + kFormExtraWidth, panelWidth + kPanelExtraWidth);
    g.SeparatorWidth = g.FormWidth - kSeparatorInset;
    g.PanelLeft = (g.FormWidth - panelWidth) / 2;
    g.TitleWidth = g.FormWidth - kTitleInset;
    return g;
}

THTMLMessageDlg::THTMLMessageDlg(QObject* owner)
    : QObject(owner),
      buttonCaptions_{QStringLiteral("OK"),    QStringLiteral("Cancel"), QStringLiteral("Yes"),
                      QStringLiteral("No"),    QStringLiteral("Abort"),  QStringLiteral("Retry"),
                      QStringLiteral("Ignore"), QStringLiteral("All"),   QStringLiteral("No to All"),
                      QStringLiteral("Yes to All"), QStringLiteral("Help")},
      titles_{QStringLiteral("Warning"), QStringLiteral("Error"), QStringLiteral("Information"),
              QStringLiteral("Confirmation"), QStringLiteral("Message")} {}

int THTMLMessageDlg::MessageDlgEx(const QString& message, TMsgDlgButtons buttons, const QString& title,
                                  TGlyphType glyph, int /*helpContext*/) {
    htmlText_ = ConvertMessageToHTML(message);
    title_ = title;

    QStringList captions;
    // Captions are taken in kButtonOrder, not in the caller's order, so Yes, No and Cancel come
    // out as Cancel, Yes, No from left to right.
    for (TMsgDlgBtn button : kButtonOrder) {
        if (buttons.Contains(button)) captions.append(ID2Caption(button));
    }
    ButtonCount = static_cast<unsigned char>(captions.size());
    // ButtonCount is already set when no button or more than three are asked for; no form is built
    // then and the result is -1.
    if (captions.isEmpty() || captions.size() > 3) return -1;

    LeftButtonCaption = captions[0];
    if (captions.size() > 1) MiddleButtonCaption = captions[1];
    if (captions.size() > 2) RightButtonCaption = captions[2];

    PrepareForm(glyph);
    // PrepareForm leaves a heap form in form_; the unique_ptr deletes it on return, and form_ is
    // cleared after exec so it never points at a deleted form.
    const std::unique_ptr<TFormHTMLMessageDlg> form(form_);
    const int position = form->exec();
    form_ = nullptr;
    // exec returns the position of the clicked button, 1 to 3. Any other value, such as closing
    // the form, gives mrNone.
    switch (position) {
        case 1: return Caption2ModalResult(LeftButtonCaption);
        case 2: return Caption2ModalResult(MiddleButtonCaption);
        case 3: return Caption2ModalResult(RightButtonCaption);
        default: return mrNone;
    }
}

// The type picks both the glyph and the title, so mtCustom shows glyph 4 with the title "Message".
int THTMLMessageDlg::MessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                int helpContext) {
    const TGlyphType glyph = type;
    return MessageDlgEx(message, buttons, titles_.at(type), glyph, helpContext);
}

// The form keeps its designed width, and only its height follows the label: label height plus 100.
void THTMLMessageDlg::Show(const QString& title, const QString& message) {
    const auto form = std::make_unique<TFormHTMLMessageDlg>();
    form_ = form.get();
    form->setWindowTitle(title);
    QLabel* label = form->ui()->HTMLabel1;
    label->setText(MapColourNames(message));
    label->adjustSize();
    form->resize(form->width(), label->height() + kShowExtraHeight);
    form->exec();
    form_ = nullptr;
}

// Expects title_, htmlText_, the three captions and ButtonCount to be set already; creates the
// form that MessageDlgEx then owns.
void THTMLMessageDlg::PrepareForm(TGlyphType glyph) {
    form_ = new TFormHTMLMessageDlg();
    Ui::TFormHTMLMessageDlg* ui = form_->ui();
    form_->SetTitle(title_);
    ui->HTMLabel1->setText(MapColourNames(htmlText_));
    ui->bt1->setText(LeftButtonCaption);
    ui->bt2->setText(MiddleButtonCaption);
    ui->bt3->setText(RightButtonCaption);

    form_->SetButtonCount(ButtonCount);
    int panelWidth = ui->panelBtn->width();
    // The panel is designed for three buttons. Each missing button takes off its width plus the
    // gap, so with 100-wide buttons and two captions, 350 becomes 239.
    if (ButtonCount < 3) panelWidth -= ui->bt3->width() + kButtonSpacing;
    if (ButtonCount < 2) panelWidth -= ui->bt2->width() + kButtonSpacing;
    ui->panelBtn->resize(panelWidth, ui->panelBtn->height());

    for (int position = 1; position <= 3; ++position) {
        TAdvToolButton* button = form_->Button(position);
        // Every position gets an icon, including hidden buttons and empty captions; a picture
        // index past the end of a list simply adds nothing.
        const int index = Caption2ImageIndex(button->text());
        QIcon icon;
        if (index < form_->listButtonImages().size()) icon.addPixmap(form_->listButtonImages()[index], QIcon::Normal);
        if (index < form_->listButtonHotImages().size()) {
            icon.addPixmap(form_->listButtonHotImages()[index], QIcon::Active);
            icon.addPixmap(form_->listButtonHotImages()[index], QIcon::Selected);
        }
        button->setIcon(icon);
    }

    // The panel width is taken after the shrinking, so the form is at least the panel plus 5 wide
    // and the panel is centred in it.
    const TMessageDlgGeometry g = MessageDlgGeometry(htmlText_, QFontMetrics(ui->HTMLabel1->font()), panelWidth);
    ui->HTMLabel1->resize(g.LabelWidth, g.LabelHeight);
    form_->resize(g.FormWidth, g.FormHeight);
    ui->BtnSeparation->resize(g.SeparatorWidth, ui->BtnSeparation->height());
    ui->panelBtn->move(g.PanelLeft, ui->panelBtn->y());
    if (glyph < form_->listGlyph().size()) ui->imgGlyph->setPixmap(form_->listGlyph()[glyph]);
    ui->lblTitle->resize(g.TitleWidth, ui->lblTitle->height());
}

// Captions are matched against the current caption array in table order, so the first entry with
// an equal text wins.
int THTMLMessageDlg::Caption2ModalResult(const QString& caption) const {
    struct Entry { CaptionIndex index; int result; };
    static constexpr Entry kResults[] = {{ciOK, mrOk},         {ciCancel, mrCancel}, {ciAbort, mrAbort},
                                         {ciRetry, mrRetry},   {ciIgnore, mrIgnore}, {ciYes, mrYes},
                                         {ciNo, mrNo},         {ciAll, mrAll},       {ciNoToAll, mrNoToAll},
                                         {ciYesToAll, mrYesToAll}};
    for (const Entry& entry : kResults) {
        if (caption == buttonCaptions_[entry.index]) return entry.result;
    }
    return mrYesToAll;
}

// Picture indexes follow this table's order, not CaptionIndex: Yes is picture 0 and OK is picture
// 2. A caption not in the table, such as Help, gives 10.
int THTMLMessageDlg::Caption2ImageIndex(const QString& caption) const {
    static constexpr CaptionIndex kPictures[] = {ciYes,   ciNo,     ciOK,  ciCancel,  ciAbort,
                                                 ciRetry, ciIgnore, ciAll, ciNoToAll, ciYesToAll};
    for (int picture = 0; picture < static_cast<int>(std::size(kPictures)); ++picture) {
        if (caption == buttonCaptions_[kPictures[picture]]) return picture;
    }
    return 10;
}

// Any button not named here falls back to the OK caption.
QString THTMLMessageDlg::ID2Caption(TMsgDlgBtn button) const {
    switch (button) {
        case mbYes: return buttonCaptions_[ciYes];
        case mbNo: return buttonCaptions_[ciNo];
        case mbCancel: return buttonCaptions_[ciCancel];
        case mbAbort: return buttonCaptions_[ciAbort];
        case mbRetry: return buttonCaptions_[ciRetry];
        case mbIgnore: return buttonCaptions_[ciIgnore];
        case mbAll: return buttonCaptions_[ciAll];
        case mbNoToAll: return buttonCaptions_[ciNoToAll];
        case mbYesToAll: return buttonCaptions_[ciYesToAll];
        case mbHelp: return buttonCaptions_[ciHelp];
        default: return buttonCaptions_[ciOK];
    }
}

// Newlines become <BR>, the separator that MessageDlgGeometry counts and splits on.
QString THTMLMessageDlg::ConvertMessageToHTML(const QString& text) {
    QString html = text;
    return html.replace(QLatin1Char('\n'), QStringLiteral("<BR>"));
}
