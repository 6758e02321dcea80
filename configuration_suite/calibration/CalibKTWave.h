#pragma once
// The driver of the flow meter inside the calculator: the calculator's
// settings in EEPROM "DeviceSpecific", the RAM image of the flow meter's
// flash "DeviceSpecificFlash" and the maker's command words.
#include "configuration_suite/calibration/CalibProduct.h"

class TCalibKTWave : public TCalibProduct {
public:
    using TCalibProduct::TCalibProduct;

    bool StartOffsetMeasure() override;
    int GetOffsetMeasureProgress() override;
    void GetOffsetMeasureResult(int32_t& cumul, int64_t& cumulSquares) override;
    bool SetFlowOffset(float offset) override;
    // Both write K and CLQ at once, final or not.
    bool GetFlowCoefficients() override;
    bool SetFlowCoefficients(bool final) override;
    // From the EEPROM image that GetLockState read.
    bool GetSamplingPeriods() override;
    bool SetSamplingPeriods(bool final) override;
    bool GetQp() override;
    TCalibLockState GetLockState() override;
    int32_t GetFlowOffset() override;
    bool SendAfterRestart() override;
    bool Lock() override;
    bool Restart() override;
    bool Unlock() override;

private:
    // The flow meter's flash into its RAM image, then the image read.
    bool RefreshFlash();
    bool SetFlowLockedState(int32_t state);
};
