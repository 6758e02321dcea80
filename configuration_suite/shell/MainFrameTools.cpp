#include "configuration_suite/shell/MainFrameTools.h"

#include "configuration_suite/shell/AdvLog.h"
#include "ui_MainFrameTools.h"

TMainFrameTools::TMainFrameTools(QWidget* owner, TApplicationVariables* variables)
    : QWidget(owner), Variables(variables), ui_(std::make_unique<Ui::TMainFrameTools>()) {
    ui_->setupUi(this);
    Log(AdvLog, LogCategory::Functions, "TMainFrameTools constructor");
}

TMainFrameTools::~TMainFrameTools() = default;
