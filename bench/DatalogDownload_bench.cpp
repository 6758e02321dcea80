// Data-log download speed of the device object: the full ring of 1008 records
// downloaded with DATALOG_Download from the simulated ADVANCED product meter
// on a pseudo-terminal, the meter writing its answers at the line rate, 11
// bits a byte, each byte no sooner than its wire time (checked: no figures
// when it was faster), at 2400 and at 19200 bit/s. Real clock throughout. For
// each speed it prints the time measured from the start of the download to
// the status 1923, and what the line and the prescribed pauses take:
//   wire_ms    the answers' bytes at 11 bits a byte
//   pauses_ms  2 x 40 bit times per exchange (after the answer, and at the
//              end of the sending loop)
//   ratio      measured_ms / (wire_ms + pauses_ms); the goal is 1.05 at most
// The requests (request_ms) leave at once on a pseudo-terminal and are
// counted in neither; on a real line they add to both. The host polls the
// status every millisecond, far finer than a chunk takes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "activex/device/Orvex.h"
#include "bench/PacingWitness.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimDatalog.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimProductMeter.h"

namespace {

constexpr int kPort = 12;
constexpr double kBitsPerByte = 11.0;
constexpr const char* kProduct = "ADVANCED_10-21";
constexpr uint8_t kReadEepromCi = 0xA2;
constexpr int32_t kDone = 1923;

struct TFigures {
    int baudrate = 0;
    int exchanges = 0;
    size_t requestBytes = 0;
    size_t answerBytes = 0;
    double measuredMs = 0;

    double ByteMs() const { return kBitsPerByte * 1000.0 / baudrate; }
    double WireMs() const { return static_cast<double>(answerBytes) * ByteMs(); }
    double RequestMs() const { return static_cast<double>(requestBytes) * ByteMs(); }
    double PausesMs() const { return exchanges * 2.0 * (40000 / baudrate); }
    double Ratio() const { return measuredMs / (WireMs() + PausesMs()); }
};

// Counts the EEPROM reads among the frames and the answers they call for
// (an RSP_UD: fixed header, DIF 0F, count, address, the bytes).
void CountExchanges(const std::vector<sim::Bytes>& frames, TFigures& figures) {
    for (const sim::Bytes& raw : frames) {
        figures.requestBytes += raw.size();
        if (raw.size() < 12 || raw[0] != sim::kLongStart || raw[6] != kReadEepromCi) continue;
        ++figures.exchanges;
        figures.answerBytes += sim::encodeLong(0x08, raw[5], 0x72, sim::Bytes(12 + 4 + raw[7])).size();
    }
}

// One download of the whole ring at `baudrate`; false when it did not end
// done or the meter was faster than the wire.
bool Measure(int baudrate, TFigures& figures) {
    sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, kProduct);
    config.baudrate = baudrate;
    config.paced = true;
    config.datalogRing = true;
    ovtest::PseudoTerminal pty;
    sim::SimProductMeter meter(config);
    platform::setComPortPath(kPort, pty.slavePath());
    meter.start(pty.masterFd());

    bool done = false;
    {
        TOrvex orvex;
        orvex.SetMapFolder(OV_SAMPLE_PRODUCTS_DIR);
        if (orvex.CreateDirectConnection(baudrate, kPort) != DIRECTCONNECTION_OK || orvex.Connect(254) != CONNECT_OK) {
            std::fprintf(stderr, "no connection to the simulated %s at %d bit/s\n", kProduct, baudrate);
        } else {
            const size_t heard = meter.receivedFrames().size();
            const benchwire::TPacingWitness witness(meter, baudrate);
            const auto start = std::chrono::steady_clock::now();
            orvex.DATALOG_Download(0, sim::kDatalogRecords - 1);
            while (orvex.DATALOG_DownloadStatus() <= DataLogRingRecords)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            figures.measuredMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            done = orvex.DATALOG_DownloadStatus() == kDone;
            const std::vector<sim::Bytes> frames = meter.receivedFrames();
            figures.baudrate = baudrate;
            CountExchanges(std::vector<sim::Bytes>(frames.begin() + static_cast<long>(heard), frames.end()), figures);
            if (!done) std::fprintf(stderr, "%d bit/s: status %d\n", baudrate, orvex.DATALOG_DownloadStatus());
            done = witness.Held(kProduct) && done;
        }
        orvex.Disconnect();
        orvex.TerminateDirectConnection();
    }
    meter.stop();
    platform::setComPortPath(kPort, "");
    return done;
}

int Run() {
    std::printf("%s, %zu records of %zu bytes, %g bits a byte, waits polling every %lld ms at most\n", kProduct,
                sim::kDatalogRecords, sim::kDatalogRecordBytes, kBitsPerByte, static_cast<long long>(WaitPollMs));
    std::printf("%6s %5s %9s %11s %10s %10s %10s %6s\n", "bit/s", "exch", "bytes", "measured_ms", "wire_ms",
                "request_ms", "pauses_ms", "ratio");
    int status = 0;
    for (int baudrate : {19200, 2400}) {
        TFigures f;
        if (!Measure(baudrate, f)) {
            status = 1;
            continue;
        }
        std::printf("%6d %5d %9zu %11.1f %10.1f %10.1f %10.1f %6.3f\n", baudrate, f.exchanges,
                    f.requestBytes + f.answerBytes, f.measuredMs, f.WireMs(), f.RequestMs(), f.PausesMs(), f.Ratio());
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

// The COM port mapping goes to a registry of its own, removed at the end.
int main() {
    const ovtest::TempFolder registry("ovis-bench-registry-");
    setenv("OVIS_REGISTRY_DIR", registry.str().c_str(), 1);
    return Run();
}
