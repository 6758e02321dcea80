#pragma once
// The suite's message box: an HTML text, a title, a glyph and up to three
// standard buttons whose captions and titles come from the string table.
#include <QFontMetrics>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

#include "configuration_suite/shell/MsgDlgButtons.h"

class TFormHTMLMessageDlg;

// The class library's message-dialog types; each gives its glyph and title.
enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Sizes of a message form, from the message and the font of its label.
struct TMessageDlgGeometry {
    int LabelWidth = 0;
    int LabelHeight = 0;
    int FormWidth = 0;
    int FormHeight = 0;
    int SeparatorWidth = 0;
    int PanelLeft = 0;
    int TitleWidth = 0;
};

// `html` is the message after ConvertMessageToHTML; `panelWidth` the button
// panel's width once the hidden buttons are taken off.
TMessageDlgGeometry MessageDlgGeometry(const QString& html, const QFontMetrics& metrics, int panelWidth);

class THTMLMessageDlg : public QObject {
    Q_OBJECT
public:
    static constexpr int kButtonCaptions = 11;
    static constexpr int kTitles = 5;
    static constexpr int kDesignedPanelWidth = 350;

    explicit THTMLMessageDlg(QObject* owner = nullptr);

    QString LeftButtonCaption;
    QString MiddleButtonCaption;
    QString RightButtonCaption;
    unsigned char ButtonCount = 0;
    QString Version() const { return QStringLiteral("1.0"); }

    int MessageDlgEx(const QString& message, TMsgDlgButtons buttons, const QString& title,
                     TGlyphType glyph, int helpContext);
    int MessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
    // The bare form as designed, with the title as window caption; no result.
    void Show(const QString& title, const QString& message);

    int Caption2ModalResult(const QString& caption) const;
    int Caption2ImageIndex(const QString& caption) const;
    QString ID2Caption(TMsgDlgBtn button) const;
    static QString ConvertMessageToHTML(const QString& text);

    QString GetStandardButtonCaption(int index) const { return buttonCaptions_.at(index); }
    void SetStandardButtonCaption(int index, const QString& text) { buttonCaptions_.at(index) = text; }
    QString GetStandardTitle(int index) const { return titles_.at(index); }
    void SetStandardTitle(int index, const QString& text) { titles_.at(index) = text; }

    // The message and title of the last call.
    const QString& HTMLText() const { return htmlText_; }
    const QString& Title() const { return title_; }
    // The form of the message being shown; null between messages.
    TFormHTMLMessageDlg* FormHTMLMessageDlg() const { return form_; }

private:
    void PrepareForm(TGlyphType glyph);

    std::array<QString, kButtonCaptions> buttonCaptions_;
    std::array<QString, kTitles> titles_;
    QString htmlText_;
    QString title_;
    TFormHTMLMessageDlg* form_ = nullptr;
};
