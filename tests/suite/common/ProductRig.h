#pragma once
// The suite against the built control and a simulated product meter: the
// sample products in the program folder, the control registered in this
// process's registry, COM1 mapped to a pseudo-terminal served by the meter.
#include <memory>
#include <string>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimProductMeter.h"
#include "tests/suite/common/RecordingShellUi.h"

// Copies the sample .map and .prm files and the catalogues into the program folder.
void CopySampleProducts();
// Registers the built control library (its DllRegisterServer); true on success.
bool RegisterBuiltControl();

// The sample products in the program folder, the built control registered
// and a simulated meter of one of them on COM1, for a suite that makes its
// own application object (the main form).
class TSimulatedProduct {
public:
    // stem: a sample product ("COMPACT_19-45") of `folder`; the meter answers
    // at meterBaud, at the line rate when paced.
    explicit TSimulatedProduct(const std::string& stem, int meterBaud = 2400,
                               const std::string& folder = OV_SAMPLE_PRODUCTS_DIR, bool paced = false);
    ~TSimulatedProduct();

    ovtest::PseudoTerminal Pty;
    std::unique_ptr<sim::SimProductMeter> Meter;
};

// The same with an application object of its own over a recording main-window side.
class TProductRig : public TSimulatedProduct {
public:
    explicit TProductRig(const std::string& stem, int meterBaud = 2400,
                         const std::string& folder = OV_SAMPLE_PRODUCTS_DIR, bool paced = false);
    ~TProductRig();

    TRecordingShellUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
};
