/*
 * Builds the rig for the modem tests: a clock that records each sleep but waits only a twentieth
 * of it, helpers that count a folder's entries and read call files, a factory for the control
 * built in this process, and the rig itself. The rig starts a simulated modem on the simulated
 * serial line before it creates the application variables. It tears them down in the opposite
 * order: the variables first, then the modem.
 */
#include "tests/suite/modem/rig/ModemRig.h"

#include <QDir>
#include <QFile>
#include "activex/OrvexXImpl.h"
#include "tests/sim/SimProductTelegrams.h"
#include "tests/suite/common/ProductRig.h"

// The recording base is given the full duration, so tests see the pause that was asked for; only
// the real sleep is divided, e.g. a 1000 ms pause sleeps 50 ms.
void TModemTestClock::sleepFor(std::chrono::milliseconds duration) {
    RecordingClock::sleepFor(duration);
    std::this_thread::sleep_for(duration / SlowDown);
}

// The wait is shortened the same way. The result is wait_for's: true once ready holds, false if
// the shortened time runs out while ready is still false.
bool TModemTestClock::waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                              std::chrono::milliseconds duration, const std::function<bool()>& ready) {
    return condition.wait_for(lock, duration / SlowDown, ready);
}

// Every entry except . and .. is counted, system entries included, so nothing in /proc/self/fd or
// /proc/self/task is missed.
int FolderEntries(const char* folder) {
    return QDir(QLatin1String(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
}

// Files are read in name order and split at CRLF with empty parts dropped, so a trailing line
// break adds no empty line; a file that cannot be opened adds nothing.
QStringList CallFileLines(const QString& folder) {
    QStringList lines;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    return lines;
}

std::shared_ptr<IOrvexX> MakeInProcessControl() {
    // The deleter calls Release rather than delete, so the control's own reference counting
    // decides when it is freed.
    return std::shared_ptr<IOrvexX>(new TOrvexXImpl(), [](IOrvexX* control) { control->Release(); });
}

// Quick gives 20 ms for both the ring period and the answer delay; otherwise they are 1000 ms and
// 500 ms.
sim::ModemConfig TestModemConfig(bool quick, int pacedBaud) {
    sim::ModemConfig config;
    config.ringPeriodMs = quick ? 20 : 1000;
    config.answerDelayMs = quick ? 20 : 500;
    // The control sends the escape right after the call's last answer: the
    // modem's guard time (S12) must be short, else it would take "+++" for data.
    config.guardTimeMs = quick ? 1 : 20;
    config.pacedBaud = pacedBaud;
    return config;
}

std::unique_ptr<sim::SimProductMeter> TModemRig::MakeProduct(const std::string& stem) {
    sim::ProductMeterConfig config = sim::withProductTelegrams(sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, stem));
    config.mapDefaults = true;
    return std::make_unique<sim::SimProductMeter>(config);
}

// Without testClock no clock is installed, so the real clock stays in force. The sample products
// are copied before a meter is made from one, and the modem has its product and is running before
// the variables exist.
TModemRig::TModemRig(const std::string& stem, bool testClock, int pacedBaud) {
    if (testClock) ScopedClock = std::make_unique<platform::ScopedClock>(Clock);
    CopySampleProducts();
    Product = MakeProduct(stem);
    Modem = std::make_unique<sim::SimModem>(Serial.line(), TestModemConfig(testClock, pacedBaud));
    Modem->setProduct(Product.get());
    Modem->start();
    Variables = std::make_unique<TApplicationVariables>(&MainWindow, nullptr, MakeInProcessControl);
    Variables->SetShellUi(&Ui);
}

// The variables and the modem are released explicitly in this order; the other members then go in
// reverse declaration order.
TModemRig::~TModemRig() {
    Variables.reset();
    Modem.reset();
}
