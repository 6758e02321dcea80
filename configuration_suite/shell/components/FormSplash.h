#pragma once
// The start-up splash: artwork with the software's name and version.
#include <QSplashScreen>
#include <QTimer>
#include <memory>

namespace Ui { class TFormSplash; }

class TFormSplash : public QSplashScreen {
    Q_OBJECT
public:
    TFormSplash();
    ~TFormSplash() override;

    Ui::TFormSplash* ui() const { return ui_.get(); }
    QTimer* SplashTimer() { return &splashTimer_; }

private:
    std::unique_ptr<Ui::TFormSplash> ui_;
    QTimer splashTimer_;
};
