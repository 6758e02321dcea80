#pragma once
// Asks for the product's new clock: the computer clock or a custom date and
// time; shows the product's clock as read.
#include <QTimer>
#include <memory>

#include "configuration_suite/shell/ApplyDialog.h"
#include "mbus/FormatSettings.h"

namespace Ui { class TFSetDateTime; }

class TFSetDateTime : public TApplyDialog {
    Q_OBJECT
public:
    explicit TFSetDateTime(QWidget* owner);
    ~TFSetDateTime() override;

    // The product's clock; 0 shows "Error".
    void SetProductTime(TDateTime value);
    // The clock to send, fixed at OK: the computer clock of that moment, or
    // the custom date and time.
    TDateTime NewDateTime() const { return newDateTime_; }

public slots:
    void btApplyClick() override;
    void rbComputerClockClick();

private:
    std::unique_ptr<Ui::TFSetDateTime> ui_;
    TDateTime newDateTime_ = 0;
    // The computer clock shown ticks while the dialog is open.
    QTimer clockTimer_;
};
