#pragma once
// The suite with the control made in this process, so that the control's
// serial layer takes the simulated line and the waits run on the test's
// clock: COM1 is a simulated modem in front of a simulated product, and the
// modem's carrier is the line's, shared in memory (a pseudo-terminal has no
// modem lines).
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>

#include "activex/IOrvexX.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "platform/Clock.h"
#include "tests/common/RecordingClock.h"
#include "tests/common/SimulatedLine.h"
#include "tests/sim/SimModem.h"
#include "tests/sim/SimProductMeter.h"
#include "tests/suite/common/RecordingShellUi.h"

// The clock of the modem tests: real time, every sleep recorded and every
// sleep and wait a twentieth as long. The control's hang-up runs on after its
// call has returned, so the pause after a call must still take some real time.
class TModemTestClock : public ovtest::RecordingClock {
public:
    static constexpr int SlowDown = 20;
    void sleepFor(std::chrono::milliseconds duration) override;
    bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                 std::chrono::milliseconds duration, const std::function<bool()>& ready) override;
};

// Entries of a folder (open descriptors in /proc/self/fd, threads in /proc/self/task).
int FolderEntries(const char* folder);

// The lines of every call file in a folder, files in name order.
QStringList CallFileLines(const QString& folder);

// A new control of this process's own code.
std::shared_ptr<IOrvexX> MakeInProcessControl();

// The modem's settings: a call answered after its rings, a guard time of
// 20 ms around the escape. Quick: short rings and guard times, for the modem
// test clock.
sim::ModemConfig TestModemConfig(bool quick, int pacedBaud);

class TModemRig {
public:
    // stem: the sample product that calls ("ADVANCED_10-21"); testClock:
    // the modem test clock, for the suite, the control and the simulators;
    // else the real clock and the modem paced at pacedBaud.
    explicit TModemRig(const std::string& stem, bool testClock = true, int pacedBaud = 0);
    ~TModemRig();
    TModemRig(const TModemRig&) = delete;
    TModemRig& operator=(const TModemRig&) = delete;

    // A product meter of a sample product, with the shared telegrams of the
    // meter tools' tests.
    static std::unique_ptr<sim::SimProductMeter> MakeProduct(const std::string& stem);

    TModemTestClock Clock;
    std::unique_ptr<platform::ScopedClock> ScopedClock;
    ovtest::ScopedSimulatedSerial Serial{1};
    std::unique_ptr<sim::SimProductMeter> Product;
    std::unique_ptr<sim::SimModem> Modem;
    TRecordingShellUi Ui;
    QWidget MainWindow;
    std::unique_ptr<TApplicationVariables> Variables;
};
