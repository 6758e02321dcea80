// One configuration cycle of the compact sample as a technician repeats it
// product after product: the configuration form reads the product, a pulse
// weight and the display configuration are changed, and "Configure" writes
// the areas, resets the FDR values, restarts, reconnects and checks the state.
// The simulated meter answers paced at 2400 and 19200 bit/s on a
// pseudo-terminal, reached as through a plain port and as through a USB
// adapter (the control's USB setting, a minimum time-out of 550 ms), each byte no sooner than its wire time (checked: no
// figures when it was faster); the built control, the suite's embedded
// database; real clock. For each speed and adapter it prints the time measured and what
// the line and the prescribed pauses take:
//   wire_ms    the bytes sent by the meter at 11 bits a byte
//   pauses_ms  1000 after each of the three area reads and writes, 2000 after
//              the FDR reset, the restart's 1000, 1500 before reconnecting,
//              the connection's scan pause and the state check's 1000
//   ratio      measured_ms / (wire_ms + pauses_ms)
// The requests (the bytes the meter heard, request_ms) leave at once on a
// pseudo-terminal and are counted in neither; on a real line they add to
// both. The layers below wait fixed times of their own as well, printed
// apart:
//   fixed_ms   40 bit times twice per exchange, 25 after each EEPROM line
//              written, the port's two settling pauses of 100 when the
//              reconnection sets the speed
//   full_ratio measured_ms / (wire_ms + pauses_ms + fixed_ms)
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "bench/PacingWitness.h"
#include "configuration_suite/configuration/FormRBU.h"
#include "configuration_suite/configuration/FrameRBU_Common.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/ConnectSequence.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimProductMeter.h"
#include "tests/suite/common/RecordingShellUi.h"
#include "tests/suite/common/SuiteBenchProcess.h"

namespace {

constexpr const char* kProduct = "COMPACT_19-45";
constexpr double kBitsPerByte = 11.0;
constexpr double kPausesMs = 3 * 1000 + 3 * 1000 + 2000 + 1000 + 1500 + 10 + 1000;
constexpr double kLineWritePauseMs = 25;
constexpr double kPortSettlingMs = 2 * 100;
constexpr uint8_t kWriteEeprom = 0xA4;

// The settable baud-rate code of a speed (2400 or 19200), which the cycle writes back.
uint8_t BaudrateCode(int baudrate) { return baudrate == 19200 ? 4 : 1; }

// Answers every question with No: the cycle ends at "another product ?".
class TNoUi : public TRecordingShellUi {
public:
    int MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title, TGlyphType glyph,
                     int helpContext) override {
        TRecordingShellUi::MessageDlgEx(text, buttons, title, glyph, helpContext);
        return buttons.Contains(mbYes) ? mrNo : mrOk;
    }
};

// One cycle at the meter's speed; the measured time in ms, negative when the
// cycle failed or the meter was faster than the wire.
double Cycle(TApplicationVariables& variables, TNoUi& ui, int baudrate, bool usb, double& wireMs,
             double& requestMs, double& fixedMs) {
    sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, kProduct);
    config.baudrate = baudrate;
    config.paced = true;
    ovtest::PseudoTerminal pty;
    sim::SimProductMeter meter(config);
    meter.setVariable("State_LockedState", {UNLOCKED});
    meter.setVariable("WM1_PulseValue", {0});
    meter.setVariable("Flow_Qp_Calculator", {0xDC, 0x05});
    meter.setVariable("Energy_DisplayUnit", {0});
    meter.setVariable("Energy_DisplayDecimNb", {3});
    meter.setVariable("Volume_DisplayDecimNb", {3});
    meter.setVariable("Volume_Fdiv", {1});
    meter.setVariable("Mbus_Baudrate", {BaudrateCode(baudrate)});
    platform::setComPortPath(1, pty.slavePath());
    meter.start(pty.masterFd());
    TOrvexClass& client = *variables.OrvexClass;
    if (FAILED(variables.GetActiveX()->put_USB(usb ? 1 : 0))) return -1;
    if (!client.CreateDirectConnection(baudrate, true) || !RecordConnectedProduct(&variables)) return -1;

    ui.Events.clear();
    const uint64_t heard = meter.bytesHeard(), sent = meter.bytesSent();
    const benchwire::TPacingWitness witness(meter, baudrate);
    const size_t framesBefore = meter.receivedFrames().size();
    const auto start = std::chrono::steady_clock::now();
    bool configured = false;
    {
        TFormRBU form(nullptr, &variables);
        if (form.ProductLoaded) {
            TFrameRBU_Common& frame = *form.ProductFrame;
            frame.SetWM1(2);
            frame.SetDisplayConfiguration(1);
            form.findChild<QWidget*>(QStringLiteral("chkLockProduct"))->setProperty("checked", false);
            form.btWriteClick();
            configured = ui.Events.contains(
                QStringLiteral("Message Information|<FONT color=\"clGreen\">Configuration successful</FONT>"));
        }
    }
    const double measured =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto lineMs = [baudrate](uint64_t bytes) { return static_cast<double>(bytes) * kBitsPerByte * 1000.0 / baudrate; };
    wireMs = lineMs(meter.bytesSent() - sent);
    requestMs = lineMs(meter.bytesHeard() - heard);
    const std::vector<sim::Bytes> frames = meter.receivedFrames();
    const auto lineWrites = std::count_if(frames.begin() + static_cast<long>(framesBefore), frames.end(),
                                          [](const sim::Bytes& f) { return f.size() > 6 && f[6] == kWriteEeprom; });
    const double exchanges = static_cast<double>(frames.size() - framesBefore);
    fixedMs = exchanges * 2 * (40000 / baudrate) + static_cast<double>(lineWrites) * kLineWritePauseMs +
              kPortSettlingMs;
    const bool paced = witness.Held(kProduct);
    client.Disconnect();
    meter.stop();
    if (!configured) std::fprintf(stderr, "%s\n", qPrintable(ui.Events.join(QLatin1Char('\n'))));
    return configured && paced ? measured : -1;
}

}  // namespace

int main(int argc, char** argv) {
    TSuiteBenchProcess process(argc, argv);
    if (!process.Ready()) return 1;
    int status = 0;
    {
        TNoUi ui;
        TApplicationVariables variables(nullptr, nullptr);
        variables.SetShellUi(&ui);
        if (!variables.Database->ConnectMySQL()) {
            std::fprintf(stderr, "no database\n");
            return 1;
        }
        std::printf("%s, one read, change and configure cycle, paced meter, real clock\n", kProduct);
        std::printf("%8s %7s %11s %9s %10s %9s %6s %9s %10s\n", "bit/s", "adapter", "measured", "wire_ms",
                    "request_ms", "pauses_ms", "ratio", "fixed_ms", "full_ratio");
        for (const int baudrate : {2400, 19200}) {
            for (const bool usb : {false, true}) {
                const char* adapter = usb ? "USB" : "port";
                double wireMs = 0, requestMs = 0, fixedMs = 0;
                const double measured = Cycle(variables, ui, baudrate, usb, wireMs, requestMs, fixedMs);
                if (measured < 0) {
                    std::fprintf(stderr, "no figures at %d bit/s through a %s\n", baudrate, adapter);
                    status = 1;
                    continue;
                }
                std::printf("%8d %7s %11.1f %9.1f %10.1f %9.1f %6.3f %9.1f %10.3f\n", baudrate, adapter, measured,
                            wireMs, requestMs, kPausesMs, measured / (wireMs + kPausesMs), fixedMs,
                            measured / (wireMs + kPausesMs + fixedMs));
            }
        }
        variables.Database->DisconnectMySQL();
    }
    return status;
}
