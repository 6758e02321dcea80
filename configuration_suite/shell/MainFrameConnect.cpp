#include "configuration_suite/shell/MainFrameConnect.h"

#include "configuration_suite/shell/AdvLog.h"
#include "ui_MainFrameConnect.h"

TMainFrameConnect::TMainFrameConnect(QWidget* owner, TApplicationVariables* variables)
    : QWidget(owner), Variables(variables), ui_(std::make_unique<Ui::TMainFrameConnect>()) {
    ui_->setupUi(this);
    Log(AdvLog, LogCategory::Functions, "TMainFrameConnect constructor");
}

TMainFrameConnect::~TMainFrameConnect() = default;

void TMainFrameConnect::FillControls() { show(); }
