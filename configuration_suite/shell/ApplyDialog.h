#pragma once
// A small modal dialog with an OK and a Cancel command button: Enter (also in
// its edits) acts as OK, Escape as Cancel.
#include <QDialog>

class TApplyDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    // Ends the dialog with OK once its check passes.
    virtual void btApplyClick() = 0;
    void btCancelClick() { reject(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
