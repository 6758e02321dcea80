#include "tests/sim/SimProductMeter.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace sim {

namespace {

constexpr uint8_t kRspUd = 0x08;
constexpr uint8_t kCiRspUd = 0x72;
constexpr uint8_t kManufacturerRecord = 0x0F;
constexpr uint8_t kTestAddress = 254;
constexpr size_t kLineBytes = 16;

constexpr uint8_t kReadEeprom = 0xA2;
constexpr uint8_t kWriteRam = 0xA3;
constexpr uint8_t kWriteEeprom = 0xA4;
constexpr uint8_t kRadioCommand = 0xA5;
constexpr uint8_t kRadioRead = 0xA7;
constexpr uint8_t kRadioWrite = 0xA9;

constexpr uint8_t kProductAdvanced = 2;
constexpr uint8_t kProductKt310 = 6;

bool isSendUserData(uint8_t c) { return c == 0x53 || c == 0x73; }

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One variable line of a .map file: ten fields separated by ";".
struct MapLine {
    std::string name;
    std::string type;
    std::string key;
    size_t size = 0;
    std::string ramAddress;  // hexadecimal, "-" for none
    size_t offset = 0;
    std::string eepromAddress;
};

std::optional<MapLine> parseLine(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t cut = text.find(';', start);
        fields.push_back(trim(text.substr(start, cut - start)));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    if (fields.size() != 10) return std::nullopt;
    try {
        return MapLine{fields[0],  fields[1], fields[2], std::stoul(fields[3]), fields[5], std::stoul(fields[7]),
                       fields[8]};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void place(Bytes& memory, size_t address, const Bytes& content) {
    for (size_t i = 0; i < content.size(); ++i) memory[(address + i) % SimMemoryMeter::kMemorySize] = content[i];
}

// The area's bytes: a pattern, and the one's complement of the sum of the
// bytes before it in the last byte of the last variable when there is a
// "Checksum" variable.
Bytes areaContent(const std::vector<MapLine>& lines, size_t keyIndex) {
    size_t length = 0;
    for (const MapLine& line : lines) length = std::max(length, line.offset + line.size);
    Bytes content(length);
    for (size_t i = 0; i < length; ++i) content[i] = static_cast<uint8_t>((i * 7 + keyIndex * 3 + 1) & 0x3F);
    const bool withChecksum =
        std::any_of(lines.begin(), lines.end(), [](const MapLine& l) { return upper(l.name) == "CHECKSUM"; });
    const size_t end = lines.back().offset + lines.back().size;
    if (withChecksum && end >= 1) {
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < end; ++i) sum += content[i];
        content[end - 1] = static_cast<uint8_t>(~sum & 0xFF);
    }
    return content;
}

// The variable's bytes as the product stores them: the control reads "int2"
// and "int3" most significant byte first, every other number least first.
Bytes storedOrder(const std::string& type, size_t size, Bytes bytes) {
    if (type != "int2" && type != "int3") return bytes;
    bytes.resize(size);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

void putLittleEndian(Bytes& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes defaultProductTelegram() {
    return {0x04, 0x06, 0x39, 0x30, 0x00, 0x00,   // energy, kWh
            0x04, 0x13, 0x40, 0xE2, 0x01, 0x00,   // volume, litres
            0x02, 0x6C, 0x4C, 0x3C,               // date, type G
            0x02, 0x59, 0x7A, 0x1B};              // flow temperature, 0.01 °C
}

ProductMeterConfig sampleProduct(const std::string& folder, const std::string& stem) {
    static const std::map<std::string, uint8_t> words = {
        {"COMPACT", 0}, {"STANDARD", 1},   {"ADVANCED", 2}, {"FLOWMETER", 3},
        {"INTERFACE", 4}, {"WATERMETER", 5}, {"KT310", 6},    {"BENCH", 7},
    };
    const size_t underscore = stem.rfind('_');
    const size_t dash = stem.rfind('-');
    if (underscore == std::string::npos || dash == std::string::npos || dash < underscore ||
        words.count(stem.substr(0, underscore)) == 0)
        throw std::runtime_error("not a product file name: " + stem);
    ProductMeterConfig config;
    config.mapFile = folder + "/" + stem + ".map";
    config.productType = words.at(stem.substr(0, underscore));
    config.metrologicalVersion = static_cast<uint8_t>(std::stoul(stem.substr(underscore + 1, dash - underscore - 1), nullptr, 16));
    config.applicativeVersion = static_cast<uint8_t>(std::stoul(stem.substr(dash + 1), nullptr, 16));
    return config;
}

SimProductMeter::SimProductMeter(ProductMeterConfig config) : config_(std::move(config)) {
    MemoryMeterConfig memory;
    memory.meter.primaryAddress = config_.primaryAddress;
    memory.meter.records = config_.records;
    memory.telegrams = config_.telegrams;
    memory.meter.identification = config_.identification;
    memory.meter.baudrate = config_.baudrate;
    if (config_.information) {
        memory.information = *config_.information;
    } else {
        memory.information = {config_.productType, config_.metrologicalVersion, config_.applicativeVersion};
        if (config_.testVersion) memory.information.push_back(*config_.testVersion);
        memory.information.push_back(config_.state);
        putLittleEndian(memory.information, config_.fabricationNumber, 4);
    }
    if (!config_.mapFile.empty()) {
        std::ifstream in(config_.mapFile);
        if (!in) throw std::runtime_error("can't read " + config_.mapFile);
        std::vector<std::string> keys;
        std::map<std::string, std::vector<MapLine>> byKey;
        std::string text;
        while (std::getline(in, text)) {
            const std::optional<MapLine> line = parseLine(text);
            if (!line) continue;
            if (byKey.count(line->key) == 0) keys.push_back(line->key);
            byKey[line->key].push_back(*line);
            variables_[upper(line->name)] = VariablePlace{line->key, line->type, line->offset, line->size};
            if (upper(line->name) == "CHECKSUM") checksumEnds_[line->key] = 0;
        }
        memory.ram.assign(SimMemoryMeter::kMemorySize, 0);
        memory.eeprom.assign(SimMemoryMeter::kMemorySize, 0);
        for (size_t k = 0; k < keys.size(); ++k) {
            const std::vector<MapLine>& lines = byKey[keys[k]];
            const Bytes content = areaContent(lines, k);
            if (checksumEnds_.count(keys[k]) != 0) checksumEnds_[keys[k]] = lines.back().offset + lines.back().size;
            if (lines.front().ramAddress != "-") {
                const auto address = static_cast<uint16_t>(std::stoul(lines.front().ramAddress, nullptr, 16));
                place(memory.ram, address, content);
                ramAreas_[keys[k]] = AreaPlace{address, content.size()};
            }
            if (lines.front().eepromAddress != "-") {
                const auto address = static_cast<uint16_t>(
                    lineAddressed() ? std::stoul(lines.front().eepromAddress) * kLineBytes
                                    : std::stoul(lines.front().eepromAddress, nullptr, 16));
                place(memory.eeprom, address, content);
                eepromAreas_[keys[k]] = AreaPlace{address, content.size()};
            }
        }
    }
    memory_ = std::make_unique<SimMemoryMeter>(std::move(memory));
}

SimProductMeter::~SimProductMeter() { stop(); }

bool SimProductMeter::lineAddressed() const {
    return config_.productType != kProductAdvanced && config_.productType != kProductKt310;
}

std::optional<SimProductMeter::AreaPlace> SimProductMeter::ramArea(const std::string& key) const {
    const auto area = ramAreas_.find(key);
    return area != ramAreas_.end() ? std::optional(area->second) : std::nullopt;
}

std::optional<SimProductMeter::AreaPlace> SimProductMeter::eepromArea(const std::string& key) const {
    const auto area = eepromAreas_.find(key);
    return area != eepromAreas_.end() ? std::optional(area->second) : std::nullopt;
}

Bytes SimProductMeter::ram(uint16_t address, size_t count) const { return memory_->ram(address, count); }

Bytes SimProductMeter::eeprom(uint16_t address, size_t count) const { return memory_->eeprom(address, count); }

bool SimProductMeter::setVariable(const std::string& name, const Bytes& bytes) {
    const auto variable = variables_.find(upper(name));
    if (variable == variables_.end()) return false;
    const VariablePlace& place = variable->second;
    const Bytes value = storedOrder(place.type, place.size,
                                    Bytes(bytes.begin(), bytes.begin() + std::min(bytes.size(), place.size)));
    const auto checksum = checksumEnds_.find(place.key);
    // The area's bytes before its last one, summed; the last one holds the complement.
    const auto renew = [&](uint16_t areaAddress, auto read, auto write) {
        write(static_cast<uint16_t>(areaAddress + place.offset), value);
        if (checksum == checksumEnds_.end() || checksum->second == 0) return;
        const Bytes area = read(areaAddress, checksum->second);
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < area.size(); ++i) sum += area[i];
        write(static_cast<uint16_t>(areaAddress + checksum->second - 1), Bytes{static_cast<uint8_t>(~sum & 0xFF)});
    };
    if (const auto area = ramArea(place.key))
        renew(area->address, [this](uint16_t a, size_t n) { return memory_->ram(a, n); },
              [this](uint16_t a, const Bytes& b) { memory_->setRam(a, b); });
    if (const auto area = eepromArea(place.key))
        renew(area->address, [this](uint16_t a, size_t n) { return memory_->eeprom(a, n); },
              [this](uint16_t a, const Bytes& b) { memory_->setEeprom(a, b); });
    return true;
}

void SimProductMeter::setFaults(const ProductMeterFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

std::vector<Bytes> SimProductMeter::receivedFrames() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<int> SimProductMeter::heardSpeeds() const {
    std::lock_guard lock(mutex_);
    return speeds_;
}

Bytes SimProductMeter::radioSettings() const {
    std::lock_guard lock(mutex_);
    return radioSettings_;
}

std::vector<Bytes> SimProductMeter::radioCommands() const {
    std::lock_guard lock(mutex_);
    return radioCommands_;
}

std::optional<Bytes> SimProductMeter::answerTo(Frame frame, const ProductMeterFaults& faults) {
    if (frame.kind == Frame::Kind::Long && isSendUserData(frame.c)) {
        if (config_.productType == kRadioModuleType &&
            (frame.ci == kRadioCommand || frame.ci == kRadioRead || frame.ci == kRadioWrite))
            return answerRadio(frame);
        Bytes& d = frame.data;
        // A line number of line-addressed EEPROM becomes the line's byte address.
        if (lineAddressed() && (frame.ci == kReadEeprom || frame.ci == kWriteEeprom) && d.size() >= 3) {
            const size_t address = (d[1] | d[2] << 8) * kLineBytes;
            d[1] = static_cast<uint8_t>(address);
            d[2] = static_cast<uint8_t>(address >> 8);
        }
        if (faults.storeDifferent && (frame.ci == kWriteRam || frame.ci == kWriteEeprom) && d.size() > 3) d[3] ^= 0x01;
    }
    return memory_->answerTo(frame);
}

std::optional<Bytes> SimProductMeter::answerRadio(const Frame& frame) {
    if (frame.a != config_.primaryAddress && frame.a != kTestAddress) return std::nullopt;
    const Bytes& d = frame.data;
    std::lock_guard lock(mutex_);
    switch (frame.ci) {
    case kRadioRead: {
        if (d != Bytes{0x01, 0x00}) return std::nullopt;
        Bytes data;
        putLittleEndian(data, config_.identification, 4);
        data.insert(data.end(), {0x43, 0x04, 0x01, 0x04, accessNumber_++, 0x00, 0x00, 0x00, kManufacturerRecord});
        data.insert(data.end(), radioSettings_.begin(), radioSettings_.end());
        return encodeLong(kRspUd, config_.primaryAddress, kCiRspUd, data);
    }
    case kRadioWrite:
        if (d.size() != 12 || d[0] != 0x01 || d[1] != 0x00) return std::nullopt;
        radioSettings_.assign(d.begin() + 2, d.end());
        return Bytes{kAck};
    default:  // kRadioCommand
        if (d.size() != 4 || d[0] != 0x00) return std::nullopt;
        radioCommands_.push_back(d);
        return Bytes{kAck};
    }
}

void SimProductMeter::onByte(uint8_t byte, int64_t quietMs) {
    if (quietMs > kWakeUpQuietMs) reader_.reset();
    if (reader_.feed(byte) != FrameReader::Event::Frame) return;
    const int speed = lineSpeed();
    ProductMeterFaults faults;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(reader_.raw());
        speeds_.push_back(speed);
        faults = faults_;
    }
    if (speed != config_.baudrate || faults.silent) return;
    std::optional<Bytes> answer = answerTo(reader_.frame(), faults);
    if (!answer) return;
    if (faults.corruptChecksum && answer->size() > 1) (*answer)[answer->size() - 2] ^= 0xFF;
    if (faults.cutAnswerAfter >= 0 && static_cast<size_t>(faults.cutAnswerAfter) < answer->size())
        answer->resize(static_cast<size_t>(faults.cutAnswerAfter));
    send(*answer, config_.paced ? config_.baudrate : 0);
}

}  // namespace sim
