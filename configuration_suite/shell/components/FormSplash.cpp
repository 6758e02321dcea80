/*
 * Sets up the designed splash as a frameless splash window that stays on top. It owns a precise
 * 2000 ms timer, which the splash component starts and listens to.
 */
#include "configuration_suite/shell/components/FormSplash.h"

#include "ui_FormSplash.h"

TFormSplash::TFormSplash() : ui_(std::make_unique<Ui::TFormSplash>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    splashTimer_.setInterval(2000);
    splashTimer_.setTimerType(Qt::PreciseTimer);
}

TFormSplash::~TFormSplash() = default;
