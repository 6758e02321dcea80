/*
 * Stands in for the calibration drivers and the calibration window in tests. TScriptedCalibDriver
 * keeps the product's values in public fields, and every override except GetOffsetMeasureResult
 * goes through Fails. Fails logs the call into Calls and checks the Successes and Failures
 * counters kept under that operation name. Reads copy product fields into the inherited members
 * (K, CLQ, Periods, Qp), and writes copy those members back only when the call is not scripted to
 * fail. TRecordingCalibrationView appends one line per view call to Events, so a test can compare
 * what the calibration did on both sides.
 */
#pragma once
// A calibration driver over a product in memory: each operation is recorded
// ("SetSamplingPeriods 60,10,10,1"), fails as often as the script says, and
// otherwise moves the values between the driver and the product.
#include <QString>
#include <QStringList>
#include <map>

#include "configuration_suite/calibration/CalibProduct.h"
#include "configuration_suite/calibration/CalibrationView.h"

class TScriptedCalibDriver : public TCalibProduct {
public:
    TScriptedCalibDriver() : TCalibProduct(nullptr, nullptr) {}

    // The product.
    float ProductK = 1.25f;
    float ProductCLQ = 0.5f;
    TPeriods ProductPeriods{40, 14, 15, 6};
    int32_t ProductQp = 600;
    int32_t ProductOffset = 120;
    TCalibLockState ProductLock = CalibUnlocked;
    // Turns true only through a Lock call that is not scripted to fail, and nothing here sets it
    // back.
    bool Locked = false;
    // Operation name ("SetSamplingPeriods final") -> how many calls fail,
    // after as many calls as Successes says have succeeded.
    std::map<QString, int> Failures;
    // Calls to let through before the Failures count applies, and they are used up first. For
    // example, Successes 2 and Failures 1 let calls one and two succeed, make call three fail, and
    // let every later call succeed.
    std::map<QString, int> Successes;
    // Every operation in call order, failed ones included. Writes append the values they carry, as
    // in "SetSamplingPeriods 60,10,10,1".
    QStringList Calls;

    bool StartOffsetMeasure() override { return !Fails("StartOffsetMeasure"); }
    // A scripted failure reports 255 instead of 0.
    int GetOffsetMeasureProgress() override { return Fails("GetOffsetMeasureProgress") ? 255 : 0; }
    // Leaves both outputs untouched, so callers see whatever they passed in.
    void GetOffsetMeasureResult(int32_t&, int64_t&) override {}
    bool SetFlowOffset(float) override { return !Fails("SetFlowOffset"); }
    bool GetFlowCoefficients() override {
        if (Fails("GetFlowCoefficients")) return false;
        K = ProductK;
        CLQ = ProductCLQ;
        return true;
    }
    bool SetFlowCoefficients(bool final) override {
        // The members are set before the write can fail, as the drivers do.
        if (Fails(final ? "SetFlowCoefficients final" : "SetFlowCoefficients",
                  QStringLiteral(" %1 %2").arg(double(K), 0, 'g', 9).arg(double(CLQ), 0, 'g', 9)))
            return false;
        ProductK = K;
        ProductCLQ = CLQ;
        return true;
    }
    bool GetSamplingPeriods() override {
        if (Fails("GetSamplingPeriods")) return false;
        Periods = ProductPeriods;
        return true;
    }
    bool SetSamplingPeriods(bool final) override {
        // Formatted before Fails so that a failed write still logs the periods it tried to send.
        const QString periods = QStringLiteral(" %1,%2,%3,%4").arg(Periods[0]).arg(Periods[1]).arg(Periods[2]).arg(Periods[3]);
        // The final and non-final writes use different keys, so a script can fail only the final
        // write.
        if (Fails(final ? "SetSamplingPeriods final" : "SetSamplingPeriods", periods)) return false;
        ProductPeriods = Periods;
        return true;
    }
    bool GetQp() override {
        if (Fails("GetQp")) return false;
        Qp = ProductQp;
        return true;
    }
    // A scripted failure yields CalibCommunicationError rather than the product's lock state.
    TCalibLockState GetLockState() override { return Fails("GetLockState") ? CalibCommunicationError : ProductLock; }
    // A scripted failure returns 0xffff in place of ProductOffset.
    int32_t GetFlowOffset() override { return Fails("GetFlowOffset") ? 0xffff : ProductOffset; }
    bool SendAfterRestart() override { return !Fails("SendAfterRestart"); }
    // The assignment sits inside the && so Locked is set only when the call does not fail; its
    // value, true, becomes the result.
    bool Lock() override { return !Fails("Lock") && (Locked = true); }
    bool Restart() override { return !Fails("Restart"); }
    bool Unlock() override {
        if (Fails("Unlock")) return false;
        // A later GetLockState therefore reports CalibUnlocked unless it is itself scripted to
        // fail.
        ProductLock = CalibUnlocked;
        return true;
    }

private:
    // The detail is appended only to the logged line. Counters are looked up by the bare operation
    // name.
    bool Fails(const QString& operation, const QString& detail = QString()) {
        Calls.append(operation + detail);
        const auto success = Successes.find(operation);
        if (success != Successes.end() && success->second > 0) {
            --success->second;
            return false;
        }
        const auto failure = Failures.find(operation);
        // A missing or zero count lets the call succeed. A negative count never reaches zero, so
        // it fails every call.
        if (failure == Failures.end() || failure->second == 0) return false;
        --failure->second;
        return true;
    }
};

// The window's side recorded as text ("Busy <status>", "Focus editBench").
class TRecordingCalibrationView : public TCalibrationView {
public:
    void ShowBusy(const QString& text) override { Events.append("Busy " + text); }
    void ShowStatus(const QString& text) override { Events.append("Status " + text); }
    void ShowReady(const QString& text) override { Events.append("Ready " + text); }
    void ShowUnlock(const QString& caption) override { Events.append("Unlock " + caption); }
    void ShowUpper() override { Events.append("Upper"); }
    void ShowQp(const QString& text) override { Events.append("Qp " + text); }
    void SetReferences(const QStringList& references) override { Events.append("References " + references.join('|')); }
    void EnableCalibration(bool enabled) override { Events.append(QStringLiteral("Calibration %1").arg(enabled)); }
    void ShowCompute(const QString& title) override { Events.append("Compute " + title); }
    void ClearCounts() override { Events.append("ClearCounts"); }
    void Focus(const QString& objectName) override { Events.append("Focus " + objectName); }
    // A busy cursor is logged as "Hourglass" and a normal one as "Cursor".
    void SetBusyCursor(bool busy) override { Events.append(busy ? "Hourglass" : "Cursor"); }
    void CloseWindow() override { Events.append("Close"); }

    // One entry per view call, in call order.
    QStringList Events;
};
