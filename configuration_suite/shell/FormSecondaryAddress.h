#pragma once
// Asks for the identification number of the product's M-Bus secondary
// address: 1 to 8 decimal digits, padded with "0" to 8.
#include <QString>
#include <memory>

#include "configuration_suite/shell/ApplyDialog.h"

namespace Ui { class TFormSecondaryAddress; }
class TApplicationVariables;

class TFormSecondaryAddress : public TApplyDialog {
    Q_OBJECT
public:
    TFormSecondaryAddress(QWidget* owner, TApplicationVariables* variables);
    ~TFormSecondaryAddress() override;

    TApplicationVariables* const Variables;
    // False when the present number could not be read: the dialog is not shown.
    bool Ready = false;
    // The eight digits chosen.
    QString CustomerNumber() const;

public slots:
    void btApplyClick() override;

private:
    std::unique_ptr<Ui::TFormSecondaryAddress> ui_;
};
