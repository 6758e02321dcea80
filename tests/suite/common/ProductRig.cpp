#include "tests/suite/common/ProductRig.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>

#include "activex/IOrvexX.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "platform/SerialDevice.h"

void CopySampleProducts() {
    const QDir samples(QStringLiteral(OV_SAMPLE_PRODUCTS_DIR));
    const QStringList patterns = {QStringLiteral("*.map"), QStringLiteral("*.prm"), QStringLiteral("*.xml")};
    for (const QString& name : samples.entryList(patterns, QDir::Files)) {
        const QString target = GetProgramFolder() + name;
        if (!QFile::exists(target)) QFile::copy(samples.filePath(name), target);
    }
}

bool RegisterBuiltControl() {
    // Stays loaded: the suite's loader opens the same file again.
    void* library = dlopen(OV_CONTROL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    auto registerServer = reinterpret_cast<DllRegisterServerFunc>(dlsym(library, "DllRegisterServer"));
    return registerServer != nullptr && registerServer() == S_OK;
}

TProductRig::TProductRig(const std::string& stem, int meterBaud) {
    CopySampleProducts();
    RegisterBuiltControl();
    sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, stem);
    config.baudrate = meterBaud;
    Meter = std::make_unique<sim::SimProductMeter>(config);
    platform::setComPortPath(1, Pty.slavePath());
    Meter->start(Pty.masterFd());
    Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr);
    Variables->SetShellUi(&Ui);
}

TProductRig::~TProductRig() {
    Variables.reset();
    Meter->stop();
}
