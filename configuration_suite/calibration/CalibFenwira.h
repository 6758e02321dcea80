#pragma once
// The water meter's flow meter is calibrated as the compact calculator's.
#include "configuration_suite/calibration/CalibKTWave.h"

class TCalibFenwira : public TCalibKTWave {
public:
    using TCalibKTWave::TCalibKTWave;
};
