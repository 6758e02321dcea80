#pragma once
// A suite benchmark's process set up as the suite's tests are: a program
// folder and a registry of its own, offscreen windows, the sample products in
// the program folder and the built control registered.
#include <QApplication>
#include <memory>

#include "tests/common/TempFolder.h"

class TSuiteBenchProcess {
public:
    TSuiteBenchProcess(int& argc, char** argv);
    ~TSuiteBenchProcess();

    // False (said on stderr) when the built control could not be registered.
    bool Ready() const { return ready_; }
    QApplication& Application() { return *application_; }

private:
    ovtest::TempFolder program_{"ovis-bench-program-"};
    ovtest::TempFolder registry_{"ovis-bench-registry-"};
    std::unique_ptr<QApplication> application_;
    bool ready_ = false;
};
