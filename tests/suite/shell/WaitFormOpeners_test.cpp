// The operations that show the wait form before a long control call: at the
// first call after each ShowWait, the real wait form is exposed and painted.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <functional>

#include "configuration_suite/calibration/CalibrationWorkflow.h"
#include "configuration_suite/shell/ProductTools.h"
#include "configuration_suite/shell/components/CheckListEdit.h"
#include "configuration_suite/tools/FormFDRdownload.h"
#include "configuration_suite/tools/FormMBusFramesTool.h"
#include "platform/Clock.h"
#include "tests/suite/calibration/CalibrationFiles.h"
#include "tests/suite/calibration/ScriptedCalibDriver.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// The flow coefficients' read is the driver's first call to the product.
class TWatchedCalibDriver : public TScriptedCalibDriver {
public:
    // Keeps a reference to the rig's recording ui, so that ui must outlive the driver.
    explicit TWatchedCalibDriver(TRecordingShellUi& ui) : Ui(ui) {}
    // Reports the call to the ui before the scripted read runs. The ui can then note whether the
    // wait form was already painted when the product was first touched.
    bool GetFlowCoefficients() override {
        Ui.ControlCalled(QStringLiteral("GetFlowCoefficients"));
        return TScriptedCalibDriver::GetFlowCoefficients();
    }
    TRecordingShellUi& Ui;
};

class WaitFormOpeners : public testing::Test {
protected:
    WaitFormOpeners() {
        // The real wait form is switched on first, and every call reaching the scripted control is
        // passed on to the ui. The ui then logs the first call after each ShowWait, with whether
        // the form was painted by then.
        Suite.Ui.UseWaitForm();
        Suite.Control.OnCall = [this](const QString& call) { Suite.Ui.ControlCalled(call); };
    }
    TApplicationVariables* Variables() { return Suite.Variables.get(); }

    // The manual clock and its scope are declared before the suite. They are in place while the
    // suite is built, and they are torn down after it.
    platform::ManualClock Clock;
    platform::ScopedClock Scoped{Clock};
    TScriptedSuite Suite;
};

// One row of the table. Run drives an operation through the form or function under test, and
// FirstCall is the prefix the first logged call must start with.
struct OpenerCase {
    const char* Name;
    std::function<void(WaitFormOpeners&, TApplicationVariables*, TRecordingShellUi&)> Run;
    QString FirstCall;
};

}  // namespace

TEST_F(WaitFormOpeners, TheFormIsPaintedBeforeTheFirstControlCall) {
    const std::vector<OpenerCase> table = {
        {"frames read",
         [](WaitFormOpeners&, TApplicationVariables* variables, TRecordingShellUi& ui) {
             TFormMBusFramesTool form(nullptr, variables);
             form.findChild<TCheckListEdit*>(QStringLiteral("clFrame"))->SetChecked(0, true);
             // The queued mrAbort is the ui's answer to the first question it asks during the
             // read.
             ui.Answers = {mrAbort};
             form.findChild<QAbstractButton*>(QStringLiteral("btRead"))->click();
         },
         QStringLiteral("MBUS_SelectFrame 0")},
        {"FDR download",
         [](WaitFormOpeners&, TApplicationVariables* variables, TRecordingShellUi& ui) {
             // The window reads as it opens.
             ui.Answers = {mrAbort};
             TFormFDRdownload form(nullptr, variables);
         },
         QStringLiteral("MBUS_SelectFrame")},
        {"lock sequence",
         [](WaitFormOpeners&, TApplicationVariables* variables, TRecordingShellUi&) {
             LockProduct(variables, QStringLiteral("write failed"));
         },
         QStringLiteral("ManufacturerCommands")},
        {"calibration step",
         [](WaitFormOpeners&, TApplicationVariables* variables, TRecordingShellUi& ui) {
             QFile::remove(LogPath());
             QFile::remove(RestorePath());
             TRecordingCalibrationView view;
             TCalibrationWorkflow workflow(variables, view, std::make_unique<TWatchedCalibDriver>(ui),
                                           QStringLiteral("KTWave2"));
             ASSERT_TRUE(workflow.Open());
             workflow.Prepare(0, QStringLiteral("Qp 0.6 L110"), 1);
             // Open and Prepare may already have shown the wait form. The calls they logged are
             // dropped, so only those made by Ok are checked.
             ui.FirstCallsAfterShow.clear();
             workflow.Ok(QStringLiteral("1000"), QStringLiteral("1010"), false);
         },
         QStringLiteral("GetFlowCoefficients")},
    };
    for (const OpenerCase& row : table) {
        SCOPED_TRACE(row.Name);
        // Each row starts from an empty log.
        Suite.Ui.FirstCallsAfterShow.clear();
        row.Run(*this, Variables(), Suite.Ui);
        // Closing the form here means the next row's ShowWait starts from a hidden form.
        Suite.Ui.HideWait();
        ASSERT_FALSE(Suite.Ui.FirstCallsAfterShow.isEmpty());
        // Only a prefix is matched. That is why the FDR row accepts any MBUS_SelectFrame call,
        // whatever frame number follows.
        EXPECT_TRUE(Suite.Ui.FirstCallsAfterShow.first().startsWith(row.FirstCall))
            << Suite.Ui.FirstCallsAfterShow.first().toStdString();
        // Every logged call must have found the form painted, not just the first one, since a row
        // may show the wait form more than once.
        for (const QString& call : Suite.Ui.FirstCallsAfterShow) EXPECT_TRUE(call.endsWith(": painted")) << call.toStdString();
    }
}
