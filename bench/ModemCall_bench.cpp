// Five calls of the simulated KT25 through the simulated modem, paced at
// 1200 bit/s (each byte it sends no sooner than its wire time, checked: no
// figures for a call where it was faster), answered by the incoming-call
// window and its worker on the control made in this process; real clock.
// For each call it prints the time from the carrier raised to the modem hung
// up against what the line and the prescribed pauses take:
//   wire_ms    the bytes the modem heard and sent during the call, 11 bits a byte
//   frames_ms  40 bit times twice per frame exchanged (67 ms at 1200 bit/s)
//   pauses_ms  the escape's two guard times of 20 ms (the modem's S12: the
//              control sends "+++" right after the call's last answer) and
//              the 1000 ms of the hang-up
//   ratio      measured_ms / (wire_ms + frames_ms + pauses_ms)
// The control's own fixed waits inside a call are printed apart:
//   fixed_ms   the read time-out (1000 + 3000 ms) that closes each modem
//              answer, after "+++" and after "ATH"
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
constexpr double kModemAnswerTimeoutMs = 1000 + 3000;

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
        const uint64_t heard = rig.Modem->bytesHeard(), sent = rig.Modem->bytesSent();
        const size_t frames = rig.Modem->dataReceived().size();
        const benchwire::TPacingWitness witness(*rig.Modem, kBaud);
        rig.Modem->call();
        if (!WaitFor([&] { return rig.Modem->online(); })) {
            std::fprintf(stderr, "call %d: no answer to the call\n", call);
            return 1;
        }
        const auto start = Clock::now();
        if (!WaitFor([&] { return !rig.Modem->online(); })) {
            std::fprintf(stderr, "call %d: not hung up\n", call);
            return 1;
        }
        const double measured = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!witness.Held("the call")) return 1;
        const double exchanged = static_cast<double>(rig.Modem->dataReceived().size() - frames);
        // The call's bytes but the rings and the CONNECT before the carrier.
        const double bytes = static_cast<double>(rig.Modem->bytesHeard() - heard + rig.Modem->bytesSent() - sent);
        const double wireMs = bytes * kBitsPerByte * 1000.0 / kBaud;
        const double framesMs = exchanged * kFrameMs;
        const double pausesMs = 2 * kGuardMs + kHangUpMs;
        const double reference = wireMs + framesMs + pausesMs;
        const double fixedMs = 2 * kModemAnswerTimeoutMs;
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
