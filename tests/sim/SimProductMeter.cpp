/*
 * Simulates a product meter on top of SimMemoryMeter. The constructor reads a .map file of
 * variables grouped by area key and fills RAM and EEPROM images with a pattern or the .map
 * defaults, each with its checksum, then adds correction grids and an optional datalog ring. Bytes
 * from the line reach onByte, which assembles frames, records them with the line speed, applies
 * the configured faults and calls answerTo. answerTo handles radio, bench, maker and board
 * commands itself and passes every other frame to the memory meter. setPlace keeps RAM, EEPROM,
 * board flash and checksums in step when a variable changes, and the state shared with test calls
 * is read and written under mutex_.
 */
#include "tests/sim/SimProductMeter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/Clock.h"
#include "tests/sim/SimDatalog.h"
#include "tests/sim/SimErrorLog.h"

namespace sim {

namespace {

// Control and CI bytes of the long answer that answerRadio builds for a radio read; the record
// byte also opens a maker data-send frame.
constexpr uint8_t kRspUd = 0x08;
constexpr uint8_t kCiRspUd = 0x72;
constexpr uint8_t kManufacturerRecord = 0x0F;
// A frame sent to this address is taken as meant for the meter, alongside its primary address, by
// failsEepromRead and answerRadio.
constexpr uint8_t kTestAddress = 254;
// One line of line-addressed EEPROM holds this many bytes, so line n starts at byte n * 16.
constexpr size_t kLineBytes = 16;

// CI values that answerTo, coversSilentAddress and answerMakerCommand look for.
constexpr uint8_t kReadRamFrame = 0xA1;
constexpr uint8_t kReadEeprom = 0xA2;
constexpr uint8_t kWriteRam = 0xA3;
constexpr uint8_t kWriteEeprom = 0xA4;
constexpr uint8_t kRadioCommand = 0xA5;
constexpr uint8_t kRadioRead = 0xA7;
constexpr uint8_t kRadioWrite = 0xA9;

// With one data byte, kApplicationReset picks a frame. In KT20 mode answerTo swaps kDefaultFrame
// and kKt20Frame before the memory meter sees them.
constexpr uint8_t kApplicationReset = 0x50;
constexpr uint8_t kDefaultFrame = 0;
constexpr uint8_t kKt20Frame = 18;
// This shares its value with kRadioRead. answerTo checks the radio module type first, so for a
// bench product the CI means a bench result.
constexpr uint8_t kBenchResult = 0xA7;
constexpr uint8_t kDataSend = 0x51;
constexpr uint8_t kBoardCommand = 0xA8;
// Any answered long frame whose CI lies in this inclusive range clears the speed chosen after a
// restart.
constexpr uint8_t kFirstSwitch = 0xB8;
constexpr uint8_t kLastSwitch = 0xBD;

// Values of config_.productType; sampleProduct's name table uses the same numbers.
constexpr uint8_t kProductCompact = 0;
constexpr uint8_t kProductAdvanced = 2;
constexpr uint8_t kProductInterface = 4;
constexpr uint8_t kProductWatermeter = 5;
constexpr uint8_t kProductKt310 = 6;

// Line-addressed EEPROM: 65536 lines; byte-addressed memory: 64 KiB.
constexpr size_t kLineEepromSize = 0x10000 * 16;
constexpr size_t kByteMemorySize = 0x10000;
constexpr size_t kGridAddress = 0x1000;
constexpr size_t kGridSize = 256;
// The RAM copy of the grid is shorter than the 256-byte EEPROM grid. Both end in a checksum byte.
constexpr size_t kStandAloneGridSize = 186;

// Command bytes behind 51 0F.
constexpr uint8_t kMakerCommandBytes[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x0C};

// Bits of the command word.
constexpr uint16_t kTriggerTempAcq = 0x0020;
// runCommandWord tests each bit on its own. After kRestartProduct the product stays silent for
// kRestartTime.
constexpr uint16_t kRestartProduct = 0x0200;
constexpr uint16_t kRefreshFlowmeterFlash = 0x0400;
constexpr uint16_t kFlashFlowmeter = 0x2000;
constexpr auto kRestartTime = std::chrono::milliseconds(1000);

// Board commands and their flash areas, with the STD_Status bit each read
// clears (the RAM read clears bit 0).
constexpr uint8_t kWriteAllFlash = 0x02;
// Bit of a board command that reads RAM and clears bit 0 of STD_Status; command 0x40 with code
// kBoardReset reloads every area from flash.
constexpr uint8_t kReadRam = 0x04;
constexpr uint16_t kReadRamPending = 0x0001;
constexpr uint8_t kBoardCommandCode = 0x40;  // the code byte names the command
constexpr uint8_t kBoardReset = 3;
// readCommand is the bit in the command byte that reloads the area from flash, and pendingBit is
// the STD_Status bit that reload clears.
struct BoardArea {
    uint8_t readCommand;
    const char* key;
    uint16_t pendingBit;
};
constexpr BoardArea kBoardAreas[] = {
    {0x08, "SA_DEVICESPECIFIC", 0x0002},
    {0x10, "SA_ASTEEL", 0x0004},
    {0x20, "SA_CORRECTION", 0x0008},
};
// The three area bits and the RAM-read bit together (0x1 | 0x2 | 0x4 | 0x8). placeGrids writes
// this so every read starts out pending.
constexpr uint16_t kAllPending = 0x000F;
// Bit/s of the settable baud-rate codes 0 to 4.
constexpr int kBaudrateOfCode[] = {9600, 2400, 1200, 300, 19200};

// The meter's memory, with line numbers of line-addressed EEPROM turned into byte addresses.
class ProductMemory : public SimMemoryMeter {
public:
    // lineAddressed decides how the memory meter turns EEPROM addresses from frames into byte
    // offsets.
    ProductMemory(MemoryMeterConfig config, bool lineAddressed)
        : SimMemoryMeter(std::move(config)), lineAddressed_(lineAddressed) {}

protected:
    size_t eepromByteAddress(uint16_t address) const override {
        return lineAddressed_ ? size_t{address} * kLineBytes : address;
    }

private:
    const bool lineAddressed_;
};

// Either control value counts, so each check below treats the two alike.
bool isSendUserData(uint8_t c) { return c == 0x53 || c == 0x73; }

std::string trim(const std::string& text) {
    // Strips blanks, tabs and carriage returns, so lines with CRLF endings parse. An all-blank
    // text gives an empty string.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string upper(std::string text) {
    // The cast keeps std::toupper away from negative char values. Names are stored upper-cased so
    // lookups ignore case.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One variable line of a .map file: ten fields separated by ";".
struct MapLine {
    // The file's field order differs from this struct's order; parseLine maps it (name, type, key,
    // size, bits, RAM address, bit position, offset, EEPROM address, default).
    std::string name;
    std::string key;
    size_t size = 0;
    std::string ramAddress;  // hexadecimal, "-" for none
    size_t offset = 0;
    std::string eepromAddress;
    std::string type;
    unsigned bits = 0;
    unsigned bitPosition = 0;
    std::string defaultText;  // "-" for none
};

// Splits at every ';' and trims each field. Any line without exactly ten fields, or whose size,
// bits, bit position or offset is not a number, gives nullopt, so header and comment lines are
// skipped. The addresses stay text because their base depends on the product.
std::optional<MapLine> parseLine(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t cut = text.find(';', start);
        // When no ';' remains, cut is npos and substr takes the rest of the line as the last
        // field.
        fields.push_back(trim(text.substr(start, cut - start)));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    if (fields.size() != 10) return std::nullopt;
    try {
        // A quoted default such as "\"AB\"" loses its quotes here; a lone '"' is kept.
        std::string defaultText = fields[9];
        if (defaultText.size() >= 2 && defaultText.front() == '"' && defaultText.back() == '"')
            defaultText = defaultText.substr(1, defaultText.size() - 2);
        return MapLine{fields[0],
                       fields[2],
                       std::stoul(fields[3]),
                       fields[5],
                       std::stoul(fields[7]),
                       fields[8],
                       fields[1],
                       static_cast<unsigned>(std::stoul(fields[4])),
                       static_cast<unsigned>(std::stoul(fields[6])),
                       defaultText};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void place(Bytes& memory, size_t address, const Bytes& content) {
    // Writes wrap modulo the memory size, so an area near the end continues at address 0. The
    // memory must not be empty.
    for (size_t i = 0; i < content.size(); ++i) memory[(address + i) % memory.size()] = content[i];
}

// The bytes of a variable's default as the control encodes it: numbers least
// significant byte first but "int2" and "int3", 8-digit BCD with its bytes
// reversed, text right-aligned in blanks. Empty for a type it can't encode
// (a date). Throws std::runtime_error for a default that does not convert.
Bytes defaultBytes(const MapLine& line) {
    // Example: word "1000" of size 2 gives E8 03, and int2 "1000" gives 03 E8. BCD_ "1234" of size
    // 4 pads to "00001234", giving 00 00 12 34, which is then reversed to 34 12 00 00. A 3-byte
    // BCD keeps its order. Text "AB" of size 5 becomes three blanks then AB. Any type not listed
    // falls through and gives an empty result.
    const std::string& text = line.defaultText;
    try {
        Bytes bytes;
        if (line.type == "byte" || line.type == "char" || line.type == "word" || line.type == "int" ||
            line.type == "lword") {
            // std::stoll accepts a negative default, and the cast to uint32_t wraps it modulo
            // 2^32.
            putLittleEndian(bytes, static_cast<uint32_t>(std::stoll(text)), static_cast<int>(line.size));
        } else if (line.type == "int2" || line.type == "int3") {
            putLittleEndian(bytes, static_cast<uint32_t>(std::stoul(text)), static_cast<int>(line.size));
            std::reverse(bytes.begin(), bytes.end());
        } else if (line.type == "int4") {
            // Hexadecimal text is left-padded with zeros to two digits a byte; text already that
            // long or longer gets no padding.
            bytes = fromHex(std::string(2 * line.size - std::min(text.size(), 2 * line.size), '0') + text);
        } else if (line.type == "float") {
            bytes = floatBytes(std::stof(text));
        } else if (line.type.rfind("BCD_", 0) == 0) {
            const size_t digits = 2 * line.size;
            if (text.size() > digits || text.find_first_not_of("0123456789") != std::string::npos)
                throw std::invalid_argument("not a decimal");
            bytes = fromHex(std::string(digits - text.size(), '0') + text);
            if (digits == 8) std::reverse(bytes.begin(), bytes.end());
        } else if (line.type == "text") {
            if (text.size() > line.size) throw std::invalid_argument("too long");
            const std::string padded = std::string(line.size - text.size(), ' ') + text;
            bytes.assign(padded.begin(), padded.end());
        }
        return bytes;
    } catch (const std::exception&) {
        // Every failed conversion, including an out-of-range number, becomes one runtime_error
        // that names the variable.
        throw std::runtime_error("the default of " + line.name + " does not convert: " + text);
    }
}

// The area's bytes: a pattern, or with `defaults` every variable's .map
// default over zeros; then the one's complement of the sum of the bytes before
// it in the last byte of the last variable when there is a "Checksum" variable.
Bytes areaContent(const std::vector<MapLine>& lines, size_t keyIndex, bool defaults) {
    // The area's length is the furthest end of any variable, not the end of the last line.
    size_t length = 0;
    for (const MapLine& line : lines) length = std::max(length, line.offset + line.size);
    Bytes content(length);
    if (!defaults) {
        // The pattern differs per area through keyIndex, so areas can be told apart. For example,
        // key index 1 and byte 2 give (14 + 3 + 1) & 0x3F = 0x12.
        for (size_t i = 0; i < length; ++i) content[i] = static_cast<uint8_t>((i * 7 + keyIndex * 3 + 1) & 0x3F);
    } else {
        for (const MapLine& line : lines) {
            // Defaults are applied in file order, so a later variable overwrites any overlap with
            // an earlier one.
            if (line.defaultText == "-") continue;
            if (line.type == "binary") {
                // Only the bits of the field change. For example, 3 bits at position 2 give the
                // mask 0x1C, and a default of 5 stores 0x14 within it.
                const unsigned field = ((1u << line.bits) - 1) << line.bitPosition;
                const unsigned value = static_cast<unsigned>(std::stoul(line.defaultText)) << line.bitPosition;
                content[line.offset] = static_cast<uint8_t>((content[line.offset] & ~field) | (value & field));
                continue;
            }
            const Bytes bytes = defaultBytes(line);
            // At most the variable's size is copied, and the copy stays inside content because
            // length covers offset plus size.
            std::copy(bytes.begin(), bytes.begin() + static_cast<long>(std::min(bytes.size(), line.size)),
                      content.begin() + static_cast<long>(line.offset));
        }
    }
    const bool withChecksum =
        std::any_of(lines.begin(), lines.end(), [](const MapLine& l) { return upper(l.name) == "CHECKSUM"; });
    // The checksum ends with the last variable in file order, the same end the constructor stores
    // in checksumEnds_. For example, with an end of 4 and bytes 1, 2, 3 the sum is 6, so the last
    // byte holds 0xF9.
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
    // Reversing undoes itself, so the same function turns caller order into stored order in
    // setPlace and stored order back in variableBytes. The resize pads a short input with zeros or
    // cuts a long one before the reversal.
    if (type != "int2" && type != "int3") return bytes;
    bytes.resize(size);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

}  // namespace

const SimGrid& sampleGrid() {
    // One default-constructed grid, built on first use and shared by every caller.
    static const SimGrid grid;
    return grid;
}

// Layout: the two number bytes when withNumbers is set, then the temperature count and the flow
// count, each flow as 4 bytes low first, each correction as 2 bytes, then the temperatures. Zeros
// pad the image to size - 1, or the resize cuts it there, and the complement of the byte sum comes
// last. size must be at least 1.
Bytes gridImage(const SimGrid& grid, size_t size, bool withNumbers) {
    Bytes image;
    if (withNumbers) image = {grid.secondaryByte, grid.mainNumber};
    image.push_back(static_cast<uint8_t>(grid.temps.size()));
    image.push_back(static_cast<uint8_t>(grid.flows.size()));
    for (uint32_t flow : grid.flows) putLittleEndian(image, flow, 4);
    for (int16_t value : grid.corrections) putLittleEndian(image, static_cast<uint16_t>(value), 2);
    image.insert(image.end(), grid.temps.begin(), grid.temps.end());
    image.resize(size - 1, 0);
    unsigned sum = 0;
    for (uint8_t byte : image) sum += byte;
    image.push_back(static_cast<uint8_t>(~sum & 0xFF));
    return image;
}

Bytes defaultProductTelegram() {
    return {0x04, 0x06, 0x39, 0x30, 0x00, 0x00,   // energy, kWh
            0x04, 0x13, 0x40, 0xE2, 0x01, 0x00,   // volume, litres
            0x02, 0x6C, 0x4C, 0x3C,               // date, type G
            0x02, 0x59, 0x7A, 0x1B};              // flow temperature, 0.01 °C
}

// The stem reads WORD_MV-AV with hexadecimal versions. For example, "COMPACT_19-21" gives type 0,
// metrological 0x19 and applicative 0x21. The last '_' must come before the last '-', and the word
// before it must be in the table.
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
    // When the .prm file can't be opened, the loop reads nothing and standAloneGrid keeps its
    // default. When the key appears more than once, the last line wins, and base 0 accepts
    // 0x-prefixed values.
    std::ifstream prm(folder + "/" + stem + ".prm");
    const std::string gridKey = "StandAloneCorrectionGrid=";
    for (std::string line; std::getline(prm, line);)
        if (trim(line).rfind(gridKey, 0) == 0)
            config.standAloneGrid = std::stoul(trim(line).substr(gridKey.size()), nullptr, 0);
    return config;
}

SimProductMeter::SimProductMeter(ProductMeterConfig config) : config_(std::move(config)) {
    MemoryMeterConfig memory;
    memory.meter.primaryAddress = config_.primaryAddress;
    memory.meter.records = config_.records;
    memory.telegrams = config_.telegrams;
    memory.meter.identification = identification();
    memory.meter.baudrate = config_.baudrate;
    memory.meter.version = config_.version;
    if (config_.information) {
        memory.information = *config_.information;
    } else {
        // Information is built as type, both versions, the optional test version, the state and
        // then the fabrication number as 4 bytes low first.
        memory.information = {config_.productType, config_.metrologicalVersion, config_.applicativeVersion};
        if (config_.testVersion) memory.information.push_back(*config_.testVersion);
        memory.information.push_back(config_.state);
        putLittleEndian(memory.information, fabricationNumber(), 4);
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
            // keys keeps the order in which areas first appear, and that order is the index that
            // gives each area its pattern.
            if (byKey.count(line->key) == 0) keys.push_back(line->key);
            byKey[line->key].push_back(*line);
            // A name found in two areas ends up in variables_ with the later area. areaVariables_
            // keeps both, under "KEY.NAME".
            variables_[upper(line->name)] = VariablePlace{line->key, line->type, line->offset, line->size};
            areaVariables_[line->key + "." + upper(line->name)] = variables_[upper(line->name)];
            if (upper(line->name) == "CHECKSUM") checksumEnds_[line->key] = 0;
        }
        memory.eepromSize = lineAddressed() ? kLineEepromSize : kByteMemorySize;
        memory.ram.assign(memory.ramSize, 0);
        memory.eeprom.assign(memory.eepromSize, 0);
        for (size_t k = 0; k < keys.size(); ++k) {
            const std::vector<MapLine>& lines = byKey[keys[k]];
            const Bytes content = areaContent(lines, k, config_.mapDefaults);
            // Checksum areas get the end of their last variable here; an area still holding 0 has
            // no checksum for setPlace.
            if (checksumEnds_.count(keys[k]) != 0) checksumEnds_[keys[k]] = lines.back().offset + lines.back().size;
            if (lines.front().ramAddress != "-") {
                const size_t address = std::stoul(lines.front().ramAddress, nullptr, 16);
                place(memory.ram, address, content);
                ramAreas_[keys[k]] = AreaPlace{address, content.size()};
            }
            if (lines.front().eepromAddress != "-") {
                // A line-addressed product gives EEPROM addresses as decimal line numbers, and any
                // other product gives hexadecimal bytes. For example, "100" becomes byte 1600 in
                // the first case and byte 0x100 in the second.
                const size_t address = lineAddressed() ? std::stoul(lines.front().eepromAddress) * kLineBytes
                                                       : std::stoul(lines.front().eepromAddress, nullptr, 16);
                place(memory.eeprom, address, content);
                eepromAreas_[keys[k]] = AreaPlace{address, content.size()};
            }
        }
        // Runs after the areas are placed, so the grids overwrite them and the board flash copies
        // the areas as placed.
        placeGrids(memory);
    }
    if (config_.datalogRing) {
        // Without a .map file the EEPROM is still empty, so it gets its default size before the
        // ring goes in.
        if (memory.eeprom.empty()) memory.eeprom.assign(SimMemoryMeter::kMemorySize, 0);
        place(memory.eeprom, kDatalogAddress, datalogRing(config_.datalogRecords));
    }
    // memory_ exists only from here on, and the setup calls below come after it.
    memory_ = std::make_unique<ProductMemory>(std::move(memory), lineAddressed());
    resetGeneral();
    applyTestConditions();
    applyIdentity();
    if (config_.clockStart) setClock(*config_.clockStart);
    if (config_.working) startWorking();
}

// The EEPROM grid is always written. The RAM grid and board flash exist only for products whose
// map has an SA_STATUS area.
void SimProductMeter::placeGrids(MemoryMeterConfig& memory) {
    const auto image = [this](size_t size) {
        Bytes bytes = gridImage(sampleGrid(), size, hasGridNumbers());
        // Flipping every bit of the checksum byte makes the grid's checksum fail.
        if (config_.wrongGridChecksum) bytes.back() ^= 0xFF;
        return bytes;
    };
    place(memory.eeprom, eepromGrid().address, image(kGridSize));
    const std::optional<AreaPlace> ramGrid = this->ramGrid();
    if (!ramGrid) return;
    place(memory.ram, ramGrid->address, image(ramGrid->size));
    // The board's flash holds what its RAM areas hold, every area still to be read.
    for (const BoardArea& area : kBoardAreas) {
        // The correction area is the RAM grid, which has no .map entry. The other two areas must
        // be in the map, or at() throws.
        const AreaPlace where = area.key == std::string("SA_CORRECTION") ? *ramGrid : ramAreas_.at(area.key);
        boardFlash_[area.key] = Bytes(memory.ram.begin() + static_cast<long>(where.address),
                                      memory.ram.begin() + static_cast<long>(where.address + where.size));
    }
    // STD_Status is written low byte first with all four read bits set, so the board starts with
    // every area still to be read.
    place(memory.ram, *ramVariable("STD_Status"), Bytes{kAllPending & 0xFF, kAllPending >> 8});
}

// The peer thread, which runs onByte, has ended before config_, memory_ and mutex_ go.
SimProductMeter::~SimProductMeter() { stop(); }

// Counts every long send-user-data EEPROM read to the meter. For example, with failEepromRead 2,
// read 2 fails and read 3 passes, while failLaterEepromReads makes 3, 4 and so on fail as well.
// onByte calls this only after its silence and speed checks, so frames that are not answered
// anyway don't count.
bool SimProductMeter::failsEepromRead(const Frame& frame) {
    if (frame.kind != Frame::Kind::Long || !isSendUserData(frame.c) || frame.ci != kReadEeprom ||
        (frame.a != config_.primaryAddress && frame.a != kTestAddress))
        return false;
    std::lock_guard lock(mutex_);
    const int read = ++eepromReads_;
    if (faults_.failEepromRead <= 0) return false;
    return read == faults_.failEepromRead || (faults_.failLaterEepromReads && read > faults_.failEepromRead);
}

bool SimProductMeter::isBench() const {
    return config_.productType == 7 || (config_.productType >= 19 && config_.productType <= 22);
}

// Every type other than advanced and KT310 counts as line-addressed, including types the file
// names nowhere.
bool SimProductMeter::lineAddressed() const {
    return config_.productType != kProductAdvanced && config_.productType != kProductKt310;
}

bool SimProductMeter::hasGridNumbers() const {
    // The versions form one number, so metrological 0x19 with applicative 0x22 gives 0x1922, which
    // is past 0x1921, while 0x19 with 0x21 is not.
    const unsigned version = config_.metrologicalVersion << 8 | config_.applicativeVersion;
    return (config_.productType == kProductCompact && version > 0x1921) || config_.productType == kProductInterface ||
           config_.productType == kProductWatermeter;
}

SimProductMeter::AreaPlace SimProductMeter::eepromGrid() const {
    return AreaPlace{lineAddressed() ? kGridAddress * kLineBytes : kGridAddress, kGridSize};
}

// The grid's RAM address comes from the .prm file's StandAloneCorrectionGrid.
std::optional<SimProductMeter::AreaPlace> SimProductMeter::ramGrid() const {
    if (ramAreas_.count("SA_STATUS") == 0) return std::nullopt;
    return AreaPlace{config_.standAloneGrid, kStandAloneGridSize};
}

// The address is the area's base plus the variable's offset. It is nullopt when the name is
// unknown or its area has no place in that memory.
std::optional<size_t> SimProductMeter::ramVariable(const std::string& name) const {
    const auto variable = variables_.find(upper(name));
    if (variable == variables_.end()) return std::nullopt;
    const std::optional<AreaPlace> area = ramArea(variable->second.key);
    return area ? std::optional(area->address + variable->second.offset) : std::nullopt;
}

std::optional<size_t> SimProductMeter::eepromVariable(const std::string& name) const {
    const auto variable = variables_.find(upper(name));
    if (variable == variables_.end()) return std::nullopt;
    const std::optional<AreaPlace> area = eepromArea(variable->second.key);
    return area ? std::optional(area->address + variable->second.offset) : std::nullopt;
}

// Returns a copy taken under the lock, and an empty one for an unknown key.
Bytes SimProductMeter::boardFlash(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto flash = boardFlash_.find(key);
    return flash != boardFlash_.end() ? flash->second : Bytes{};
}

std::vector<Bytes> SimProductMeter::makerCommands() const {
    std::lock_guard lock(mutex_);
    return makerCommands_;
}

MeterConfig SimProductMeter::current() const { return memory_->current(); }

// After a restart the speed read from EEPROM overrides the configured one until a switch frame
// clears it. The lock is released before memory_ is asked.
int SimProductMeter::listeningSpeed() const {
    {
        std::lock_guard lock(mutex_);
        if (restartSpeed_) return *restartSpeed_;
    }
    return memory_->current().baudrate;
}



std::optional<SimProductMeter::AreaPlace> SimProductMeter::ramArea(const std::string& key) const {
    const auto area = ramAreas_.find(key);
    return area != ramAreas_.end() ? std::optional(area->second) : std::nullopt;
}

std::optional<SimProductMeter::AreaPlace> SimProductMeter::eepromArea(const std::string& key) const {
    const auto area = eepromAreas_.find(key);
    return area != eepromAreas_.end() ? std::optional(area->second) : std::nullopt;
}

// These go straight to memory, without the checksum and flash upkeep that setPlace adds.
Bytes SimProductMeter::ram(size_t address, size_t count) const { return memory_->ram(address, count); }

Bytes SimProductMeter::eeprom(size_t address, size_t count) const { return memory_->eeprom(address, count); }

void SimProductMeter::setRam(size_t address, const Bytes& bytes) { memory_->setRam(address, bytes); }

// The name alone picks the area that was recorded last for it; setAreaVariable picks by key and
// name.
bool SimProductMeter::setVariable(const std::string& name, const Bytes& bytes) {
    const auto variable = variables_.find(upper(name));
    if (variable == variables_.end()) return false;
    setPlace(variable->second, bytes);
    return true;
}

bool SimProductMeter::setAreaVariable(const std::string& key, const std::string& name, const Bytes& bytes) {
    const auto variable = areaVariables_.find(key + "." + upper(name));
    if (variable == areaVariables_.end()) return false;
    setPlace(variable->second, bytes);
    return true;
}

// RAM takes precedence over EEPROM. When the area has neither, an int2 or int3 variable still
// comes back as size zero bytes and any other type as empty.
Bytes SimProductMeter::variableBytes(const std::string& name) const {
    const auto variable = variables_.find(upper(name));
    if (variable == variables_.end()) return {};
    const VariablePlace& place = variable->second;
    Bytes bytes;
    if (const std::optional<AreaPlace> area = ramArea(place.key))
        bytes = memory_->ram(area->address + place.offset, place.size);
    else if (const std::optional<AreaPlace> eepromPlace = eepromArea(place.key))
        bytes = memory_->eeprom(eepromPlace->address + place.offset, place.size);
    return storedOrder(place.type, place.size, bytes);
}

// Input longer than the variable is cut. A shorter int2 or int3 input is padded with zeros, so
// {05} of size 2 is stored as 00 05, while a shorter input of any other type overwrites only its
// own bytes. The same value and checksum go to RAM, to EEPROM and to the board's flash image.
void SimProductMeter::setPlace(const VariablePlace& place, const Bytes& bytes) {
    const Bytes value = storedOrder(place.type, place.size,
                                    Bytes(bytes.begin(), bytes.begin() + std::min(bytes.size(), place.size)));
    const auto checksum = checksumEnds_.find(place.key);
    // The area's bytes before its last one, summed; the last one holds the complement.
    const auto renew = [&](size_t areaAddress, auto read, auto write) {
        write(areaAddress + place.offset, value);
        // A checksum end of 0 marks an area without a checksum byte.
        if (checksum == checksumEnds_.end() || checksum->second == 0) return;
        const Bytes area = read(areaAddress, checksum->second);
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < area.size(); ++i) sum += area[i];
        write(areaAddress + checksum->second - 1, Bytes{static_cast<uint8_t>(~sum & 0xFF)});
    };
    if (const auto area = ramArea(place.key))
        renew(area->address, [this](size_t a, size_t n) { return memory_->ram(a, n); },
              [this](size_t a, const Bytes& b) { memory_->setRam(a, b); });
    if (const auto area = eepromArea(place.key))
        renew(area->address, [this](size_t a, size_t n) { return memory_->eeprom(a, n); },
              [this](size_t a, const Bytes& b) { memory_->setEeprom(a, b); });
    // flowmeterFlash takes mutex_ itself, so it runs before the lock below is taken.
    if (place.key == "DSF") flowmeterFlash(false);
    // The board keeps its areas in its flash as well.
    std::lock_guard lock(mutex_);
    if (const auto flash = boardFlash_.find(place.key); flash != boardFlash_.end()) {
        Bytes& image = flash->second;
        // The flash image starts at the area's first byte, so the area address given to renew is
        // 0.
        renew(0, [&image](size_t a, size_t n) { return Bytes(image.begin() + long(a), image.begin() + long(a + n)); },
              [&image](size_t a, const Bytes& b) { std::copy(b.begin(), b.end(), image.begin() + long(a)); });
    }
}

void SimProductMeter::setTelegrams(std::map<uint8_t, Bytes> telegrams) {
    memory_->setTelegrams(std::move(telegrams));
}

void SimProductMeter::setGeneration(uint8_t version) { memory_->setVersion(version); }

// Follows the Mbus_KT20 byte in RAM and is false when the map has no RAM place for it.
bool SimProductMeter::kt20FrameMode() const {
    const std::optional<size_t> address = ramVariable("Mbus_KT20");
    return address && memory_->ram(*address, 1)[0] != 0;
}

void SimProductMeter::setFaults(const ProductMeterFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    // The EEPROM-read count restarts so the new failEepromRead counts from the next read.
    eepromReads_ = 0;
}

// Unlike onByte, this answers without checking the line speed and without failing, corrupting,
// cutting or delaying the answer. The faults are copied under the lock, and the answer is built
// outside it.
std::optional<Bytes> SimProductMeter::answerFrame(const Frame& frame) {
    ProductMeterFaults faults;
    {
        std::lock_guard lock(mutex_);
        faults = faults_;
    }
    if (faults.silent || silentNow()) return std::nullopt;
    return answerTo(frame, faults);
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

// frame is taken by value because the reset and store faults below rewrite its data. The order of
// checks matters: radio first, then bench, then maker commands, and only then the memory meter.
std::optional<Bytes> SimProductMeter::answerTo(Frame frame, const ProductMeterFaults& faults) {
    if (frame.kind == Frame::Kind::Long && isSendUserData(frame.c)) {
        if (config_.productType == kRadioModuleType &&
            (frame.ci == kRadioCommand || frame.ci == kRadioRead || frame.ci == kRadioWrite))
            return answerRadio(frame);
        if (isBench() && frame.ci == kBenchResult) return answerBenchResult(frame);
        if (config_.productType != kRadioModuleType && memory_->acceptsAddress(frame.a))
            if (std::optional<Bytes> answer = answerMakerCommand(frame, faults)) return answer;
        Bytes& d = frame.data;
        if (frame.ci == kApplicationReset && d.size() == 1) {
            if (faults.unansweredResets.count(d[0]) != 0) return std::nullopt;
            // In KT20 mode a request for frame 0 is served as frame 18 and a request for 18 as
            // frame 0.
            if (kt20FrameMode() && (d[0] == kDefaultFrame || d[0] == kKt20Frame))
                d[0] = d[0] == kDefaultFrame ? kKt20Frame : kDefaultFrame;
        }
        // Flips bit 0 of the first byte after the count and address, so the stored value differs
        // from the one sent.
        if (faults.storeDifferent && (frame.ci == kWriteRam || frame.ci == kWriteEeprom) && d.size() > 3) d[3] ^= 0x01;
        if (coversSilentAddress(frame, faults)) return std::nullopt;
    }
    if (config_.working)
        if (std::optional<Bytes> answer = answerWorking(frame)) return answer;
    tickClock();
    std::optional<Bytes> answer = memory_->answerTo(frame);
    if (answer && frame.kind == Frame::Kind::Long && isSendUserData(frame.c) && frame.ci == kWriteRam) {
        applyTestConditions();
        // The data holds a count, then a two-byte address low first. flowmeterFlash acts only when
        // that range reaches the DSF area.
        if (frame.data.size() >= 3) flowmeterFlash(false, frame.data[1] | frame.data[2] << 8, frame.data[0]);
    }
    if (answer && frame.kind == Frame::Kind::Long && isSendUserData(frame.c)) afterStandardFrame(frame);
    // A switch frame sets the speed, also after a restart.
    if (answer && frame.kind == Frame::Kind::Long && frame.ci >= kFirstSwitch && frame.ci <= kLastSwitch) {
        std::lock_guard lock(mutex_);
        restartSpeed_.reset();
    }
    return answer;
}

// The data holds a count d[0] and an address d[1] | d[2] << 8. For example, {4, 0x10, 0x02} covers
// 0x0210 to 0x0213, so a silent RAM read at 0x0212 goes unanswered. For EEPROM writes the window
// starts at the byte address of the line. CIs other than the three listed are never silent.
bool SimProductMeter::coversSilentAddress(const Frame& frame, const ProductMeterFaults& faults) const {
    const Bytes& d = frame.data;
    if (d.size() < 3) return false;
    const size_t address = d[1] | d[2] << 8;
    if (frame.ci == kWriteEeprom) {
        const size_t byteAddress = lineAddressed() ? address * kLineBytes : address;
        return faults.silentEepromWriteAt && *faults.silentEepromWriteAt >= byteAddress &&
               *faults.silentEepromWriteAt < byteAddress + d[0];
    }
    const std::optional<uint16_t>& at = frame.ci == kReadRamFrame ? faults.silentRamReadAt
                                        : frame.ci == kWriteRam    ? faults.silentRamWriteAt
                                                                   : std::nullopt;
    return at && *at >= address && *at < address + d[0];
}

// Recognises three kinds of frame: a data send with the record byte and a listed command byte, a
// four-byte command word, and a three-byte board command on interface products. Each one is
// recorded before the faults decide whether to answer, so tests also see unanswered ones. A
// recognised frame never reaches the memory meter, and every answered one gets a single
// acknowledgement byte.
std::optional<Bytes> SimProductMeter::answerMakerCommand(const Frame& frame, const ProductMeterFaults& faults) {
    const Bytes& d = frame.data;
    const bool dataSend = frame.ci == kDataSend && d.size() >= 2 && d[0] == kManufacturerRecord &&
                          std::find(std::begin(kMakerCommandBytes), std::end(kMakerCommandBytes), d[1]) !=
                              std::end(kMakerCommandBytes);
    const bool commandWord = frame.ci == kRadioCommand && d.size() == 4;
    const bool boardCommand = frame.ci == kBoardCommand && d.size() == 3 && config_.productType == kProductInterface;
    if (!dataSend && !commandWord && !boardCommand) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        Bytes heard{frame.ci};
        heard.insert(heard.end(), d.begin(), d.end());
        makerCommands_.push_back(heard);
    }
    if (dataSend && faults.unansweredCommand == d[1]) return std::nullopt;
    if (commandWord && faults.unansweredCommandWord) return std::nullopt;
    // The command word is low byte first, so data 00 02 gives 0x0200 and restarts the product.
    if (commandWord) runCommandWord(static_cast<uint16_t>(d[0] | d[1] << 8));
    if (boardCommand) runBoardCommand(d[0], d[1]);
    if (dataSend && resetsErrorLog(frame.ci, d)) memory_->replaceTelegrams(errorLogTelegrams({}));
    if (config_.working && dataSend) applySetting(d);
    if (config_.working && commandWord) applyCommandWord(static_cast<uint16_t>(d[0] | d[1] << 8));
    return Bytes{kAck};
}

// Each set bit acts in turn. The temperature sets are used in a cycle, so with two sets the
// triggers give the first, the second, then the first again.
void SimProductMeter::runCommandWord(uint16_t command) {
    if (command & kFlashFlowmeter) setVariable("FlowmeterType", Bytes{config_.flowmeterType});
    if (command & kRefreshFlowmeterFlash) flowmeterFlash(true);
    if ((command & kTriggerTempAcq) && !config_.temperatureSets.empty()) {
        std::array<float, 3> set;
        {
            std::lock_guard lock(mutex_);
            set = config_.temperatureSets[temperatureSet_++ % config_.temperatureSets.size()];
        }
        setVariable("Temp_Tin", floatBytes(set[0]));
        setVariable("Temp_Tout", floatBytes(set[1]));
        setVariable("Temp_dT", floatBytes(set[2]));
    }
    if (command & kRestartProduct) {
        bool keepRam = false;
        {
            std::lock_guard lock(mutex_);
            // silentNow keeps the product silent until this deadline. RAM is reloaded from EEPROM
            // at once unless the fault keeps it.
            restartEnds_ = platform::steadyNow() + kRestartTime;
            keepRam = faults_.restartKeepsRam;
        }
        if (!keepRam) loadRamFromEeprom();
    }
}

void SimProductMeter::flowmeterFlash(bool refresh, size_t address, size_t count) {
    const std::optional<AreaPlace> area = ramArea("DSF");
    // Works only when [address, address + count) overlaps the DSF RAM area. For example, with DSF
    // at 0x300 and size 0x20, a write of 4 bytes at 0x310 overlaps, while one at 0x320 does not.
    // Without refresh it records the area; with refresh it writes the record back.
    if (!area || address >= area->address + area->size || address + count <= area->address) return;
    std::lock_guard lock(mutex_);
    if (!refresh)
        flowmeterFlash_ = memory_->ram(area->address, area->size);
    else if (flowmeterFlash_)  // never written: the RAM area holds the flash's bytes
        memory_->setRam(area->address, *flowmeterFlash_);
}

void SimProductMeter::loadRamFromEeprom() {
    // Only areas that have both places are copied, each for the shorter of its two sizes; RAM-only
    // areas keep their bytes. The stored checksums are copied as they are, and the board flash is
    // left alone.
    for (const auto& [key, ram] : ramAreas_)
        if (const std::optional<AreaPlace> eeprom = eepromArea(key))
            memory_->setRam(ram.address, memory_->eeprom(eeprom->address, std::min(ram.size, eeprom->size)));
}

// Needs STD_Status and the RAM grid, and does nothing without them. Within each area a read comes
// before a write, so a command with both bits reloads and then stores the same bytes. Example:
// status 0x000F and command 0x0C reload the device-specific area and read RAM, leaving 0x000C.
// Command 0x40 with code 3 sets no area bit and only reloads from flash.
void SimProductMeter::runBoardCommand(uint8_t command, uint8_t code) {
    const std::optional<size_t> statusAddress = ramVariable("STD_Status");
    const std::optional<AreaPlace> grid = ramGrid();
    if (!statusAddress || !grid) return;
    const auto place = [&](const char* key) {
        return key == std::string("SA_CORRECTION") ? *grid : ramAreas_.at(key);
    };
    const Bytes statusBytes = memory_->ram(*statusAddress, 2);
    uint16_t status = static_cast<uint16_t>(statusBytes[0] | statusBytes[1] << 8);
    {
        std::lock_guard lock(mutex_);
        for (const BoardArea& area : kBoardAreas) {
            const AreaPlace where = place(area.key);
            if (command & area.readCommand) {
                memory_->setRam(where.address, boardFlash_[area.key]);
                status = static_cast<uint16_t>(status & ~area.pendingBit);
            }
            if (command & kWriteAllFlash) boardFlash_[area.key] = memory_->ram(where.address, where.size);
            // A restarted board loads its areas from its flash.
            if (command == kBoardCommandCode && code == kBoardReset) memory_->setRam(where.address, boardFlash_[area.key]);
        }
        if (command & kReadRam) status = static_cast<uint16_t>(status & ~kReadRamPending);
        if (config_.boardNeverAnswers) silentForGood_ = true;
        else if (config_.boardBusyMs > 0)
            busyEnds_ = platform::steadyNow() + std::chrono::milliseconds(config_.boardBusyMs);
    }
    memory_->setRam(*statusAddress, Bytes{static_cast<uint8_t>(status), static_cast<uint8_t>(status >> 8)});
    if (!(command & kReadRam)) return;
    float temperature = 0;
    {
        std::lock_guard lock(mutex_);
        // Each RAM read gives a new temperature, 21, then 22 and so on, unless the test conditions
        // fix it.
        temperature = 20.0f + static_cast<float>(++readRamCount_);
        if (conditions_.standAloneT) temperature = *conditions_.standAloneT;
    }
    setVariable("T", floatBytes(temperature));
}

// Silent for good, while busy, or during a restart. A passed busy deadline is cleared. The first
// call after the restart deadline passes sets the listening speed from the EEPROM baud code. For
// example, code 1 gives 2400, and a code past the table, including the 0xFF used when the variable
// is missing, gives the configured rate. The lock is dropped while EEPROM is read.
bool SimProductMeter::silentNow() {
    const TimePoint now = platform::steadyNow();
    {
        std::lock_guard lock(mutex_);
        if (silentForGood_) return true;
        if (busyEnds_ && now < *busyEnds_) return true;
        busyEnds_.reset();
        if (!restartEnds_) return false;
        if (now < *restartEnds_) return true;
        restartEnds_.reset();
    }
    // The restarted product listens at the speed of its EEPROM setting.
    const bool twoRates = config_.productType == kProductAdvanced || config_.productType == kProductKt310;
    const std::optional<size_t> address =
        eepromVariable(twoRates ? "Mbus_Baudrate_1" : "Mbus_Baudrate");
    const uint8_t code = address ? memory_->eeprom(*address, 1)[0] : 0xFF;
    std::lock_guard lock(mutex_);
    restartSpeed_ = code < std::size(kBaudrateOfCode) ? kBaudrateOfCode[code] : config_.baudrate;
    return false;
}

// Answers only the primary or test address and holds the lock throughout, so radioSettings() and
// radioCommands() see whole updates. A read needs exactly 01 00 and returns the identification,
// fixed bytes with a running access number, the record byte and the stored settings. A write needs
// 12 bytes starting 01 00 and keeps the last ten. A command needs 4 bytes starting with 00.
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
    // A quiet gap longer than kWakeUpQuietMs drops any partial frame, so the next byte starts a
    // new one.
    if (quietMs > kWakeUpQuietMs) reader_.reset();
    if (reader_.feed(byte) != FrameReader::Event::Frame) return;
    const int speed = lineSpeed();
    ProductMeterFaults faults;
    {
        std::lock_guard lock(mutex_);
        // Every complete frame is recorded with the speed it came at, including frames that get no
        // answer.
        received_.push_back(reader_.raw());
        speeds_.push_back(speed);
        faults = faults_;
    }
    // A frame heard at a speed other than the one the product listens at goes unanswered, as does
    // a read that the fault counter fails.
    if (faults.silent || silentNow() || speed != listeningSpeed() || failsEepromRead(reader_.frame())) return;
    std::optional<Bytes> answer = answerTo(reader_.frame(), faults);
    if (!answer) return;
    // Flips every bit of the byte before the last. One-byte acknowledgements are left alone.
    if (faults.corruptChecksum && answer->size() > 1) (*answer)[answer->size() - 2] ^= 0xFF;
    // For example, a value of 3 sends only the first 3 bytes of a longer answer; a negative value
    // or one at least the answer's length changes nothing.
    if (faults.cutAnswerAfter >= 0 && static_cast<size_t>(faults.cutAnswerAfter) < answer->size())
        answer->resize(static_cast<size_t>(faults.cutAnswerAfter));
    if (faults.answerDelayMs > 0 && !pause(faults.answerDelayMs)) return;
    // A paced send goes at the speed the frame was heard at. pause returns false while the peer is
    // stopping, and then nothing is sent.
    send(*answer, config_.paced ? speed : 0);
}

}  // namespace sim
