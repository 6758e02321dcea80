/*
 * Prepares a simulated product for suite tests. It copies the sample files into the program
 * folder, registers the built control, and starts a SimProductMeter on the master side of a
 * pseudo-terminal whose slave side is mapped to COM1. TProductRig adds an application object wired
 * to a recording shell UI.
 */
#include "tests/suite/common/ProductRig.h"

#include <QDir>
#include <QFile>

#include "configuration_suite/shell/SuiteHelpers.h"
#include "platform/SerialDevice.h"
#include "tests/common/ControlRegistration.h"

void CopySampleProducts() {
    const QDir samples(QStringLiteral(OV_SAMPLE_PRODUCTS_DIR));
    const QStringList patterns = {QStringLiteral("*.map"), QStringLiteral("*.prm"), QStringLiteral("*.xml")};
    for (const QString& name : samples.entryList(patterns, QDir::Files)) {
        const QString target = GetProgramFolder() + name;
        // Existing files are left alone, so repeated rigs do not overwrite a product a test has
        // changed.
        if (!QFile::exists(target)) QFile::copy(samples.filePath(name), target);
    }
}

bool RegisterBuiltControl() { return ovtest::registerControlLibrary(OV_CONTROL_LIBRARY); }

TSimulatedProduct::TSimulatedProduct(const std::string& stem, int meterBaud, const std::string& folder,
                                     bool paced) {
    CopySampleProducts();
    // The registration result is ignored here.
    RegisterBuiltControl();
    sim::ProductMeterConfig config = sim::sampleProduct(folder, stem);
    config.baudrate = meterBaud;
    config.paced = paced;
    Meter = std::make_unique<sim::SimProductMeter>(config);
    // COM1 is mapped to the slave path before the meter starts serving the master side.
    platform::setComPortPath(1, Pty.slavePath());
    Meter->start(Pty.masterFd());
}

// The meter stops in the body, before the Pty member it uses is destroyed.
TSimulatedProduct::~TSimulatedProduct() { Meter->stop(); }

TProductRig::TProductRig(const std::string& stem, int meterBaud, const std::string& folder, bool paced)
    : TSimulatedProduct(stem, meterBaud, folder, paced) {
    Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr);
    Variables->SetShellUi(&Ui);
}

// Released in the body, so the application object is gone before Ui is destroyed and before the
// base destructor stops the meter.
TProductRig::~TProductRig() { Variables.reset(); }
