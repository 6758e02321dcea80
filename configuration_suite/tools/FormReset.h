#pragma once
// Resets the chosen values of the product (peaks, tariff, bonus, ..., all its
// indexes), then locks and restarts it when asked.
#include <QDialog>
#include <memory>

namespace Ui { class TFormReset; }

class TApplicationVariables;

class TFormReset : public QDialog {
    Q_OBJECT
public:
    TFormReset(QWidget* owner, TApplicationVariables* variables);
    ~TFormReset() override;

    // The TResetValues bits of the seven value boxes checked.
    int ResetMask() const;

public slots:
    // The reset of what is checked, then the lock when chkLock is.
    void btApplyClick();
    void btCancelClick();

private:
    void ResetStage();
    void LockStage();

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormReset> ui_;
};
