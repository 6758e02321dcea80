#include "configuration_suite/shell/FrameParameters.h"

#include <QCoreApplication>

#include "platform/Registry.h"
#include "configuration_suite/shell/AdvLog.h"
#include "ui_FrameParameters.h"

TFrameParameters::TFrameParameters(QWidget* owner, TApplicationVariables* variables)
    : QWidget(owner), Variables(variables), ui_(std::make_unique<Ui::TFrameParameters>()) {
    ui_->setupUi(this);
    Log(AdvLog, LogCategory::Functions, "TFrameParameters constructor");
}

TFrameParameters::~TFrameParameters() = default;

namespace {
// One value per program, named by the program's full path.
const std::string kLocaleOverrideKey = "\\Software\\Belvion\\Locales";

std::string ProgramPath() { return QCoreApplication::applicationFilePath().toStdString(); }
}  // namespace

QString TFrameParameters::ReadLanguageCode() {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    if (!registry.openKey(kLocaleOverrideKey, true)) return {};
    std::string code;
    if (registry.readString(ProgramPath(), code) != platform::RegistryRead::Ok) return {};
    return QString::fromStdString(code);
}

bool TFrameParameters::WriteLanguageCode(const QString& code) {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    return registry.openKey(kLocaleOverrideKey, true) && registry.writeString(ProgramPath(), code.toStdString());
}
