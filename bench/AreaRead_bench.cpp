// Area read-out speed of the device object: every RAM and EEPROM area of the
// STANDARD_11-25 sample product read with ReadArea from the simulated product
// meter on a pseudo-terminal, the meter writing its answers at 2400 bit/s,
// 11 bits a byte, each byte no sooner than its wire time (checked: an area
// read faster gets no figures). Real clock throughout. For each area, and in
// total, it prints the time measured and what the line and the prescribed
// pauses take:
//   wire_ms    the answers' bytes at 11 bits a byte
//   pauses_ms  2 x 40 bit times per exchange (after the answer, and at the
//              end of the sending loop); a read of line-addressed EEPROM has
//              no line pause (those are for writes only)
//   ratio      measured_ms / (wire_ms + pauses_ms)
// The requests (request_ms) leave at once on a pseudo-terminal and are
// counted in neither; on a real line they add to both.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "activex/device/Orvex.h"
#include "bench/PacingWitness.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimProductMeter.h"

namespace {

constexpr int kPort = 11;
constexpr int kBaudrate = 2400;
constexpr double kBitsPerByte = 11.0;
constexpr const char* kProduct = "STANDARD_11-25";

struct TAreaName {
    int32_t memory;
    const char* name;
};

// The interface names of the device object's areas.
const TAreaName kAreas[] = {
    {MEM_RAM, "DeviceSpecific"}, {MEM_RAM, "DeviceSpecificFlash"}, {MEM_RAM, "Settable"},
    {MEM_RAM, "Variable"}, {MEM_RAM, "Momentary"}, {MEM_RAM, "FlowData"}, {MEM_RAM, "General"},
    {MEM_RAM, "Test"}, {MEM_RAM, "StandAlone"}, {MEM_RAM, "StandAlone_Asteel"},
    {MEM_RAM, "StandAlone_DeviceSpecific"}, {MEM_RAM, "StandAlone_Correction"}, {MEM_RAM, "StandAlone_Status"},
    {MEM_RAM, "Manufacturing"},
    {MEM_EEPROM, "DeviceSpecific"}, {MEM_EEPROM, "Settable"}, {MEM_EEPROM, "Variable"},
    {MEM_EEPROM, "FDRJan"}, {MEM_EEPROM, "FDRFeb"}, {MEM_EEPROM, "FDRMar"}, {MEM_EEPROM, "FDRApr"},
    {MEM_EEPROM, "FDRMay"}, {MEM_EEPROM, "FDRJun"}, {MEM_EEPROM, "FDRJul"}, {MEM_EEPROM, "FDRAug"},
    {MEM_EEPROM, "FDRSep"}, {MEM_EEPROM, "FDROct"}, {MEM_EEPROM, "FDRNov"}, {MEM_EEPROM, "FDRDec"},
    {MEM_EEPROM, "FDR13"}, {MEM_EEPROM, "DeviceSpecificCorrection"}, {MEM_EEPROM, "Manufacturing"},
    {MEM_EEPROM, "ManufacturingFlowMeter"}, {MEM_EEPROM, "Modem"},
};

struct TFigures {
    int exchanges = 0;
    size_t requestBytes = 0;
    size_t answerBytes = 0;
    double measuredMs = 0;

    static double LineMs(size_t bytes) { return bytes * kBitsPerByte * 1000.0 / kBaudrate; }
    double WireMs() const { return LineMs(answerBytes); }
    double RequestMs() const { return LineMs(requestBytes); }
    double PausesMs() const { return exchanges * 2.0 * (40000 / kBaudrate); }
    double Ratio() const { return measuredMs / (WireMs() + PausesMs()); }

    void Add(const TFigures& other) {
        exchanges += other.exchanges;
        requestBytes += other.requestBytes;
        answerBytes += other.answerBytes;
        measuredMs += other.measuredMs;
    }
};

// Counts the memory-read requests among `frames` and the answers they call for
// (an RSP_UD: fixed header, DIF 0F, count, address, the bytes).
void CountExchanges(const std::vector<sim::Bytes>& frames, TFigures& figures) {
    for (const sim::Bytes& raw : frames) {
        figures.requestBytes += raw.size();
        if (raw.size() < 12 || raw[0] != sim::kLongStart) continue;
        const size_t count = raw[7];
        ++figures.exchanges;
        figures.answerBytes += sim::encodeLong(0x08, raw[5], 0x72, sim::Bytes(12 + 4 + count)).size();
    }
}

void Print(const char* memory, const std::string& area, size_t bytes, const TFigures& f) {
    std::printf("%-6s %-26s %5zu %4d %9.1f %9.1f %10.1f %9.1f %6.3f\n", memory, area.c_str(), bytes, f.exchanges,
                f.measuredMs, f.WireMs(), f.RequestMs(), f.PausesMs(), f.Ratio());
}

int Run() {
    sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, kProduct);
    config.baudrate = kBaudrate;
    config.paced = true;
    ovtest::PseudoTerminal pty;
    sim::SimProductMeter meter(config);
    platform::setComPortPath(kPort, pty.slavePath());
    meter.start(pty.masterFd());

    int status = 0;
    {
        TOrvex orvex;
        orvex.SetMapFolder(OV_SAMPLE_PRODUCTS_DIR);
        if (orvex.CreateDirectConnection(kBaudrate, kPort) != DIRECTCONNECTION_OK ||
            orvex.Connect(254) != CONNECT_OK) {
            std::fprintf(stderr, "no connection to the simulated %s\n", kProduct);
            status = 1;
        } else {
            std::printf("%s at %d bit/s, %g bits a byte\n", kProduct, kBaudrate, kBitsPerByte);
            std::printf("%-6s %-26s %5s %4s %9s %9s %10s %9s %6s\n", "memory", "area", "bytes", "exch",
                        "measured", "wire_ms", "request_ms", "pauses_ms", "ratio");
            TFigures total;
            bool paced = true;
            for (const TAreaName& entry : kAreas) {
                const size_t bytes = orvex.GetAreaDump(entry.memory, entry.name).size() / 2;
                if (bytes == 0) continue;  // not in this product's map
                const size_t heard = meter.receivedFrames().size();
                const benchwire::TPacingWitness witness(meter, kBaudrate);
                const auto start = std::chrono::steady_clock::now();
                const TReadStatus read = orvex.ReadArea(entry.memory, entry.name);
                TFigures figures;
                figures.measuredMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                const std::vector<sim::Bytes> frames = meter.receivedFrames();
                CountExchanges(std::vector<sim::Bytes>(frames.begin() + static_cast<long>(heard), frames.end()),
                               figures);
                const char* memory = entry.memory == MEM_RAM ? "RAM" : "EEPROM";
                if (read != READSTATUS_OK) {
                    std::fprintf(stderr, "%s %s: read status %d\n", memory, entry.name, static_cast<int>(read));
                    status = 1;
                }
                paced = witness.Held(entry.name);
                if (!paced) break;
                Print(memory, entry.name, bytes, figures);
                total.Add(figures);
            }
            if (paced) {
                Print("all", "", 0, total);
                std::printf("requests %zu bytes, answers %zu bytes\n", total.requestBytes, total.answerBytes);
            } else {
                status = 1;
            }
        }
        orvex.Disconnect();
        orvex.TerminateDirectConnection();
    }
    meter.stop();
    platform::setComPortPath(kPort, "");
    return status;
}

}  // namespace

// The COM port mapping goes to a registry of its own, removed at the end.
int main() {
    const ovtest::TempFolder registry("ovis-bench-registry-");
    setenv("OVIS_REGISTRY_DIR", registry.str().c_str(), 1);
    return Run();
}
