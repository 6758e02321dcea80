/*
 * Asks for the customer number part of the product's M-Bus secondary address, starting from the
 * value read from the settable EEPROM area through ReadSettableArea. btApplyClick checks the text,
 * and CustomerNumber pads it for the caller.
 */
#include "configuration_suite/shell/FormSecondaryAddress.h"

#include <QRegularExpression>

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/FormPrimaryAddress.h"
#include "configuration_suite/shell/StringTable.h"
#include "mbus/ConversionTools.h"
#include "ui_FormSecondaryAddress.h"

TFormSecondaryAddress::TFormSecondaryAddress(QWidget* owner, TApplicationVariables* variables)
    : TApplyDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormSecondaryAddress>()) {
    ui_->setupUi(this);
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormSecondaryAddress::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormSecondaryAddress::btCancelClick);
    Ready = ReadSettableArea(Variables);
    if (!Ready) return;
    ui_->editSecondary->setText(Variables->OrvexClass->GetVariableValueAsString(
        MEM_EEPROM, QStringLiteral("Settable"), QStringLiteral("Mbus_CustomerNumber")));
}

TFormSecondaryAddress::~TFormSecondaryAddress() = default;

QString TFormSecondaryAddress::CustomerNumber() const {
    // E.g. "1234" becomes "00001234"; eight digits are returned as typed.
    return QString::fromStdString(PadLeft(ui_->editSecondary->text().toStdString(), "0", 8));
}

void TFormSecondaryAddress::btApplyClick() {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,8}$"));
    // Empty text, letters, signs or nine digits fail and keep the dialog open.
    if (!digits.match(ui_->editSecondary->text()).hasMatch()) {
        Variables->ErrorMessage(LoadStr(1219));
        ui_->editSecondary->setFocus();
        return;
    }
    accept();
}
