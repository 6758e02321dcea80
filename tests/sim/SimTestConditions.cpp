// The simulated calculator's side of the production tests, and the bench
// product's commands and results.
#include <cstring>

#include "tests/sim/SimProductMeter.h"

namespace sim {

namespace {

constexpr const char* kGeneral = "GENERAL";

constexpr uint16_t kRamStandardPulses = 24;
constexpr uint16_t kRamInputs = 32;
constexpr uint8_t kRepetitionInBit = 0x08;
constexpr uint8_t kButton1Bit = 0x40;
constexpr uint16_t kRamPorts = 33;
constexpr uint8_t kRepetitionOutBit = 0x10;
constexpr uint16_t kRamButton2 = 40;
constexpr uint8_t kButton2Bit = 0x02;

constexpr uint32_t kGExpRequest = 0x0001;
constexpr uint32_t kOptionDetectRequest = 0x0100;
constexpr uint32_t kAdcRequest = 0x2000;
constexpr uint32_t kOutputARequest = 0x0100;
constexpr uint32_t kComputingRequest = 0x1000;

constexpr uint8_t kResultBattery = 1;
constexpr uint8_t kResultKdT = 2;
constexpr uint8_t kResultVolumeIndex = 3;
constexpr uint8_t kManufacturerRecord = 0x0F;

uint32_t floatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void putLittleEndian(Bytes& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void SimProductMeter::setTestConditions(const TestConditions& conditions) {
    {
        std::lock_guard lock(mutex_);
        conditions_ = conditions;
    }
    applyTestConditions();
}

void SimProductMeter::setStandardPulses(uint8_t count) { setRam(kRamStandardPulses, {count}); }

void SimProductMeter::countStandardPulses(int pulses) {
    setStandardPulses(static_cast<uint8_t>(ram(kRamStandardPulses, 1)[0] + pulses));
}

void SimProductMeter::setBenchResults(const BenchResults& results) {
    std::lock_guard lock(mutex_);
    benchResults_ = results;
}

std::vector<Bytes> SimProductMeter::benchCommands() const {
    std::lock_guard lock(mutex_);
    return benchCommands_;
}

uint32_t SimProductMeter::ramValue(const std::string& key, const std::string& name) const {
    const auto variable = ramVariables_.find(key + "." + name);
    if (variable == ramVariables_.end()) return 0;
    const Bytes bytes = ram(variable->second.place.address, variable->second.place.size);
    uint32_t value = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i) {
        const size_t index = variable->second.mostSignificantFirst ? i : bytes.size() - 1 - i;
        value = value << 8 | bytes[index];
    }
    return value;
}

void SimProductMeter::setRamValue(const std::string& key, const std::string& name, uint32_t value) {
    const auto variable = ramVariables_.find(key + "." + name);
    if (variable == ramVariables_.end()) return;
    const size_t size = variable->second.place.size;
    Bytes bytes(size);
    for (size_t i = 0; i < size && i < 4; ++i) {
        const size_t index = variable->second.mostSignificantFirst ? size - 1 - i : i;
        bytes[index] = static_cast<uint8_t>(value >> (8 * i));
    }
    setRam(variable->second.place.address, bytes);
}

void SimProductMeter::resetGeneral() {
    for (const char* mask : {"REQUESTMASKACQUISITIONPHASE", "REQUESTMASKCOMPUTINGPHASE", "REQUESTMASKOUTPUTAPHASE"})
        setRamValue(kGeneral, mask, 0xFFFF);
    for (const char* queue :
         {"REQUESTQUEUEACQUISITIONPHASE", "REQUESTQUEUECOMPUTINGPHASE", "REQUESTQUEUEOUTPUTAPHASE"})
        setRamValue(kGeneral, queue, 0);
    setRamValue(kGeneral, "ERROR_EXTERNAL", 0);
}

void SimProductMeter::applyTestConditions() {
    TestConditions c;
    {
        std::lock_guard lock(mutex_);
        c = conditions_;
    }
    // Inputs.
    uint8_t inputs = ram(kRamInputs, 1)[0] & ~(kRepetitionInBit | kButton1Bit);
    if (!c.brokenConnector && (ram(kRamPorts, 1)[0] & kRepetitionOutBit) != 0) inputs |= kRepetitionInBit;
    if (!c.button1Pushed) inputs |= kButton1Bit;
    setRam(kRamInputs, {inputs});
    uint8_t button2 = ram(kRamButton2, 1)[0] & ~kButton2Bit;
    if (!c.button2Pushed) button2 |= kButton2Bit;
    setRam(kRamButton2, {button2});

    if (ramVariables_.count(std::string(kGeneral) + ".REQUESTMASKACQUISITIONPHASE") == 0) return;
    // Requests queued and not masked are served and leave the queue.
    const auto serve = [this](const char* mask, const char* queue, uint32_t request) {
        const uint32_t queued = ramValue(kGeneral, queue);
        if ((queued & request) == 0 || (ramValue(kGeneral, mask) & request) != 0) return false;
        setRamValue(kGeneral, queue, queued & ~request);
        return true;
    };
    if (serve("REQUESTMASKACQUISITIONPHASE", "REQUESTQUEUEACQUISITIONPHASE", kGExpRequest))
        setRamValue("FLOWDATA", "T", floatBits(c.flowT));
    if (serve("REQUESTMASKACQUISITIONPHASE", "REQUESTQUEUEACQUISITIONPHASE", kAdcRequest))
        setRamValue("TEST", "ADC_VALUE", c.adcValue);
    if (serve("REQUESTMASKOUTPUTAPHASE", "REQUESTQUEUEOUTPUTAPHASE", kOutputARequest))
        setRamValue(kGeneral, "ERROR_EXTERNAL", ramValue(kGeneral, "ERROR_EXTERNAL") | c.outputAErrors);
    if (serve("REQUESTMASKCOMPUTINGPHASE", "REQUESTQUEUECOMPUTINGPHASE", kComputingRequest))
        setRamValue(kGeneral, "ERROR_EXTERNAL", ramValue(kGeneral, "ERROR_EXTERNAL") | c.computingErrors);
    // Option detection runs while it is unmasked and has a count to go.
    if ((ramValue(kGeneral, "REQUESTMASKACQUISITIONPHASE") & kOptionDetectRequest) == 0 &&
        ramValue(kGeneral, "OPTIONDETECT_COUNT") != 0)
        setRamValue(kGeneral, "OPTIONDETECT_CURRENTVALUE", c.optionBoard);
}

std::optional<Bytes> SimProductMeter::answerBench(const Frame& frame) {
    const Bytes& d = frame.data;
    std::lock_guard lock(mutex_);
    if (frame.ci == 0xA5) {
        if (d.size() != 4) return std::nullopt;
        benchCommands_.push_back(d);
        return Bytes{kAck};
    }
    if (d.size() != 1) return std::nullopt;
    Bytes records{kManufacturerRecord};
    switch (d[0]) {
    case kResultBattery:
        putLittleEndian(records, floatBits(benchResults_.battery), 4);
        records.push_back(benchResults_.batteryLevel);
        break;
    case kResultKdT: putLittleEndian(records, benchResults_.kdt, 4); break;
    case kResultVolumeIndex: putLittleEndian(records, benchResults_.volumeIndex, 4); break;
    default: return std::nullopt;
    }
    return memory_->userDataAnswer(records);
}

}  // namespace sim
