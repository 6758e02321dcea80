#include "configuration_suite/shell/ToolWindows.h"

#include <QWidget>

#include "configuration_suite/calibration/FormCalibration.h"
#include "configuration_suite/configuration/FormRBU.h"
#include "configuration_suite/datalog/FormDataLogConfig.h"
#include "configuration_suite/datalog/FormDatalogDownload.h"
#include "configuration_suite/modem/FormModemConfig.h"
#include "configuration_suite/modem/FormModemModule.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/FormDatabase.h"
#include "configuration_suite/tools/FormErrorLog.h"
#include "configuration_suite/tools/FormErrors.h"
#include "configuration_suite/tools/FormFDRdownload.h"
#include "configuration_suite/tools/FormMBusFramesTool.h"
#include "configuration_suite/tools/FormCOMIOConfig.h"
#include "configuration_suite/tools/FormBonus.h"
#include "configuration_suite/tools/FormPeaks.h"
#include "configuration_suite/tools/FormProductSummary.h"
#include "configuration_suite/tools/FormReset.h"
#include "configuration_suite/tools/FormTariff.h"
#include "configuration_suite/tools/FormMainVariables.h"

TToolWindows::TToolWindows(TApplicationVariables* variables) : Variables(variables) {
    // The windows built so far, by class name.
    Register(QStringLiteral("TFormDatabase"), MakeToolWindow<TFormDatabase>);
    Register(QStringLiteral("TFormCalibration"), MakeToolWindow<TFormCalibration>);
    Register(QStringLiteral("TFormCOMIOConfig"), MakeToolWindow<TFormCOMIOConfig, &TFormCOMIOConfig::ConfigRead>);
    Register(QStringLiteral("TFormDatalogDownload"), MakeToolWindow<TFormDatalogDownload>);
    Register(QStringLiteral("TFormDataLogConfig"), MakeToolWindow<TFormDataLogConfig>);
    Register(QStringLiteral("TFormRBU"), [](QWidget* owner, TApplicationVariables* variables) {
        auto form = std::make_unique<TFormRBU>(owner, variables);
        const bool ready = form->ProductLoaded;
        return TToolWindow{std::move(form), ready};
    });
    Register(QStringLiteral("TFormErrorLog"), MakeToolWindow<TFormErrorLog, &TFormErrorLog::LogRead>);
    Register(QStringLiteral("TFormFDRdownload"), MakeToolWindow<TFormFDRdownload, &TFormFDRdownload::HasRecords>);
    Register(QStringLiteral("TFormErrors"), MakeToolWindow<TFormErrors>);
    Register(QStringLiteral("TFormMBusFramesTool"), MakeToolWindow<TFormMBusFramesTool, &TFormMBusFramesTool::CanShow>);
    Register(QStringLiteral("TFormPeaks"), MakeToolWindow<TFormPeaks>);
    Register(QStringLiteral("TFormTariff"), MakeToolWindow<TFormTariff>);
    Register(QStringLiteral("TFormBonus"), MakeToolWindow<TFormBonus>);
    Register(QStringLiteral("TFormReset"), MakeToolWindow<TFormReset>);
    Register(QStringLiteral("TFormProductSummary"),
             MakeToolWindow<TFormProductSummary, &TFormProductSummary::CanShow>);
    Register(QStringLiteral("TFormModemModule"), MakeToolWindow<TFormModemModule>);
    Register(QStringLiteral("TFormModemConfig"), MakeToolWindow<TFormModemConfig>);
    Register(QStringLiteral("TFormMainVariables"), MakeToolWindow<TFormMainVariables>);
}

TToolWindows::~TToolWindows() { CloseModeless(); }

void TToolWindows::Register(const QString& name, TToolWindowFactory factory) {
    factories_[name] = std::move(factory);
}

bool TToolWindows::Available(const QString& name) {
    if (factories_.count(name) != 0) return true;
    Log(AdvLog, LogCategory::Warnings, "TToolWindows: " + name.toStdString() + " is not built");
    Variables->InfoMessage(QStringLiteral("The window %1 is not built yet.").arg(name));
    return false;
}

bool TToolWindows::OpenModal(const QString& name, QWidget* owner, bool withShade) {
    if (!Available(name)) return false;
    if (withShade) Variables->SetShade(true);
    TToolWindow made = factories_[name](owner, Variables);
    if (made.Ready) made.Window->exec();
    made.Window.reset();
    if (withShade) Variables->SetShade(false);
    return made.Ready;
}

bool TToolWindows::OpenModeless(const QString& name, QWidget* owner) {
    if (!Available(name)) return false;
    CloseModeless();
    QWidget* mainWindow = Variables->Owner;
    if (mainWindow != nullptr) mainWindow->hide();
    QDialog* window = factories_[name](owner, Variables).Window.release();
    modeless_ = window;
    QObject::connect(window, &QDialog::finished, window, [this, window, mainWindow] {
        // Once: a window closed at shut-down has left already.
        if (modeless_ != window) return;
        modeless_ = nullptr;
        if (mainWindow != nullptr) mainWindow->show();
        Variables->Connected = false;
        window->deleteLater();
    });
    window->show();
    return true;
}

void TToolWindows::CloseModeless() {
    QDialog* window = modeless_;
    if (window == nullptr) return;
    modeless_ = nullptr;
    window->close();
    delete window;
}
