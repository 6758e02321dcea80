#pragma once
// The driver of the stand-alone flow meter behind the communication
// interface: the board's RAM image "StandAlone_DeviceSpecific", which a
// commit copies to the board's flash, and the board's commands.
#include "configuration_suite/calibration/CalibProduct.h"

class TCalibUltrax : public TCalibProduct {
public:
    using TCalibProduct::TCalibProduct;

    bool StartOffsetMeasure() override;
    int GetOffsetMeasureProgress() override;
    void GetOffsetMeasureResult(int32_t& cumul, int64_t& cumulSquares) override;
    bool SetFlowOffset(float offset) override;
    // From the image that GetLockState read.
    bool GetFlowCoefficients() override;
    // Final: the image only; the final period write carries it to the board.
    bool SetFlowCoefficients(bool final) override;
    // From the image; Serial from the board's SerialNumber.
    bool GetSamplingPeriods() override;
    // Final: without reading the board first, and locking the meter when
    // LockAfterCalibration is set.
    bool SetSamplingPeriods(bool final) override;
    bool GetQp() override;
    TCalibLockState GetLockState() override;
    int32_t GetFlowOffset() override;
    // Starts the high-frequency pulse output the bench counts.
    bool SendAfterRestart() override;
    // Nothing to send once the final period write locked the meter.
    bool Lock() override;
    bool Restart() override;
    // Nothing: the meter is unlocked by a shortcut on the board.
    bool Unlock() override;

private:
    // The image to the board's RAM, then to its flash.
    bool WriteAndCommit();
};
