/*
 * Sets up the splash panel from its designer form and hides its picture widget as soon as the
 * panel is built.
 */
#include "configuration_suite/shell/MainFrameSplash.h"

#include "configuration_suite/shell/AdvLog.h"
#include "ui_MainFrameSplash.h"

TMainFrameSplash::TMainFrameSplash(QWidget* owner, TApplicationVariables* variables)
    : QWidget(owner), Variables(variables), ui_(std::make_unique<Ui::TMainFrameSplash>()) {
    ui_->setupUi(this);
    ui_->AdvPicture1->hide();
    Log(AdvLog, LogCategory::Functions, "TMainFrameSplash constructor");
}

TMainFrameSplash::~TMainFrameSplash() = default;
