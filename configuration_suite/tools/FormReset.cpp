/*
 * Resets the checked values in one click and then, when chkLock is checked, locks the product.
 * ResetMask folds the seven value boxes into a bit mask. ResetStage asks once, sends the mask,
 * pauses, sends the all-indexes command and reports a single outcome. LockStage follows whatever
 * that outcome was, asks separately, and locks only when CheckProductConfigurable returns 0.
 */
#include "configuration_suite/tools/FormReset.h"

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/ProductTools.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/tools/ToolWindowLook.h"
#include "configuration_suite/tools/ValueReset.h"
#include "ui_FormReset.h"

namespace {

// The product needs this long after a reset of values before the next command.
constexpr int kResetPauseMs = 1000;

}  // namespace

TFormReset::TFormReset(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormReset>()) {
    ui_->setupUi(this);
    SetToolWindowLook(this, {}, {ui_->BLVShadedShape1}, {ui_->btApply, ui_->btCancel});
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormReset::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormReset::btCancelClick);
}

TFormReset::~TFormReset() = default;

int TFormReset::ResetMask() const {
    // Each box has its own RESET_ bit, so chkPeaks and chkTariff checked give RESET_PEAKS |
    // RESET_TARIFF. chkAll is not in the mask, because it goes as a separate manufacturer command.
    const std::pair<const QCheckBox*, int> boxes[] = {
        {ui_->chkFDR, RESET_FDR},         {ui_->chkPeaks, RESET_PEAKS},   {ui_->chkLog, RESET_ERRORLOG},
        {ui_->chkTime, RESET_TIMEINALARM}, {ui_->chkTariff, RESET_TARIFF}, {ui_->chkBonus, RESET_BONUS},
        {ui_->chkDatalog, RESET_DATALOGGING},
    };
    int mask = 0;
    for (const auto& [box, bit] : boxes)
        if (box->isChecked()) mask |= bit;
    return mask;
}

void TFormReset::btApplyClick() {
    Log(AdvLog, LogCategory::Functions, "TFormReset::btApplyClick");
    ResetStage();
    LockStage();
}

void TFormReset::ResetStage() {
    const int mask = ResetMask();
    const bool allIndexes = ui_->chkAll->isChecked();
    // With nothing checked there is no question and no outcome box.
    if (mask == 0 && !allIndexes) return;
    if (!ConfirmReset(Variables, LoadStr(15355))) return;
    const TOrvexCalls control(Variables);
    bool success = true;
    if (mask != 0) {
        success = control.ResetValues(mask);
        // The pause follows only an accepted reset of values, so it sits before the all-indexes
        // command.
        if (success) PumpingPause(kResetPauseMs);
    }
    // Not after a refused reset of values.
    if (success && allIndexes) success = control.ManufacturerCommands(MANUF_RESET_ALL_INDEXES, 0);
    ShowOutcome(Variables, success);
}

void TFormReset::LockStage() {
    if (!ui_->chkLock->isChecked() || !ConfirmLock(Variables)) return;
    const int code = Variables->OrvexClass->CheckProductConfigurable();
    // A nonzero code goes to LockRefused and the product stays unlocked.
    if (code != 0) {
        LockRefused(Variables, code);
        return;
    }
    LockProduct(Variables, LoadStr(14012));
}

void TFormReset::btCancelClick() { close(); }
