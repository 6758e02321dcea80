/*
 * Lets the user choose the interface language and stores its code in the current user's registry,
 * under a value named by this program's full path. The Languages table ties each shown name to its
 * code, with an empty code for Default; the combo box lists it in the same order, so a combo index
 * is a table index. ReadLanguageCode is static and is also used at start-up to pick the M-Bus
 * language file.
 */
#include "configuration_suite/shell/FrameParameters.h"

#include <QCoreApplication>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/MainFrameSplash.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "platform/Registry.h"
#include "ui_FrameParameters.h"

namespace {

// The per-program locale overrides: one value per program, named by its full path.
const std::string kLocaleOverrideKey = "\\Software\\Belvion\\Locales";

std::string ProgramPath() { return QCoreApplication::applicationFilePath().toStdString(); }

}  // namespace

TFrameParameters::TFrameParameters(QWidget* owner, TApplicationVariables* variables)
    : QWidget(owner),
      Variables(variables),
      Languages{{QStringLiteral("Default"), QString()},  {QStringLiteral("English"), QStringLiteral("EN")},
                {QStringLiteral("French"), QStringLiteral("FR")}, {QStringLiteral("German"), QStringLiteral("DE")},
                {QStringLiteral("Polish"), QStringLiteral("PL")}, {QStringLiteral("Romanian"), QStringLiteral("RO")}},
      ui_(std::make_unique<Ui::TFrameParameters>()) {
    ui_->setupUi(this);
    ui_->BLVShadedShape1->SetShapeStyle(stWhite);
    ui_->cboGUI->clear();
    for (const TOVISLanguage& language : Languages) ui_->cboGUI->addItem(language.Name);
    // A stored code not in the table, e.g. "ES", maps to Default and selects index 0.
    ui_->cboGUI->setCurrentIndex(ui_->cboGUI->findText(LanguageNameOfCode(ReadLanguageCode())));
    connect(ui_->btApply, &QToolButton::clicked, this, &TFrameParameters::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFrameParameters::btCancelClick);
    Log(AdvLog, LogCategory::Functions, "TFrameParameters constructor");
}

TFrameParameters::~TFrameParameters() = default;

QString TFrameParameters::ReadLanguageCode() {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    // A missing key or value gives an empty code, which LanguageNameOfCode maps to Default.
    if (!registry.openKey(kLocaleOverrideKey, true)) return {};
    std::string code;
    if (registry.readString(ProgramPath(), code) != platform::RegistryRead::Ok) return {};
    return QString::fromStdString(code);
}

bool TFrameParameters::WriteLanguageCode(const QString& code) {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    // False when the key cannot be opened or the write fails; Default stores an empty string.
    return registry.openKey(kLocaleOverrideKey, true) && registry.writeString(ProgramPath(), code.toStdString());
}

QString TFrameParameters::LanguageNameOfCode(const QString& code) const {
    for (const TOVISLanguage& language : Languages) {
        if (language.Code == code) return language.Name;
    }
    return QStringLiteral("Default");
}

void TFrameParameters::btApplyClick() {
    Log(AdvLog, LogCategory::Functions, "TFrameParameters::btApplyClick");
    const int index = ui_->cboGUI->currentIndex();
    // An empty combo has index -1 and stores the empty code.
    const QString code = index >= 0 ? Languages[size_t(index)].Code : QString();
    if (WriteLanguageCode(code))
        Variables->InfoMessage(LoadStr(13001) + QStringLiteral("\n") + LoadStr(11004));
    else
        Variables->ErrorMessage(LoadStr(13002));
}

void TFrameParameters::btCancelClick() {
    Log(AdvLog, LogCategory::Functions, "TFrameParameters::btCancelClick");
    // Cancel leaves the choice unsaved and returns to the splash frame.
    Variables->OpenWindows->OpenMainFrame(Variables->OpenWindows->Frames.Splash, 0);
}
