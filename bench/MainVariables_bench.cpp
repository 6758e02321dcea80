// The live main variables window on a KT25 that answers paced at 2400 bit/s
// on a pseudo-terminal, each byte no sooner than its wire time (checked: no
// figures when it was faster); the built control, real clock. Two measures of
// one run, each over 20 readings:
//   read       ReadVariables called 20 times in a row, against what the line
//              and the prescribed pauses take:
//                wire_ms    the bytes sent by the meter at 11 bits a byte
//                request_ms the bytes it heard: they leave at once on a
//                           pseudo-terminal and are counted in neither (on a
//                           real line they add to both)
//                pauses_ms  2 x 40 bit times per exchange
//                ratio      read_ms / (wire_ms + pauses_ms), goal at most 1.05
//   schedule   Start at a 1 s period, the window's timer driving the readings;
//              a reading starts at the tick that sends its request:
//                interval_ms the mean time between two reading starts
//                ratio       interval_ms / (period + mean read_ms), goal at
//                            most 1.06 (the 100 ms tick's share)
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/PacingWitness.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/tools/FormMainVariables.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimProductMeter.h"
#include "tests/sim/SimProductTelegrams.h"
#include "tests/suite/common/RecordingShellUi.h"
#include "tests/suite/common/SuiteBenchProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kProduct = "ADVANCED_10-19";
constexpr int kBaudrate = 2400;
constexpr int kReadings = 20;
constexpr int kPeriodSeconds = 1;
constexpr double kBitsPerByte = 11.0;
constexpr double kPauseMs = 2 * 40 * 1000.0 / kBaudrate;

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }
double LineMs(uint64_t bytes) { return static_cast<double>(bytes) * kBitsPerByte * 1000.0 / kBaudrate; }

// The ticks of the window's timer that made a reading: a filter notes when
// each tick arrives, a slot connected after the window's own looks whether
// the meter heard a request meanwhile.
class TReadingTicks : public QObject {
public:
    TReadingTicks(QTimer& timer, const sim::SimProductMeter& meter) : Meter(meter), Heard(meter.bytesHeard()) {
        timer.installEventFilter(this);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            if (Meter.bytesHeard() == Heard) return;
            Heard = Meter.bytesHeard();
            Starts.push_back(Tick);
        });
    }
    std::vector<Clock::time_point> Starts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) Tick = Clock::now();
        return QObject::eventFilter(watched, event);
    }

private:
    const sim::SimProductMeter& Meter;
    uint64_t Heard;
    Clock::time_point Tick;
};

}  // namespace

int main(int argc, char** argv) {
    TSuiteBenchProcess process(argc, argv);
    if (!process.Ready()) return 1;
    sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, kProduct);
    config.baudrate = kBaudrate;
    config.paced = true;
    config.telegrams = sim::productTelegrams();
    config.telegrams[0] = sim::mainQuantitiesTelegram({});
    ovtest::PseudoTerminal pty;
    sim::SimProductMeter meter(config);
    meter.setVariable("Energy_DisplayUnit", {0});
    meter.setVariable("Volume_DisplayDecimNb", {3});
    meter.setVariable("Mbus_KT20", {0});
    platform::setComPortPath(1, pty.slavePath());
    meter.start(pty.masterFd());

    int status = 0;
    {
        TRecordingShellUi ui;
        TApplicationVariables variables(nullptr, nullptr);
        variables.SetShellUi(&ui);
        if (!variables.OrvexClass->CreateDirectConnection(kBaudrate, false)) {
            std::fprintf(stderr, "no connection\n");
            return 1;
        }
        TFormMainVariables form(nullptr, &variables);
        form.PlaySystemSound = [] {};
        if (!ui.Events.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(ui.Events.join(QLatin1Char('\n'))));
            return 1;
        }

        // Readings in a row.
        const uint64_t heard = meter.bytesHeard(), sent = meter.bytesSent();
        const benchwire::TPacingWitness witness(meter, kBaudrate);
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kReadings; ++i) {
            if (!form.ReadVariables()) {
                std::fprintf(stderr, "reading %d failed\n", i + 1);
                return 1;
            }
        }
        const double readMs = Ms(Clock::now() - start) / kReadings;
        if (!witness.Held(kProduct)) return 1;
        const double wireMs = LineMs(meter.bytesSent() - sent) / kReadings;
        const double requestMs = LineMs(meter.bytesHeard() - heard) / kReadings;
        const double readRatio = readMs / (wireMs + kPauseMs);

        // Readings on the window's schedule.
        double intervalMs = 0;
        {
            auto* timer = form.findChild<QTimer*>(QStringLiteral("NextReadingTimer"));
            TReadingTicks ticks(*timer, meter);
            form.findChild<QSpinBox*>(QStringLiteral("spinPeriod"))->setValue(kPeriodSeconds);
            form.findChild<QToolButton*>(QStringLiteral("btStartStop"))->click();
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &process.Application(), [&] {
                if (ticks.Starts.size() >= kReadings) process.Application().quit();
            });
            poll.start(10);
            process.Application().exec();
            form.findChild<QToolButton*>(QStringLiteral("btStartStop"))->click();
            intervalMs = Ms(ticks.Starts.back() - ticks.Starts.front()) / (kReadings - 1);
        }
        const double scheduleRatio = intervalMs / (kPeriodSeconds * 1000.0 + readMs);

        std::printf("%s at %d bit/s, paced meter, real clock, %d readings each\n", kProduct, kBaudrate, kReadings);
        std::printf("%-9s %9s %9s %10s %9s %7s\n", "read", "read_ms", "wire_ms", "request_ms", "pauses_ms", "ratio");
        std::printf("%-9s %9.1f %9.1f %10.1f %9.1f %7.3f\n", "", readMs, wireMs, requestMs, kPauseMs, readRatio);
        std::printf("%-9s %9s %11s %7s\n", "schedule", "period_ms", "interval_ms", "ratio");
        std::printf("%-9s %9d %11.1f %7.3f\n", "", kPeriodSeconds * 1000, intervalMs, scheduleRatio);
        if (readRatio > 1.05 || scheduleRatio > 1.06) {
            std::printf("goal missed: read ratio at most 1.05, schedule ratio at most 1.06\n");
            status = 1;
        }
        variables.OrvexClass->Disconnect();
    }
    meter.stop();
    return status;
}
