#pragma once
// The window of an operation in progress: a turning animation, a main message
// and an optional sub message. The animation runs only while it is shown.
#include <QDialog>
#include <QMovie>
#include <memory>

namespace Ui { class TFormWait; }
class TApplicationVariables;

class TFormWait : public QDialog {
    Q_OBJECT
public:
    TFormWait(QWidget* owner, TApplicationVariables* variables);
    ~TFormWait() override;

    Ui::TFormWait* ui() const { return ui_.get(); }
    const QMovie& Animation() const { return animation_; }

    // Sets both messages (the sub label only shows a non-empty one) and the
    // main one as the window's title, shows the form without waiting, above
    // every window and without taking the focus, and paints it at once. A form not yet on the screen is waited for until
    // it is exposed and painted, at most FirstPaintBoundMs, with the user's
    // input held back: the caller blocks in the control next.
    void ShowMessages(const QString& mainMessage, const QString& subMessage);

    static constexpr int FirstPaintBoundMs = 500;

    // Takes the shown form out of the layer above every window (false) and
    // back (true): a message asked during the operation comes above it.
    void KeepAbove(bool above);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::TFormWait> ui_;
    TApplicationVariables* Variables;
    QMovie animation_;
    // Painted since it was last shown.
    bool painted_ = false;
};
