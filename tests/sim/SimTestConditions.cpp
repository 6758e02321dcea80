// The simulated calculator's side of the production tests, and the bench
// product's results.
#include "tests/sim/SimProductMeter.h"

namespace sim {

namespace {

// RAM byte addresses and bit masks for the simulated calculator's inputs: the byte at kRamInputs
// carries repetition-in and button 1, the byte at kRamPorts carries repetition-out, and the byte
// at kRamButton2 carries button 2.
constexpr uint16_t kRamStandardPulses = 24;
constexpr uint16_t kRamInputs = 32;
constexpr uint8_t kRepetitionInBit = 0x08;
constexpr uint8_t kButton1Bit = 0x40;
constexpr uint16_t kRamPorts = 33;
constexpr uint8_t kRepetitionOutBit = 0x10;
constexpr uint16_t kRamButton2 = 40;
constexpr uint8_t kButton2Bit = 0x02;

// A number in a RAM variable: its size, and its byte order ("int2" puts the
// most significant byte first).
struct Number {
    const char* name;
    size_t size;
    bool mostSignificantFirst;
};
// Masks and error words are stored least significant byte first, and queues most significant byte
// first; mixing them up would make serve test the wrong bits.
constexpr Number kAcquisitionMask{"RequestMaskAcquisitionPhase", 2, false};
constexpr Number kAcquisitionQueue{"RequestQueueAcquisitionPhase", 2, true};
constexpr Number kComputingMask{"RequestMaskComputingPhase", 2, false};
constexpr Number kComputingQueue{"RequestQueueComputingPhase", 2, true};
constexpr Number kOutputAMask{"RequestMaskOutputAPhase", 2, false};
constexpr Number kOutputAQueue{"RequestQueueOutputAPhase", 2, true};
constexpr Number kErrorExternal{"Error_External", 2, false};
constexpr Number kOptionDetectCount{"OptionDetect_Count", 1, false};
constexpr Number kOptionDetectValue{"OptionDetect_CurrentValue", 2, false};
constexpr Number kAdcValue{"ADC_Value", 2, false};

// kOptionDetectRequest and kOutputARequest share the value 0x0100, but they are tested against
// different mask words, so they do not clash.
constexpr uint32_t kGExpRequest = 0x0001;
constexpr uint32_t kOptionDetectRequest = 0x0100;
constexpr uint32_t kAdcRequest = 0x2000;
constexpr uint32_t kOutputARequest = 0x0100;
constexpr uint32_t kComputingRequest = 0x1000;

// Selectors that answerBenchResult accepts as the single data byte; every answer starts with
// kManufacturerRecord.
constexpr uint8_t kResultBattery = 1;
constexpr uint8_t kResultKdT = 2;
constexpr uint8_t kResultVolumeIndex = 3;
constexpr uint8_t kManufacturerRecord = 0x0F;

}  // namespace

// The inner scope releases mutex_ before applyTestConditions runs, because that method takes
// mutex_ again to snapshot the conditions.
void SimProductMeter::setTestConditions(const TestConditions& conditions) {
    {
        std::lock_guard lock(mutex_);
        conditions_ = conditions;
    }
    applyTestConditions();
}

void SimProductMeter::setStandardPulses(uint8_t count) { setRam(kRamStandardPulses, {count}); }

void SimProductMeter::countStandardPulses(int pulses) {
    // The byte wraps modulo 256, so a count of 250 plus 10 pulses stores 4; a negative count
    // subtracts.
    setStandardPulses(static_cast<uint8_t>(ram(kRamStandardPulses, 1)[0] + pulses));
}

void SimProductMeter::setBenchResults(const BenchResults& results) {
    std::lock_guard lock(mutex_);
    benchResults_ = results;
}

// An unknown variable reads as 0. Example: the bytes {0x34, 0x12} stored least significant first
// give 0x12 on the first pass, then (0x12 << 8) | 0x34 = 0x1234.
uint32_t SimProductMeter::ramNumber(const std::string& name, size_t size, bool mostSignificantFirst) const {
    const std::optional<size_t> address = ramVariable(name);
    if (!address) return 0;
    const Bytes bytes = ram(*address, size);
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | bytes[mostSignificantFirst ? i : size - 1 - i];
    return value;
}

void SimProductMeter::setRamNumber(const std::string& name, size_t size, bool mostSignificantFirst,
                                   uint32_t value) {
    Bytes bytes(size);
    // Only the low size bytes of value are written. Example: 0x1234 written most significant first
    // with size 2 puts 0x34 at index 1 and 0x12 at index 0.
    for (size_t i = 0; i < size; ++i)
        bytes[mostSignificantFirst ? size - 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
    setVariable(name, bytes);
}

void SimProductMeter::resetGeneral() {
    // Writing 0xFFFF sets every mask bit, so serve refuses every request until the calculator
    // clears the bits.
    for (const Number& mask : {kAcquisitionMask, kComputingMask, kOutputAMask})
        setRamNumber(mask.name, mask.size, mask.mostSignificantFirst, 0xFFFF);
    // The queues and Error_External are zeroed, so later OR-ed errors start from nothing.
    for (const Number& cleared : {kAcquisitionQueue, kComputingQueue, kOutputAQueue, kErrorExternal})
        setRamNumber(cleared.name, cleared.size, cleared.mostSignificantFirst, 0);
}

void SimProductMeter::applyTestConditions() {
    // The conditions are copied under the lock, so the RAM updates below run without holding
    // mutex_.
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

    const auto get = [this](const Number& n) { return ramNumber(n.name, n.size, n.mostSignificantFirst); };
    const auto set = [this](const Number& n, uint32_t value) {
        setRamNumber(n.name, n.size, n.mostSignificantFirst, value);
    };
    // Requests queued and not masked are served and leave the queue.
    const auto serve = [&](const Number& mask, const Number& queue, uint32_t request) {
        const uint32_t queued = get(queue);
        // A request is served only when its queue bit is set and its mask bit is clear; serving it
        // clears only that queue bit.
        if ((queued & request) == 0 || (get(mask) & request) != 0) return false;
        set(queue, queued & ~request);
        return true;
    };
    // Because serve runs first, the G-exp request leaves the queue even when there is no FLOWDATA
    // area and T is not written.
    if (serve(kAcquisitionMask, kAcquisitionQueue, kGExpRequest) && ramArea("FLOWDATA"))
        setVariable("T", floatBytes(c.flowT));
    if (serve(kAcquisitionMask, kAcquisitionQueue, kAdcRequest)) set(kAdcValue, c.adcValue);
    // Errors are OR-ed into Error_External, so they accumulate across calls until resetGeneral
    // clears them.
    if (serve(kOutputAMask, kOutputAQueue, kOutputARequest)) set(kErrorExternal, get(kErrorExternal) | c.outputAErrors);
    if (serve(kComputingMask, kComputingQueue, kComputingRequest))
        set(kErrorExternal, get(kErrorExternal) | c.computingErrors);
    // Option detection runs while it is unmasked and has a count to go.
    if ((get(kAcquisitionMask) & kOptionDetectRequest) == 0 && get(kOptionDetectCount) != 0)
        set(kOptionDetectValue, c.optionBoard);
}

std::optional<Bytes> SimProductMeter::answerBenchResult(const Frame& frame) {
    const Bytes& d = frame.data;
    // Any data length other than one selector byte, or an unknown selector, yields no answer. A
    // battery answer is the record byte, the float bytes of battery, then one level byte.
    if (d.size() != 1) return std::nullopt;
    Bytes records{kManufacturerRecord};
    // The lock is held through the switch and the userDataAnswer call, so benchResults_ cannot
    // change halfway through building an answer.
    std::lock_guard lock(mutex_);
    switch (d[0]) {
    case kResultBattery: {
        const Bytes battery = floatBytes(benchResults_.battery);
        records.insert(records.end(), battery.begin(), battery.end());
        records.push_back(benchResults_.batteryLevel);
        break;
    }
    case kResultKdT: putLittleEndian(records, benchResults_.kdt, 4); break;
    case kResultVolumeIndex: putLittleEndian(records, benchResults_.volumeIndex, 4); break;
    default: return std::nullopt;
    }
    return memory_->userDataAnswer(records);
}

}  // namespace sim
