// Five calls of the simulated KT25 through the simulated modem, paced at
// 1200 bit/s (each byte it sends no sooner than its wire time, checked: no
// figures for a call where it was faster), answered by the incoming-call
// window and its worker on the control made in this process; real clock.
// For each call it prints the time from the carrier raised to the modem hung
// up against what the line and the prescribed pauses take:
//   wire_ms    what the modem held to the line during the call, 11 bits a
//              byte: the bytes it sent and the frames it passed on; the
//              commands it heard ("+++", "ATH") leave at once on the
//              simulated line and are counted in neither (their echo and
//              results are)
//   frames_ms  40 bit times twice per frame exchanged (67 ms at 1200 bit/s)
//   pauses_ms  the escape's guard time of 20 ms after "+++" (the modem's
//              S12; the one before it lies within the last frame's pauses)
//              and the 1000 ms of the hang-up
//   ratio      measured_ms / (wire_ms + frames_ms + pauses_ms)
// The control's own fixed waits inside a call are printed apart:
//   fixed_ms   the look for the carrier every 100 ms: at most that long
//              from the carrier raised to the first frame
//   full_ratio measured_ms / (wire_ms + frames_ms + pauses_ms + fixed_ms)
// and the mean and the maximum of both ratios at the end.
#include <QApplication>
#include <QComboBox>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/PacingWitness.h"
#include "configuration_suite/modem/FormModemModule.h"
#include "tests/suite/common/SuiteBenchProcess.h"
#include "tests/suite/modem/rig/ModemRig.h"

namespace {

constexpr int kCalls = 5;
constexpr int kBaud = 1200;
constexpr double kBitsPerByte = 11.0;
constexpr double kFrameMs = 2 * 40 * 1000.0 / kBaud;
constexpr double kGuardMs = 20;
constexpr double kHangUpMs = 1000;
constexpr double kCarrierPollMs = 100;

using Clock = std::chrono::steady_clock;

// Runs the window's events until the condition holds; false after a minute.
template <class Condition>
bool WaitFor(Condition condition) {
    const auto giveUp = Clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (Clock::now() > giveUp) return false;
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    TSuiteBenchProcess process(argc, argv);
    if (!process.Ready()) return 1;
    TModemRig rig("ADVANCED_10-21", false, kBaud);
    rig.Variables->UserPreferences->ModemPreferences[2]->SelectedFrames = QStringLiteral("0;1;15;16;17;18");
    TFormModemModule form(nullptr, rig.Variables.get());
    form.findChild<QComboBox*>(QStringLiteral("cboCOMPort"))->setCurrentIndex(0);
    form.findChild<QToolButton*>(QStringLiteral("btStart"))->click();
    if (!form.findChild<QToolButton*>(QStringLiteral("btStop"))->isEnabled()) {
        std::fprintf(stderr, "the modem did not listen\n");
        return 1;
    }
    std::printf("KT25 calling through the modem at %d bit/s, frames 0, 1, 15, 16, 17, 18, real clock\n", kBaud);
    std::printf("%5s %11s %8s %8s %9s %9s %6s %9s %10s\n", "call", "measured", "frames", "wire_ms", "frames_ms",
                "pauses_ms", "ratio", "fixed_ms", "full_ratio");
    std::vector<double> ratios;
    std::vector<double> fullRatios;
    int status = 0;
    for (int call = 1; call <= kCalls; ++call) {
        if (!WaitFor([&] { return !rig.Modem->online(); })) {
            std::fprintf(stderr, "call %d: the modem stayed online\n", call);
            return 1;
        }
        const benchwire::TPacingWitness witness(*rig.Modem, kBaud);
        rig.Modem->call();
        if (!WaitFor([&] { return rig.Modem->online(); })) {
            std::fprintf(stderr, "call %d: no answer to the call\n", call);
            return 1;
        }
        const auto start = Clock::now();
        // Online, the modem has sent the rings and the CONNECT.
        const uint64_t sent = rig.Modem->bytesSent();
        const size_t frames = rig.Modem->dataReceived().size();
        if (!WaitFor([&] { return !rig.Modem->online(); })) {
            std::fprintf(stderr, "call %d: not hung up\n", call);
            return 1;
        }
        const double measured = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!witness.Held("the call")) return 1;
        const std::vector<sim::Bytes> data = rig.Modem->dataReceived();
        const double exchanged = static_cast<double>(data.size() - frames);
        uint64_t bytes = rig.Modem->bytesSent() - sent;
        for (size_t i = frames; i < data.size(); ++i) bytes += data[i].size();
        const double wireMs = static_cast<double>(bytes) * kBitsPerByte * 1000.0 / kBaud;
        const double framesMs = exchanged * kFrameMs;
        const double pausesMs = kGuardMs + kHangUpMs;
        const double reference = wireMs + framesMs + pausesMs;
        const double fixedMs = kCarrierPollMs;
        ratios.push_back(measured / reference);
        fullRatios.push_back(measured / (reference + fixedMs));
        std::printf("%5d %11.1f %8.0f %8.1f %9.1f %9.1f %6.3f %9.1f %10.3f\n", call, measured, exchanged, wireMs,
                    framesMs, pausesMs, ratios.back(), fixedMs, fullRatios.back());
        if (exchanged < 2) status = 1;
    }
    form.findChild<QToolButton*>(QStringLiteral("btStop"))->click();
    const auto summary = [](const char* name, const std::vector<double>& values) {
        double mean = 0;
        for (double value : values) mean += value / static_cast<double>(values.size());
        std::printf("%s mean %.3f, maximum %.3f (goal: at most 1.05)\n", name, mean,
                    *std::max_element(values.begin(), values.end()));
    };
    summary("ratio", ratios);
    summary("full_ratio", fullRatios);
    return status;
}
