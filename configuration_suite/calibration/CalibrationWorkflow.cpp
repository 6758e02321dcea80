/*
 * Drives a bench calibration step by step. On opening, a leftover restore file is offered back to
 * the product. Preparation saves the product's own periods to that file and the log, switches the
 * product to the test periods and starts its pulse output. The first Ok corrects K from the counts
 * at Qp; the second corrects CLQ at Qi, writes the old periods back, optionally locks, appends the
 * log line and deletes the restore file. Step_ selects which test Ok runs.
 */
#include "configuration_suite/calibration/CalibrationWorkflow.h"

#include <QFile>
#include <QRegularExpression>

#include "configuration_suite/calibration/CalibFenwira.h"
#include "configuration_suite/calibration/CalibKTWave.h"
#include "configuration_suite/calibration/CalibSaveFileRestore.h"
#include "configuration_suite/calibration/CalibUltrax.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"

namespace {

QString CommunicationError() { return LoadStr(1075); }

// A pulse count: a whole number above 0, digits only.
bool ParseCount(const QString& text, int32_t& count) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    count = text.toInt(&ok);
    return digits.match(text).hasMatch() && ok && count > 0;
}

}  // namespace

// The connected product's type picks the driver; typeName becomes the Type field of the log line.
std::unique_ptr<TCalibProduct> CreateCalibDriver(TApplicationVariables* variables, QString& typeName) {
    TOrvexClass* const orvex = variables->OrvexClass.get();
    switch (variables->ConnectedProduct->ProductType()) {
        case PRODUCTTYPE_COMPACT_REMOVABLE:
            typeName = QStringLiteral("KTWave2");
            return std::make_unique<TCalibKTWave>(variables, orvex);
        case PRODUCTTYPE_INTERFACE:
            typeName = QStringLiteral("Ultrax2");
            return std::make_unique<TCalibUltrax>(variables, orvex);
        case PRODUCTTYPE_WATERMETER:
            typeName = QStringLiteral("Fenwira");
            return std::make_unique<TCalibFenwira>(variables, orvex);
        default: return nullptr;
    }
}

TCalibrationWorkflow::TCalibrationWorkflow(TApplicationVariables* variables, TCalibrationView& view,
                                           std::unique_ptr<TCalibProduct> driver, const QString& typeName)
    : Variables(variables),
      View(view),
      Driver_(std::move(driver)),
      CalibLog_(std::make_unique<TCalibSaveFile>(GetProgramFolder() + QStringLiteral("calib.txt"))),
      RestorePath_(GetProgramFolder() + QStringLiteral("LastCalib.txt")) {
    CalibLog_->DateTime = CurrentDateTime();
    CalibLog_->Type = typeName;
}

TCalibrationWorkflow::~TCalibrationWorkflow() = default;

bool TCalibrationWorkflow::Open() {
    if (!CalibLog_->IsOpen()) {
        Variables->ErrorMessage(LoadStr(17043) + CalibLog_->Path());
        return false;
    }
    // A failed restore keeps the window closed without reading the product.
    if (!CheckLastCalibration()) return false;
    ReadProduct(true);
    return true;
}

bool TCalibrationWorkflow::CheckLastCalibration() {
    Log(AdvLog, LogCategory::Functions, "TFormCalibration::CheckLastCalibration");
    if (!QFile::exists(RestorePath_)) return true;
    TCalibSaveFileRestore restore(RestorePath_);
    if (!restore.Read() || !restore.IsComplete()) {
        // Its defaults are the test periods: restoring them would keep the test
        // configuration. An earlier unreadable file stays as it is.
        QString aside = RestorePath_ + QStringLiteral(".bad");
        // An existing aside is never overwritten: LastCalib.txt.bad, then .bad2, .bad3 and so on.
        for (int n = 2; QFile::exists(aside); ++n) aside = RestorePath_ + QStringLiteral(".bad%1").arg(n);
        if (QFile::rename(RestorePath_, aside))
            Variables->ErrorMessage(LoadStr(17042) + aside);
        else
            Variables->ErrorMessage(LoadStr(17045) + RestorePath_);
        // Returning true lets the window open even when the file could not be moved aside.
        return true;
    }
    // The product's own serial number, and the settings images the restore writes.
    Driver_->Serial = Variables->ConnectedProduct->FabricationNumber();
    LockState = Driver_->GetLockState();
    if (LockState == CalibCommunicationError) {
        Variables->ErrorMessage(CommunicationError());
        return false;
    }
    Driver_->GetSamplingPeriods();
    // Surrounding spaces are ignored, so " 12345678" matches "12345678"; another product's file is
    // left in place and the window stays closed.
    if (restore.NumSerie.trimmed() != Driver_->Serial.trimmed()) {
        Variables->ErrorMessage(LoadStr(17041).arg(restore.NumSerie, RestorePath_));
        return false;
    }
    // Only a Yes writes the periods back; a No still reaches DeleteRestoreFile, so declining
    // discards the saved periods.
    if (Variables->HTMLMessageEx(LoadStr(17017) + restore.NumSerie + LoadStr(17018), {mbYes, mbNo},
                                 LoadStr(1020), gtWarning, 0) == mrYes) {
        View.SetBusyCursor(true);
        Driver_->Periods = {restore.FreqGexp, restore.FreqVSon, restore.FreqSignalAmpl, restore.FreqQus};
        if (!Driver_->SetSamplingPeriods(false)) {
            View.SetBusyCursor(false);
            Variables->ErrorMessage(CommunicationError());
            return false;
        }
        // A restart follows the period write; any failure here returns before the delete and keeps
        // the file for the next attempt.
        if (!Driver_->Restart()) {
            View.SetBusyCursor(false);
            Variables->ErrorMessage(LoadStr(14014));
            return false;
        }
        PumpingPause(1000);
        View.SetBusyCursor(false);
    }
    DeleteRestoreFile();
    return true;
}

void TCalibrationWorkflow::DeleteRestoreFile() {
    if (QFile::exists(RestorePath_) && !QFile::remove(RestorePath_))
        Variables->InfoMessage(LoadStr(17027) + RestorePath_);
}

void TCalibrationWorkflow::ReadProduct(bool first) {
    Log(AdvLog, LogCategory::Functions, "TFormCalibration::ReadProduct");
    View.SetBusyCursor(true);
    // Each read refreshes LockState, which Unlock later uses to pick its path.
    LockState = Driver_->GetLockState();
    View.SetBusyCursor(false);
    switch (LockState) {
        case CalibCommunicationError:
            Variables->ErrorMessage(CommunicationError());
            View.ShowBusy(CommunicationError());
            View.ShowUnlock(QString());
            return;
        case CalibCalculatorLocked:
            View.ShowBusy(LoadStr(17019) + LoadStr(17020));
            View.ShowUnlock(LoadStr(17021));
            return;
        case CalibFlowmeterLocked:
            // A locked meter on an interface product, or a read after an unlock attempt, gets one
            // text and caption; only the first read of another product gets the others.
            if (Variables->ConnectedProduct->IsInterface() || !first) {
                View.ShowBusy(LoadStr(17022) + LoadStr(17023));
                View.ShowUnlock(LoadStr(17024));
            } else {
                View.ShowBusy(LoadStr(17022));
                View.ShowUnlock(LoadStr(17025));
            }
            return;
        case CalibUnlocked: break;
    }
    View.ShowUnlock(QString());
    View.ShowUpper();
    View.ShowReady(LoadStr(17001));
    // A new sensitivity table is built on every read that finds the product unlocked.
    Sensitivities = std::make_unique<TSensibility>();
    // When Qp cannot be read the reference list is left unfilled.
    if (!Driver_->GetQp()) {
        Variables->ErrorMessage(CommunicationError() + QLatin1Char('\n') + LoadStr(1076));
        return;
    }
    View.ShowQp(QString::number(Driver_->Qp) + LoadStr(17039));
    CalibLog_->Qp = Driver_->Qp;
    FillReferences(Driver_->Qp);
}

void TCalibrationWorkflow::FillReferences(int32_t qp) {
    // A Qp missing from the table disables the calibration button for this product.
    const SensibilityArray* group = Sensitivities->FindQp(qp);
    if (group == nullptr) {
        Variables->ErrorMessage(LoadStr(17026));
        View.EnableCalibration(false);
        return;
    }
    QStringList references;
    for (const RefSensi& reference : *group) references.append(reference.Ref);
    View.SetReferences(references);
}

void TCalibrationWorkflow::Unlock() {
    Log(AdvLog, LogCategory::Functions, "TFormCalibration::btUnlockClick");
    if (LockState == CalibCalculatorLocked) {
        ReadProduct(true);
        return;
    }
    // The driver is asked to unlock only for products other than the interface; both paths end in
    // a fresh read with first false.
    if (!Variables->ConnectedProduct->IsInterface() && !Driver_->Unlock()) {
        Variables->ErrorMessage(CommunicationError());
        return;
    }
    ReadProduct(false);
}

bool TCalibrationWorkflow::WriteSamplingPeriods(bool final) {
    // Used to put the product's periods back; on failure it hides the wait box that Ok showed and
    // reports.
    Driver_->CopyPeriodsForWrite();
    if (Driver_->SetSamplingPeriods(final)) return true;
    Variables->HideWait();
    Variables->ErrorMessage(CommunicationError());
    return false;
}

void TCalibrationWorkflow::Prepare(int reference, const QString& referenceText, int temperature) {
    Log(AdvLog, LogCategory::Functions, "TFormCalibration::btCalibrationClick");
    // Each check stops before anything is changed and gives focus to the missing control.
    if (reference < 0) {
        Variables->ErrorMessage(LoadStr(17029));
        View.Focus(QStringLiteral("cboRef"));
        return;
    }
    if (temperature == 0) {
        Variables->ErrorMessage(LoadStr(17030));
        View.Focus(QStringLiteral("radio21"));
        return;
    }
    CalibLog_->Ref = referenceText;
    // 1 logs 21 and 2 logs 50; the same choice gives sensitivity column 1 or 2 below.
    CalibLog_->Temp = temperature == 1 ? QStringLiteral("21") : QStringLiteral("50");
    View.ShowStatus(LoadStr(17031));
    View.SetBusyCursor(true);
    // Every failure below restores the default cursor before its message.
    const auto fail = [this](const QString& message) {
        View.SetBusyCursor(false);
        Variables->ErrorMessage(message);
    };
    Driver_->Serial = Variables->ConnectedProduct->FabricationNumber();
    if (!Driver_->GetSamplingPeriods()) return fail(CommunicationError());
    // A preparation tried again keeps the periods found first: a failed one
    // can leave the test periods in the product.
    if (!PeriodsSaved) Driver_->CopyPeriodsBack();
    const TCalibProduct::TPeriods& saved = Driver_->SavedPeriods;
    CalibLog_->FreqGExp = saved[0];
    CalibLog_->FreqVSon = saved[1];
    CalibLog_->FreqSignalAmpl = saved[2];
    CalibLog_->FreqQus = saved[3];
    TCalibSaveFileRestore restore(RestorePath_);
    restore.NumSerie = Driver_->Serial;
    restore.FreqGexp = saved[0];
    restore.FreqVSon = saved[1];
    restore.FreqSignalAmpl = saved[2];
    restore.FreqQus = saved[3];
    // Nothing reaches the product unless its periods are safe in the file.
    if (!restore.Write()) return fail(LoadStr(17040) + RestorePath_);
    // Set only after the file is written, so a retry after a failed write reads the periods again.
    PeriodsSaved = true;
    const int32_t offset = Driver_->GetFlowOffset();
    // 0xffff is taken as a failed read, the same value the log keeps for an unset offset.
    if (offset == 0xffff) return fail(CommunicationError());
    CalibLog_->InitOffset = offset;
    Sensitivity = static_cast<float>(Sensitivities->GetSensibility(Driver_->Qp, reference, temperature == 1 ? 1 : 2));
    CalibLog_->Sensibility = Sensitivity;
    View.ShowStatus(LoadStr(17032));
    Driver_->Periods = {60, 10, 10, 1};
    // From here a failure also tries to put the product's periods back, since the test periods may
    // already be in it.
    const auto failRestoring = [&](const QString& message) {
        fail(message);
        WriteSamplingPeriods(false);
    };
    if (!Driver_->SetSamplingPeriods(false)) return failRestoring(CommunicationError());
    if (!Driver_->Restart()) return failRestoring(LoadStr(14014));
    if (!Driver_->SendAfterRestart()) return failRestoring(CommunicationError());
    // Step 0: the next Ok runs the test at Qp.
    Step_ = 0;
    View.ShowCompute(LoadStr(17011));
    View.EnableCalibration(false);
    Variables->InfoMessage(LoadStr(17033));
    View.ShowStatus(LoadStr(17034));
    View.Focus(QStringLiteral("editBench"));
    View.SetBusyCursor(false);
}

void TCalibrationWorkflow::Ok(const QString& bench, const QString& product, bool lock) {
    Log(AdvLog, LogCategory::Functions, "TFormCalibration::btOKClick");
    int32_t b = 0;
    int32_t p = 0;
    if (!ParseCount(bench, b) || !ParseCount(product, p)) {
        Variables->ErrorMessage(LoadStr(17035));
        View.Focus(QStringLiteral("editProduct"));
        return;
    }
    // The wait box stays up until the test fails or finishes; each path hides it.
    Variables->ShowWait(LoadStr(14011), QString());
    if (Step_ == 0)
        TestAtQp(b, p);
    else
        TestAtQi(b, p, lock);
}

void TCalibrationWorkflow::TestAtQp(int32_t bench, int32_t product) {
    const auto fail = [this](const QString& message) {
        Variables->HideWait();
        Variables->ErrorMessage(message);
    };
    if (!Driver_->GetFlowCoefficients()) return fail(CommunicationError());
    // A retry corrects the K of the first read, not the K it wrote itself.
    if (!InitialCoefficientsRead) {
        CalibLog_->InitK = Driver_->K;
        CalibLog_->InitCLQ = Driver_->CLQ;
        InitialCoefficientsRead = true;
    }
    const double b = bench;
    const double p = product;
    // K = InitK × b / p: with InitK 1.0, 1000 bench and 1010 product pulses, (10 / 1000) + 1 =
    // 1.01 and K becomes about 0.990099.
    Driver_->K = static_cast<float>(static_cast<double>(CalibLog_->InitK) * 1 / ((p - b) / b + 1));
    CalibLog_->PulsesQpBench = bench;
    CalibLog_->PulsesQpProduct = product;
    CalibLog_->ComputedK = Driver_->K;
    View.ShowStatus(LoadStr(14011));
    // When the coefficients cannot be written the periods are not touched; the restore file still
    // holds them for Cancel or the next opening.
    if (!Driver_->SetFlowCoefficients(false)) return fail(CommunicationError());
    if (!Driver_->Restart() || !Driver_->SendAfterRestart()) {
        fail(CommunicationError());
        WriteSamplingPeriods(false);
        return;
    }
    // Step 1: the next Ok runs the test at Qi.
    Step_ = 1;
    View.ShowCompute(LoadStr(17012));
    View.ClearCounts();
    Variables->HideWait();
    Variables->InfoMessage(LoadStr(17036));
    View.ShowStatus(LoadStr(17034));
    View.Focus(QStringLiteral("editBench"));
}

void TCalibrationWorkflow::TestAtQi(int32_t bench, int32_t product, bool lock) {
    const auto fail = [this](const QString& message) {
        Variables->HideWait();
        Variables->ErrorMessage(message);
    };
    const double b = bench;
    const double p = product;
    // The error in percent, divided by the sensitivity and doubled: with 1000 bench and 1005
    // product pulses and a sensitivity of 2, e = 0.5 / 2 × 2 = 0.5, so CLQ = InitCLQ − 0.5.
    double e = (p - b) / b * 100;
    e = e / static_cast<double>(Sensitivity);
    e = e * 2;
    // From the CLQ read at Qp: a retry subtracts the correction once.
    Driver_->K = CalibLog_->ComputedK;
    Driver_->CLQ = static_cast<float>(static_cast<double>(CalibLog_->InitCLQ) - e);
    CalibLog_->ComputedCLQ = Driver_->CLQ;
    CalibLog_->PulsesQiBench = bench;
    CalibLog_->PulsesQiProduct = product;
    View.ShowStatus(LoadStr(17037));
    // The lock choice reaches the driver before the coefficients, since the final period write may
    // lock the meter.
    Driver_->SetLockAfterCalibration(lock);
    if (!Driver_->SetFlowCoefficients(true)) {
        fail(CommunicationError());
        WriteSamplingPeriods(false);
        return;
    }
    // The old periods must be back before anything else: the file keeps them until then.
    if (!WriteSamplingPeriods(true)) return;
    if (lock && !Driver_->Lock()) return fail(CommunicationError());
    if (!Driver_->Restart()) return fail(LoadStr(14014));
    Variables->HideWait();
    Variables->InfoMessage(LoadStr(17028));
    // A log line that does not reach the file is only reported: the calibration is done, so the
    // restore file is still deleted and the window closed.
    if (!CalibLog_->AppendRecord()) Variables->ErrorMessage(LoadStr(17044) + CalibLog_->Path());
    DeleteRestoreFile();
    View.CloseWindow();
}

void TCalibrationWorkflow::Cancel() {
    Log(AdvLog, LogCategory::Functions, "TFormCalibration::btCancelClick");
    // Its result is ignored: the window closes whether or not the restore succeeded.
    CheckLastCalibration();
    View.CloseWindow();
}
