// Read-out speed of the whole library: 20 REQ_UD2 read-outs through the
// facade from the simulated meter on a pseudo-terminal, the meter writing its
// answers at the line rate (11 bits a byte), each byte no sooner than its
// wire time (checked: a run where it was faster is skipped with an error and
// the program fails). The counters compare the time measured with what the
// line and the prescribed pauses take:
//   wire_ms    the answers' bytes at 11 bits a byte
//   pauses_ms  2 x 40 bit times after each answer (the sending loop's pauses)
//   ratio      measured_ms / (wire_ms + pauses_ms)
// The requests (5 bytes each, request_ms) leave at once on a pseudo-terminal
// and are counted in neither; on a real line they add to both. BM_LineOnly
// runs the same exchanges without the library, as the baseline of what the
// simulated meter and the pseudo-terminal take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/PacingWitness.h"
#include "mbus/BLVMBus.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"

namespace {

constexpr int kPort = 9;
constexpr int kTelegrams = 20;
constexpr double kBitsPerByte = 11.0;

// A run whose meter was faster than the wire: the program fails.
bool FasterThanTheWire = false;

// A heat meter's read-out: fabrication number, energy, volume, power, flow,
// temperatures, date and time, values of storage 1, error flags.
const std::string kRecords =
    "0C7878563412" "04062C010000" "0C1478563412" "0B2D563412" "0B3B341200" "0A5A3412" "0A5E3412"
    "0B61341200" "046D1E0E2F16" "4C0678563412" "4C1478563412" "426C1F13" "01FD1705";

// Waits for the end of the request, polling far finer than the line's byte time.
int32_t WaitForActionEnd(const TBLVMBus& bus) {
    for (;;) {
        const int32_t result = bus.GetActionResult();
        if (result != EVENTSTATUS_BUSY) return result;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// The paced meter at the far end of a pseudo-terminal mapped to COM port kPort.
class TMeterLine {
public:
    explicit TMeterLine(int baudrate) : _Meter(Config(baudrate)) {
        platform::setComPortPath(kPort, _Pty.slavePath());
        _Meter.start(_Pty.masterFd());
    }
    ~TMeterLine() {
        _Meter.stop();
        platform::setComPortPath(kPort, "");
    }
    const std::string& Path() const { return _Pty.slavePath(); }
    const sim::SimMeter& Meter() const { return _Meter; }

    static sim::MeterConfig Config(int baudrate) {
        sim::MeterConfig config;
        config.primaryAddress = 1;
        config.records = sim::fromHex(kRecords);
        config.baudrate = baudrate;
        config.paced = true;
        return config;
    }

private:
    ovtest::PseudoTerminal _Pty;
    sim::SimMeter _Meter;
};

// Reads kTelegrams telegrams from `line` with `readOne` and sets the counters.
void Measure(benchmark::State& state, const TMeterLine& line, int baudrate, const std::function<bool()>& readOne) {
    const size_t answerBytes = sim::encodeLong(0x08, 0x01, 0x72, sim::Bytes(12 + kRecords.size() / 2)).size();
    const double byteMs = kBitsPerByte * 1000.0 / baudrate;
    const double wireMs = kTelegrams * answerBytes * byteMs;
    const double pausesMs = kTelegrams * 2.0 * (40000 / baudrate);
    const double requestMs = kTelegrams * 5 * byteMs;

    double measuredMs = 0;
    const benchwire::TPacingWitness witness(line.Meter(), baudrate);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTelegrams; ++i) {
            if (!readOne()) {
                state.SkipWithError("a read-out failed");
                return;
            }
        }
        measuredMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (!witness.Held("the read-outs")) {
        FasterThanTheWire = true;
        state.SkipWithError("the meter was faster than the wire");
        return;
    }
    measuredMs /= static_cast<double>(state.iterations());
    state.counters["measured_ms"] = measuredMs;
    state.counters["wire_ms"] = wireMs;
    state.counters["pauses_ms"] = pausesMs;
    state.counters["request_ms"] = requestMs;
    state.counters["ratio"] = measuredMs / (wireMs + pausesMs);
    state.SetLabel(std::to_string(kTelegrams) + " telegrams of " + std::to_string(answerBytes) + " bytes");
}

// Through the facade: REQ_UD2 handed to the breakable thread, polled to its end.
void BM_ReadTelegrams(benchmark::State& state) {
    const int baudrate = static_cast<int>(state.range(0));
    TMeterLine line(baudrate);
    TBLVMBus bus;
    bus.SetCOM_Port(kPort);
    bus.SetCOM_Speed(baudrate);
    bus.SetFrameAddress(1);
    if (bus.COM_OpenPort() != OPENPORT_SUCCESS || bus.COM_ReconfigurePort() != CONFIGUREPORT_SUCCESS) {
        state.SkipWithError("the port did not open");
        return;
    }
    Measure(state, line, baudrate, [&bus] {
        return bus.SendREQUD2() && WaitForActionEnd(bus) == EVENTSTATUS_DONE && bus.GetAnswerStatus() == ANSWER_DATA;
    });
    bus.COM_ClosePort();
}

// The same exchanges without the library: request written, answer read
// whole, the two pauses slept. What this takes beyond the line is the
// simulated meter's and the pseudo-terminal's share.
void BM_LineOnly(benchmark::State& state) {
    const int baudrate = static_cast<int>(state.range(0));
    TMeterLine line(baudrate);
    std::unique_ptr<platform::SerialDevice> port = platform::createTermiosDevice();
    platform::LineSettings settings;
    settings.baudrate = baudrate;
    if (!port->open(line.Path()) || !port->setSettings(settings) || !port->setReadTimeout(1000)) {
        state.SkipWithError("the port did not open");
        return;
    }
    const size_t answerBytes = sim::encodeLong(0x08, 0x01, 0x72, sim::Bytes(12 + kRecords.size() / 2)).size();
    const std::string request = HexToBytes("107B017C16");
    std::vector<uint8_t> answer(answerBytes);
    Measure(state, line, baudrate, [&] {
        if (port->write(reinterpret_cast<const uint8_t*>(request.data()), static_cast<int>(request.size())) !=
            static_cast<int>(request.size()))
            return false;
        for (size_t got = 0; got < answerBytes;) {
            const int n = port->read(answer.data() + got, static_cast<int>(answerBytes - got));
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        platform::sleepMs(40000 / baudrate);
        platform::sleepMs(40000 / baudrate);
        return true;
    });
}

BENCHMARK(BM_ReadTelegrams)->Arg(2400)->Arg(9600)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineOnly)->Arg(2400)->Arg(9600)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The COM port mapping goes to a registry of its own, removed at the end.
int main(int argc, char** argv) {
    const ovtest::TempFolder registry("ovis-bench-registry-");
    setenv("OVIS_REGISTRY_DIR", registry.str().c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return FasterThanTheWire ? 1 : 0;
}
