#pragma once
// The borderless form of one message: title bar (drags the form), glyph, HTML
// text and up to three buttons. Its modal result is the position of the chosen
// button, 1 to 3.
#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <memory>

#include "configuration_suite/shell/MsgDlgButtons.h"

namespace Ui { class TFormHTMLMessageDlg; }
class TAdvToolButton;

class TFormHTMLMessageDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormHTMLMessageDlg(QWidget* parent = nullptr);
    ~TFormHTMLMessageDlg() override;

    Ui::TFormHTMLMessageDlg* ui() const { return ui_.get(); }
    TAdvToolButton* Button(int position) const;  // 1 to 3

    // The text of the title bar, also the window's title (a taskbar shows it).
    void SetTitle(const QString& title);

    // Shows bt1 always, bt2 for 2 and 3 buttons, bt3 for 3; the arrows move
    // over the shown buttons only.
    void SetButtonCount(int count);
    int ButtonCount() const { return buttonCount_; }
    int Selected() const { return selected_; }
    void Select(int position);

    // The button pictures (16 x 16, normal and hot, in the order Yes, No, OK,
    // Cancel, Abort, Retry, Ignore, All, No to All, Yes to All, Help) and the
    // 32 x 32 glyphs indexed by glyph type.
    const QList<QPixmap>& listButtonImages() const { return buttonImages_; }
    const QList<QPixmap>& listButtonHotImages() const { return buttonHotImages_; }
    const QList<QPixmap>& listGlyph() const { return glyphs_; }

public slots:
    void bt1Click();
    void bt2Click();
    void bt3Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The form closes through its buttons and Enter only.
    void reject() override {}

private:
    void FormKeyDown(QKeyEvent* event);
    void lblTitleMouseDown(QMouseEvent* event);
    void lblTitleMouseMove(QMouseEvent* event);
    void lblTitleMouseUp(QMouseEvent* event);

    std::unique_ptr<Ui::TFormHTMLMessageDlg> ui_;
    QList<QPixmap> buttonImages_;
    QList<QPixmap> buttonHotImages_;
    QList<QPixmap> glyphs_;
    int buttonCount_ = 3;
    int selected_ = 1;
    bool dragging_ = false;
    QPoint dragCursorStart_;
    QPoint dragFormStart_;
};
