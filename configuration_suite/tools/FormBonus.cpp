/*
 * A dialog that shows the instant and the cumulated bonus read from the device and offers to reset
 * them. RefreshBonus runs at construction and on Refresh: it reads the two Momentary RAM variables
 * in turn into their labels and reports a failed read with one error message. Apply hands the
 * reset to ResetAfterQuestion with its question text; Cancel closes the dialog.
 */
#include "configuration_suite/tools/FormBonus.h"

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/GeneralFloatFormat.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/tools/ToolWindowLook.h"
#include "configuration_suite/tools/ValueReset.h"
#include "ui_FormBonus.h"

TFormBonus::TFormBonus(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormBonus>()) {
    ui_->setupUi(this);
    SetToolWindowLook(this, {}, {ui_->BLVShadedShape1}, {ui_->btCancel, ui_->btRefresh, ui_->btApply});
    connect(ui_->btRefresh, &QToolButton::clicked, this, &TFormBonus::btRefreshClick);
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormBonus::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormBonus::btCancelClick);

    Log(AdvLog, LogCategory::Functions, "TFormBonus::TFormBonus");
    // The labels show the device's values as soon as the dialog is built.
    RefreshBonus();
}

TFormBonus::~TFormBonus() = default;

bool TFormBonus::RefreshBonus() {
    Log(AdvLog, LogCategory::Functions, "TFormBonus::RefreshBonus");
    const TOrvexCalls control(Variables);
    bool read = true;
    // Instant is read first: when it fails, the cumulated label also keeps its old text.
    for (const auto& [label, name] : {std::pair{ui_->lblInst, "Bonus_Instant"}, std::pair{ui_->lblCumul, "Bonus_Cumulated"}}) {
        const TReadVariableResult value = control.ReadVariable(MEM_RAM, QStringLiteral("Momentary"), QLatin1String(name));
        // A failed read is no bonus of 0.
        if (value.ReadStatus != READSTATUS_OK) {
            read = false;
            break;
        }
        // The value is shown in the general float format with the arguments 7 and 3.
        label->setText(FloatToStrGeneral(VariantToFloat(value.Value), 7, 3));
    }
    // One error message per refresh, however many reads were tried.
    if (!read) Variables->ErrorMessage(LoadStr(1075));
    return true;
}

void TFormBonus::btRefreshClick() {
    Log(AdvLog, LogCategory::Functions, "TFormBonus::btRefreshClick");
    RefreshBonus();
}

void TFormBonus::btApplyClick() {
    Log(AdvLog, LogCategory::Functions, "TFormBonus::btApplyClick");
    // The question text is string 15354, and RESET_BONUS names what is to be reset.
    ResetAfterQuestion(Variables, LoadStr(15354), RESET_BONUS);
}

void TFormBonus::btCancelClick() { close(); }
