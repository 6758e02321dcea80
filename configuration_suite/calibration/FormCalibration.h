#pragma once
// The bench calibration window of the connected product's flow meter. Its
// handlers read the controls and run the calibration workflow, which shows
// its steps on the window through TCalibrationView.
#include <QDialog>
#include <memory>

#include "configuration_suite/calibration/CalibrationView.h"

namespace Ui { class TFormCalibration; }
class TApplicationVariables;
class TCalibrationWorkflow;

class TFormCalibration : public QDialog, private TCalibrationView {
    Q_OBJECT
public:
    // Offers the restore of an abandoned calibration and reads the product.
    TFormCalibration(QWidget* owner, TApplicationVariables* variables);
    ~TFormCalibration() override;

    TCalibrationWorkflow& Workflow() { return *Workflow_; }

    // Set by the constructor; the opener shows the window only when true.
    bool Ready = false;

public slots:
    void btCalibrationClick();
    void btOKClick();
    void btUnlockClick();
    void btCancelClick();
    // Escape and the window manager's close go through btCancelClick.
    void reject() override;

protected:
    // Enter in either count edit runs OK, and nothing else.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editBenchKeyDown(QKeyEvent* event);

    void ShowBusy(const QString& text) override;
    void ShowStatus(const QString& text) override;
    void ShowReady(const QString& text) override;
    void ShowUnlock(const QString& caption) override;
    void ShowUpper() override;
    void ShowQp(const QString& text) override;
    void SetReferences(const QStringList& references) override;
    void EnableCalibration(bool enabled) override;
    void ShowCompute(const QString& title) override;
    void ClearCounts() override;
    void Focus(const QString& objectName) override;
    void SetBusyCursor(bool busy) override;
    void CloseWindow() override;

    void SetStatusColour(const QColor& colour);

    TApplicationVariables* const AppVariables;
    std::unique_ptr<Ui::TFormCalibration> ui_;
    std::unique_ptr<TCalibrationWorkflow> Workflow_;
    bool BusyCursor = false;
};
