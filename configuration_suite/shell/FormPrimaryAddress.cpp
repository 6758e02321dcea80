/*
 * Reads the product's settable EEPROM area and asks for its M-Bus primary address.
 * ReadSettableArea is shared with the secondary address dialog; the constructor fills the spin box
 * only after a good read, and btApplyClick accepts just values 0 to kMaxAddress.
 */
#include "configuration_suite/shell/FormPrimaryAddress.h"

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_FormPrimaryAddress.h"

bool ReadSettableArea(TApplicationVariables* variables) {
    Log(AdvLog, LogCategory::Processing, "Reading Settable Area");
    // Anything but READSTATUS_OK counts as a failure: the wait form is hidden, then the error
    // shows strings 1075 and 1077 on two lines.
    if (variables->OrvexClass->ReadArea(MEM_EEPROM, QStringLiteral("Settable"), 0) == READSTATUS_OK) return true;
    variables->HideWait();
    variables->ErrorMessage(LoadStr(1075) + QStringLiteral("\n") + LoadStr(1077));
    return false;
}

TFormPrimaryAddress::TFormPrimaryAddress(QWidget* owner, TApplicationVariables* variables)
    : TApplyDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormPrimaryAddress>()) {
    ui_->setupUi(this);
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormPrimaryAddress::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormPrimaryAddress::btCancelClick);
    Ready = ReadSettableArea(Variables);
    // After a failed read the spin box keeps its default value.
    if (!Ready) return;
    ui_->spinPrimary->setValue(VariantToInt(
        Variables->OrvexClass->GetVariableValue(MEM_EEPROM, QStringLiteral("Settable"), QStringLiteral("Mbus_PrimaryAddr"))));
}

TFormPrimaryAddress::~TFormPrimaryAddress() = default;

int TFormPrimaryAddress::Address() const { return ui_->spinPrimary->value(); }

void TFormPrimaryAddress::btApplyClick() {
    // The edit takes any three characters; the check is here.
    ui_->spinPrimary->interpretText();
    const int address = Address();
    // E.g. 251 shows the error, puts the focus back in the spin box and leaves the dialog open;
    // 250 accepts.
    if (address < 0 || address > kMaxAddress) {
        Variables->ErrorMessage(LoadStr(1219));
        ui_->spinPrimary->setFocus();
        return;
    }
    accept();
}
