#pragma once
// The bench calibration of a flow meter without its widgets: the restore of
// an abandoned calibration, the reading of the product, the preparation into
// the test configuration, the tests at Qp and at Qi and the calibration log.
// The window's handlers read their controls and call it; it works on the
// product through the driver and shows its messages through the
// application object.
#include <QString>
#include <memory>

#include "configuration_suite/calibration/CalibProduct.h"
#include "configuration_suite/calibration/CalibSaveFile.h"
#include "configuration_suite/calibration/CalibrationView.h"
#include "configuration_suite/calibration/Sensibility.h"

class TApplicationVariables;

// The driver of the connected product's model with the name the log gives
// it; null for a model that cannot be calibrated.
std::unique_ptr<TCalibProduct> CreateCalibDriver(TApplicationVariables* variables, QString& typeName);

class TCalibrationWorkflow {
public:
    // The log "calib.txt" and the restore file "LastCalib.txt" lie in the
    // program's folder.
    TCalibrationWorkflow(TApplicationVariables* variables, TCalibrationView& view,
                         std::unique_ptr<TCalibProduct> driver, const QString& typeName);
    ~TCalibrationWorkflow();

    // The window's opening: the log opened, an abandoned calibration offered
    // for restore, the product read. False when the window is not to be shown.
    bool Open();

    // Temperature: 1 for 21 °C, 2 for 50 °C, 0 when none is chosen;
    // reference: the item index in the reference list, -1 for none.
    void Prepare(int reference, const QString& referenceText, int temperature);
    // One test done, with the bench's and the product's counts as typed.
    void Ok(const QString& bench, const QString& product, bool lock);
    void Unlock();
    // Every way of closing the window: offers the restore, then closes.
    void Cancel();

    // Offers to write back the periods of an abandoned calibration; false
    // when the window must stay closed.
    bool CheckLastCalibration();
    void ReadProduct(bool first);

    int Step() const { return Step_; }
    TCalibProduct& Driver() { return *Driver_; }
    TCalibSaveFile& CalibLog() { return *CalibLog_; }
    QString RestorePath() const { return RestorePath_; }

private:
    void FillReferences(int32_t qp);
    bool WriteSamplingPeriods(bool final);
    void TestAtQp(int32_t bench, int32_t product);
    void TestAtQi(int32_t bench, int32_t product, bool lock);
    // The restore file deleted; a notice when it stays.
    void DeleteRestoreFile();

    TApplicationVariables* const Variables;
    TCalibrationView& View;
    std::unique_ptr<TCalibProduct> Driver_;
    std::unique_ptr<TSensibility> Sensitivities;
    std::unique_ptr<TCalibSaveFile> CalibLog_;
    const QString RestorePath_;
    int Step_ = 0;
    float Sensitivity = 0;
    TCalibLockState LockState = CalibUnlocked;
    // The coefficients of the first read at Qp are in the log's InitK and InitCLQ.
    bool InitialCoefficientsRead = false;
    // The product's own periods are in the restore file and SavedPeriods.
    bool PeriodsSaved = false;
};
