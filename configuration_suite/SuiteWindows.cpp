/*
 * Registers each window class of the suite with the shell's tool-window registry under a name
 * string that spells out the class name exactly, paired with a factory that MakeToolWindow builds
 * for that form type. The function keeps no state and has no branches: it is one fixed list of
 * registration calls, and the header's rule of a single call before the main form is the only
 * ordering it relies on.
 */
#include "configuration_suite/SuiteWindows.h"

#include "configuration_suite/calibration/FormCalibration.h"
#include "configuration_suite/configuration/FormRBU.h"
#include "configuration_suite/datalog/FormDataLogConfig.h"
#include "configuration_suite/datalog/FormDatalogDownload.h"
#include "configuration_suite/modem/FormModemConfig.h"
#include "configuration_suite/modem/FormModemModule.h"
#include "configuration_suite/shell/FormDatabase.h"
#include "configuration_suite/shell/ToolWindows.h"
#include "configuration_suite/tools/FormBonus.h"
#include "configuration_suite/tools/FormCOMIOConfig.h"
#include "configuration_suite/tools/FormErrorLog.h"
#include "configuration_suite/tools/FormErrors.h"
#include "configuration_suite/tools/FormFDRdownload.h"
#include "configuration_suite/tools/FormMBusFramesTool.h"
#include "configuration_suite/tools/FormMainVariables.h"
#include "configuration_suite/tools/FormPeaks.h"
#include "configuration_suite/tools/FormProductSummary.h"
#include "configuration_suite/tools/FormReset.h"
#include "configuration_suite/tools/FormTariff.h"

// Each entry gives the name a window is opened by and the factory for it, so adding a form means
// one more line here with its name and type.
void RegisterSuiteWindows() {
    RegisterToolWindowClass(QStringLiteral("TFormDatabase"), MakeToolWindow<TFormDatabase>);
    RegisterToolWindowClass(QStringLiteral("TFormCalibration"), MakeToolWindow<TFormCalibration>);
    // Six entries (TFormCOMIOConfig, TFormRBU, TFormErrorLog, TFormFDRdownload,
    // TFormMBusFramesTool, TFormProductSummary) pass a member of the form as a second template
    // argument to MakeToolWindow; the other twelve pass the form type alone. Changing a form's
    // member name means changing it here too, or the instantiation no longer compiles.
    RegisterToolWindowClass(QStringLiteral("TFormCOMIOConfig"),
                            MakeToolWindow<TFormCOMIOConfig, &TFormCOMIOConfig::ConfigRead>);
    RegisterToolWindowClass(QStringLiteral("TFormDatalogDownload"), MakeToolWindow<TFormDatalogDownload>);
    RegisterToolWindowClass(QStringLiteral("TFormDataLogConfig"), MakeToolWindow<TFormDataLogConfig>);
    RegisterToolWindowClass(QStringLiteral("TFormRBU"), MakeToolWindow<TFormRBU, &TFormRBU::ProductLoaded>);
    RegisterToolWindowClass(QStringLiteral("TFormErrorLog"), MakeToolWindow<TFormErrorLog, &TFormErrorLog::LogRead>);
    RegisterToolWindowClass(QStringLiteral("TFormFDRdownload"),
                            MakeToolWindow<TFormFDRdownload, &TFormFDRdownload::HasRecords>);
    RegisterToolWindowClass(QStringLiteral("TFormErrors"), MakeToolWindow<TFormErrors>);
    RegisterToolWindowClass(QStringLiteral("TFormMBusFramesTool"),
                            MakeToolWindow<TFormMBusFramesTool, &TFormMBusFramesTool::CanShow>);
    RegisterToolWindowClass(QStringLiteral("TFormPeaks"), MakeToolWindow<TFormPeaks>);
    RegisterToolWindowClass(QStringLiteral("TFormTariff"), MakeToolWindow<TFormTariff>);
    RegisterToolWindowClass(QStringLiteral("TFormBonus"), MakeToolWindow<TFormBonus>);
    RegisterToolWindowClass(QStringLiteral("TFormReset"), MakeToolWindow<TFormReset>);
    RegisterToolWindowClass(QStringLiteral("TFormProductSummary"),
                            MakeToolWindow<TFormProductSummary, &TFormProductSummary::CanShow>);
    // The modem module's form is also built directly by the modem benchmark with the application
    // variables, outside this registry, so its constructor serves both ways of making it.
    RegisterToolWindowClass(QStringLiteral("TFormModemModule"), MakeToolWindow<TFormModemModule>);
    RegisterToolWindowClass(QStringLiteral("TFormModemConfig"), MakeToolWindow<TFormModemConfig>);
    RegisterToolWindowClass(QStringLiteral("TFormMainVariables"), MakeToolWindow<TFormMainVariables>);
}
