#pragma once
// Asks for the product's M-Bus baud rate: 300, 1200, 2400 or 9600 bit/s. OK
// stays disabled until a rate is checked.
#include <memory>

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/ApplyDialog.h"

namespace Ui { class TFormBaudrate; }

class TFormBaudrate : public TApplyDialog {
    Q_OBJECT
public:
    explicit TFormBaudrate(QWidget* owner);
    ~TFormBaudrate() override;

    // Checks the button of that speed in bit/s; none for any other speed.
    void SetSpeed(int speed);
    // The TBaudrate code of the checked button; -1 when none is checked.
    int Baudrate() const;

public slots:
    void btApplyClick() override;

private:
    std::unique_ptr<Ui::TFormBaudrate> ui_;
};
