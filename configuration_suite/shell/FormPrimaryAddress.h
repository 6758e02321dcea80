#pragma once
// Asks for the product's M-Bus primary address, 0 to 250; reads the present
// one from the product's "Settable" area when it is made.
#include <memory>

#include "configuration_suite/shell/ApplyDialog.h"

namespace Ui { class TFormPrimaryAddress; }
class TApplicationVariables;

class TFormPrimaryAddress : public TApplyDialog {
    Q_OBJECT
public:
    static constexpr int kMaxAddress = 250;

    TFormPrimaryAddress(QWidget* owner, TApplicationVariables* variables);
    ~TFormPrimaryAddress() override;

    TApplicationVariables* const Variables;
    // False when the present address could not be read: the dialog is not shown.
    bool Ready = false;
    int Address() const;

public slots:
    void btApplyClick() override;

private:
    std::unique_ptr<Ui::TFormPrimaryAddress> ui_;
};

// Reads the "Settable" area of the EEPROM for an address dialog; false after
// the error is shown.
bool ReadSettableArea(TApplicationVariables* variables);
