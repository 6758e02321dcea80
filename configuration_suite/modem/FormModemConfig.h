#pragma once
// The connected meter's modem option: the country and number it calls, its
// planned call and, on the KT25 and the KT400, the number of its alert calls;
// with the meter's clock, which it shows and sets.
#include <QDialog>
#include <memory>

class TApplicationVariables;

namespace Ui { class TFormModemConfig; }

class TFormModemConfig : public QDialog {
    Q_OBJECT
public:
    TFormModemConfig(QWidget* owner, TApplicationVariables* variables);
    ~TFormModemConfig() override;

    // The first reading of the meter succeeded: the window may be shown.
    bool Ready = false;

    // Reads the meter's clock and modem area into the window; false (after
    // the message) when either cannot be read.
    bool ReadModemArea();
    bool ReadTimePoint();

public slots:
    void chkActivatePlannedCallClick();
    void btWriteClick();
    void btAlertWriteClick();
    void btDateTimeClick();
    void btRefreshClick();
    void btCancelClick();

private:
    // The error box and the focus on the control at fault.
    void Refuse(int message, QWidget* control);

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormModemConfig> ui_;
};
