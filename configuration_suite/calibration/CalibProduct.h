#pragma once
// The calibration window's way to the product: one driver per product model
// hides where the flow coefficients, the sampling periods and the lock are
// kept and how the product restarts. Every operation blocks the window
// thread; every area read or write is followed by a pause of 1000 ms.
#include <QString>
#include <array>
#include <cstdint>

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/OrvexCalls.h"

class TApplicationVariables;
class TOrvexClass;

enum TCalibLockState {
    CalibUnlocked = 0,
    CalibCalculatorLocked = 1,
    CalibFlowmeterLocked = 2,
    CalibCommunicationError = 3
};

class TCalibProduct {
public:
    // The control through the typed calls of the application object.
    TCalibProduct(const TApplicationVariables* variables, TOrvexClass* orvexClass);
    virtual ~TCalibProduct();
    TCalibProduct(const TCalibProduct&) = delete;
    TCalibProduct& operator=(const TCalibProduct&) = delete;

    // Zero-flow offset acquisition (not used by the window).
    virtual bool StartOffsetMeasure() = 0;
    // Phase measures done; 255 on failure.
    virtual int GetOffsetMeasureProgress() = 0;
    virtual void GetOffsetMeasureResult(int32_t& cumul, int64_t& cumulSquares) = 0;
    virtual bool SetFlowOffset(float offset) = 0;

    // Fill or write K and CLQ.
    virtual bool GetFlowCoefficients() = 0;
    virtual bool SetFlowCoefficients(bool final) = 0;
    // Fill or write Periods.
    virtual bool GetSamplingPeriods() = 0;
    virtual bool SetSamplingPeriods(bool final) = 0;
    virtual bool GetQp() = 0;
    virtual TCalibLockState GetLockState() = 0;
    // 0xffff on failure.
    virtual int32_t GetFlowOffset() = 0;
    virtual bool SendAfterRestart() = 0;
    virtual bool Lock() = 0;
    virtual bool Restart() = 0;
    virtual bool Unlock() = 0;
    // Always true.
    virtual bool SetLockAfterCalibration(bool lock);

    void CopyPeriodsBack() { SavedPeriods = Periods; }
    void CopyPeriodsForWrite() { Periods = SavedPeriods; }

    // GExp, VSon, SignalAmpl, Qus.
    using TPeriods = std::array<int32_t, 4>;
    TPeriods SavedPeriods{};
    bool LockAfterCalibration = false;
    bool LockedByPeriodWrite = false;
    TPeriods Periods{};
    QString Serial;
    int32_t Qp = 0;
    float K = 0;
    float CLQ = 0;

protected:
    // The value in the control's image of the area (no traffic).
    VARIANT GetVariable(TMemoryType memory, const QString& area, const QString& variable);
    int32_t GetInteger(TMemoryType memory, const QString& area, const QString& variable);
    float GetFloat(TMemoryType memory, const QString& area, const QString& variable);
    // A 64-bit counter, which the control gives as a decimal text.
    int64_t GetInt64(TMemoryType memory, const QString& area, const QString& variable);
    // Sets the value in the image; true when the control took it.
    bool SetVariable(TMemoryType memory, const QString& area, const QString& variable, const VARIANT& value);
    // The area from or to the meter, then the pause; true when done.
    bool ReadArea(TMemoryType memory, const QString& area);
    bool WriteArea(TMemoryType memory, const QString& area);
    bool ManufacturerCommand(TManufacturerCommands command, int32_t pulses);
    bool StandAloneCommand(TINTFStandAloneCommand command, TINTFStandAloneCommandCode code, int32_t parameter);
    // The RAM span between the two variables into the image; true when read.
    bool ReadContiguousRAM(const QString& area, const QString& from, const QString& to);

    // Each call takes a fresh reference to the control.
    const TOrvexCalls Intf;
    TOrvexClass* const OrvexClass;
};
