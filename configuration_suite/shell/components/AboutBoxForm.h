#pragma once
// The about window: the maker's logo, two lines of text, an optional memo of
// more information and the Close and Help buttons.
#include <QDialog>
#include <memory>

namespace Ui { class TAboutBoxForm; }

class TAboutBoxForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBoxForm(QWidget* parent = nullptr);
    ~TAboutBoxForm() override;

    Ui::TAboutBoxForm* ui() const { return ui_.get(); }

signals:
    void HelpClicked();

public slots:
    void btCloseClick();
    void btHelpClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Ui::TAboutBoxForm> ui_;
};
