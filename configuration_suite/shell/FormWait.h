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

    // Sets both messages (the sub label only shows a non-empty one), shows the
    // form without waiting and paints it at once.
    void ShowMessages(const QString& mainMessage, const QString& subMessage);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Ui::TFormWait> ui_;
    TApplicationVariables* Variables;
    QMovie animation_;
};
