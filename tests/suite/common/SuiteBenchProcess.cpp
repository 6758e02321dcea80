/*
 * The temp folders and the platform are set in the environment before QApplication exists.
 * application_ is declared after the folders, so it is destroyed first.
 */
#include "tests/suite/common/SuiteBenchProcess.h"

#include <cstdio>
#include <cstdlib>

#include "configuration_suite/SuiteWindows.h"
#include "tests/suite/common/ProductRig.h"

TSuiteBenchProcess::TSuiteBenchProcess(int& argc, char** argv) {
    setenv("OVIS_PROGRAM_DIR", program_.path().c_str(), 1);
    setenv("OVIS_REGISTRY_DIR", registry_.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application_ = std::make_unique<QApplication>(argc, argv);
    RegisterSuiteWindows();
    CopySampleProducts();
    // A failed registration is kept for Ready() and the process goes on.
    ready_ = RegisterBuiltControl();
    if (!ready_) std::fprintf(stderr, "the built control could not be registered\n");
}

TSuiteBenchProcess::~TSuiteBenchProcess() = default;
