/*
 * Builds a product's RAM or EEPROM model from its .map file and moves area images to and from the
 * meter. A TMemory loads the map lines once, then creates each area. Every TArea takes the lines
 * carrying its key, erases them from the shared list, and becomes a list of variables over a hex
 * image. Area reads and writes go through TArea::ReadBytes and WriteBytes. These split the image
 * into chunks bounded by the product parameters' limits and pass each one to TMemory::Read or
 * Write, which talk to the bus and wait for the answer. Areas are found by name without regard to
 * case.
 */
#include "activex/device/Memory.h"

#include <algorithm>
#include <fstream>

#include "activex/device/CorrectionArea.h"
#include "activex/device/Orvex.h"
#include "activex/device/OrvexVariables.h"
#include "activex/device/ProductParameters.h"
#include "mbus/BlvLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"

namespace {

// The wait after each line-addressed EEPROM write chunk.
constexpr int64_t LineWritePauseMs = 25;
// The memory frames carry 16-bit addresses: no area reaches further.
constexpr int64_t AddressableBytes = 0x10000;

// ASCII letters only; other bytes compare as they are.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Case-insensitive equality used for area lookup by name.
bool sameNameWithoutCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

// A map line that does not convert; the line travels up to name it in the log.
class EMapLineError : public EConvertError {
public:
    // Carries the raw line so Build can find its position in the file.
    EMapLineError(std::string line, const std::string& reason) : EConvertError(reason), Line(std::move(line)) {}
    std::string Line;
};

// Characters 1 to 32 separate fields like blanks; 0 ends the line.
bool isBlank(char c) { return c >= 1 && c <= ' '; }

// Reads a text file into lines without their line ends; false when it can't be read.
bool LoadLines(const std::string& path, std::vector<std::string>& lines) {
    // Read in binary, so a CRLF file keeps its CR, which the loop strips from each line.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Reaching the end sets fail and eof, which count as success; only a stream error fails.
    return !in.bad();
}

// The RAM areas in table order, which is also their creation order.
const std::vector<TMemory::TAreaKind> RamAreas = {
    {"DeviceSpecific", "DS", true, false},
    {"DeviceSpecificFlash", "DSF", true, false},
    {"Settable", "SETTABLE", true, false},
    {"Variable", "VARIABLE", false, false},
    {"Momentary", "MOMENTARY", false, false},
    {"FlowData", "FLOWDATA", true, true},
    {"General", "GENERAL", false, true},
    {"Test", "TEST", true, true},
    {"StandAlone", "STANDALONE", true, true},
    {"StandAlone_Asteel", "SA_ASTEEL", true, false},
    {"StandAlone_DeviceSpecific", "SA_DEVICESPECIFIC", true, false},
    {"StandAlone_Correction", "SA_CORRECTION", true, false},
    {"StandAlone_Status", "SA_STATUS", false, false},
    {"Manufacturing", "MANUFACTURING", false, false},
};

// The EEPROM areas in lookup order; every one is writable as a whole.
const std::vector<TMemory::TAreaKind> EepromAreas = {
    {"DeviceSpecific", "DS", true, false},
    {"Settable", "SETTABLE", true, false},
    {"Variable", "VARIABLE", true, false},
    {"FDRJan", "FDRJAN", true, false},
    {"FDRFeb", "FDRFEB", true, false},
    {"FDRMar", "FDRMAR", true, false},
    {"FDRApr", "FDRAPR", true, false},
    {"FDRMay", "FDRMAY", true, false},
    {"FDRJun", "FDRJUN", true, false},
    {"FDRJul", "FDRJUL", true, false},
    {"FDRAug", "FDRAUG", true, false},
    {"FDRSep", "FDRSEP", true, false},
    {"FDROct", "FDROCT", true, false},
    {"FDRNov", "FDRNOV", true, false},
    {"FDRDec", "FDRDEC", true, false},
    {"FDR13", "FDR13", true, false},
    {"DeviceSpecificCorrection", "CORRECTION", true, false},
    {"Manufacturing", "MANUFACTURING", true, false},
    {"ManufacturingFlowMeter", "MANUFACTURING_FLOWMETER", true, false},
    {"Modem", "MODEM", true, false},
};

// The order areas are built in, and so the order they take their map lines; it differs from the
// lookup order, which Build keeps for Areas.
const std::vector<const char*> EepromCreation = {
    "DS",     "SETTABLE", "VARIABLE", "FDRJAN", "FDRFEB", "FDRMAR",        "FDRAPR",
    "FDRMAY", "FDRJUN",   "FDRJUL",   "FDRAUG", "FDRSEP", "FDROCT",        "FDRNOV",
    "FDRDEC", "FDR13",    "MANUFACTURING", "MANUFACTURING_FLOWMETER", "CORRECTION", "MODEM",
};

}  // namespace

// Fields are separated by blanks or by ';' with blanks around it. Quoted fields may hold blanks
// and ';', with "" for a quote. Two ';' in a row give an empty field, and a ';' at the very end
// adds one more: a; "b""c" d; gives a, b"c, d and an empty field.
std::optional<std::vector<std::string>> SplitMapLine(const std::string& line) {
    std::vector<std::string> fields;
    // Text from the first NUL on is ignored.
    const size_t end = std::min(line.find('\0'), line.size());
    size_t p = 0;
    while (p < end && isBlank(line[p])) ++p;
    while (p < end) {
        std::string field;
        if (line[p] == '"') {
            ++p;
            for (;;) {
                // An unclosed quote rejects the whole line; LoadFromMap then skips it.
                if (p >= end) return std::nullopt;  // no closing quote
                if (line[p] == '"') {
                    if (p + 1 < end && line[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += line[p++];
            }
        } else {
            const size_t start = p;
            while (p < end && !isBlank(line[p]) && line[p] != ';') ++p;
            field = line.substr(start, p - start);
        }
        fields.push_back(field);
        while (p < end && isBlank(line[p])) ++p;
        if (p < end && line[p] == ';') {
            // Only a ';' in the last position adds the trailing empty field; blanks after it do
            // not.
            if (p + 1 == end) fields.emplace_back();
            do ++p;
            while (p < end && isBlank(line[p]));
        }
    }
    return fields;
}

// TMemory

TMemory::TMemory(bool checkWriting, bool lineAddressed, TOrvexVariables* context)
    : CheckWriting(checkWriting), LineAddressed(lineAddressed), Context(context) {}

TMemory::~TMemory() = default;

std::string TMemory::MapFileName(const std::string& metrologicalVersion,
                                 const std::string& applicativeVersion, int32_t productType) {
    return ProductFileName(metrologicalVersion, applicativeVersion, productType, ".map");
}

// A maker read answer holds three bytes (the count and address of the read,
// or others) before the memory bytes.
constexpr size_t ReadAnswerLeadChars = 6;
// Reads whose answers may still be on their way, this one included: a
// meter late beyond the answer time-out lags a few reads behind.
constexpr size_t RecentReadCount = 5;

// Sends the read request, waits for the answer and returns only the memory bytes as hex, or empty
// on any failure.
std::string TMemory::Read(int32_t address, int32_t size) {
    TOrvex& bus = *Context->Bus;
    // The same call serves both memories: for line-addressed EEPROM the address is a line number.
    const bool handedOver = IsRAM() ? bus.BLV_ReadRAM(size, address) : bus.BLV_ReadEEPROM(size, address);
    if (!handedOver) return "";
    // The leading bytes an answer to this request should carry, kept to spot late answers.
    const std::string request = TBlvMBus_BlvLayer::CountAndAddress(size, address);
    RecentReads.push_back(request);
    // Keeps the last five requests, this one included.
    if (RecentReads.size() > RecentReadCount) RecentReads.pop_front();
    if (WaitForActionEnd(*Context) != EVENTSTATUS_DONE) return "";
    // An answer without data records, or of another kind, is a failed read.
    if (bus.GetAnswerStatus() != ANSWER_DATA || bus.GetDR_DataRecordNumber() == 0) return "";
    // Exactly `size` bytes after the three leading ones; a short or long answer
    // is a failed read.
    const std::string data = bus.GetDR_DataHex(0);
    // For 16 bytes the answer must be exactly 6 + 32 = 38 characters.
    if (size < 0 || data.size() != ReadAnswerLeadChars + 2 * static_cast<size_t>(size)) return "";
    // Leading bytes that name another recent read: that read's answer came late.
    const std::string lead = data.substr(0, ReadAnswerLeadChars);
    // A lead matching another of the recent requests means an older read's answer arrived now. A
    // lead matching no request is still accepted.
    if (lead != request && std::find(RecentReads.begin(), RecentReads.end(), lead) != RecentReads.end()) return "";
    return data.substr(ReadAnswerLeadChars);
}

// Succeeds only when the meter acknowledges the write.
bool TMemory::Write(int32_t address, const std::string& data) {
    TOrvex& bus = *Context->Bus;
    const bool handedOver = IsRAM() ? bus.BLV_WriteRAM(address, data) : bus.BLV_WriteEEPROM(address, data);
    if (!handedOver || WaitForActionEnd(*Context) != EVENTSTATUS_DONE) return false;
    return bus.GetAnswerStatus() == ANSWER_ACK;
}

void TMemory::Build(const std::string& metrologicalVersion, const std::string& applicativeVersion,
                    int32_t productType, const std::string& mapFolder,
                    const std::vector<TAreaKind>& lookup, const std::vector<const char*>& creation) {
    // An empty path means no map file was found for the versions and product type.
    const std::string path =
        FindProductFile(mapFolder, MapFileName(metrologicalVersion, applicativeVersion, productType));
    // Without a map there are no areas at all, and MapNotFound tells the caller why.
    if (path.empty() || !LoadLines(path, MapLines)) {
        MapLines.clear();
        MapNotFound = true;
        return;
    }
    // A copy kept because each area erases its lines from MapLines; error line numbers are looked
    // up here.
    const std::vector<std::string> fileLines = MapLines;
    // Indexed by lookup position, so Areas ends up in lookup order whatever the creation order.
    std::vector<std::unique_ptr<TArea>> built(lookup.size());
    for (const char* key : creation) {
        const auto kind = std::find_if(lookup.begin(), lookup.end(),
                                       [key](const TAreaKind& k) { return std::string(k.Key) == key; });
        try {
            // A map-line error stops the whole build; the areas built so far are dropped with
            // `built`.
            built[static_cast<size_t>(kind - lookup.begin())] = MakeArea(*kind);
        } catch (const EMapLineError& e) {
            // Name the file and the line for the log of the failed connect.
            const auto at = std::find(fileLines.begin(), fileLines.end(), e.Line);
            // The line number is that of the first identical line in the file, counted from 1.
            throw EConvertError(path + " line " + std::to_string(at - fileLines.begin() + 1) + " '" + e.Line +
                                "': " + e.what());
        }
    }
    // Each area's interface name is paired with its area here.
    for (size_t i = 0; i < lookup.size(); ++i) Areas.push_back(TNamedArea{lookup[i].Name, std::move(built[i])});
}

// The two correction keys get grid classes; every other key gets a plain area.
std::unique_ptr<TArea> TMemory::MakeArea(const TAreaKind& kind) {
    const std::string key = kind.Key;
    if (key == CorrectionAreaKey)
        return std::make_unique<TCorrectionArea>(key, this, kind.Writable, kind.IndividuallyWritable, MapLines,
                                                 Context);
    if (key == StandAloneCorrectionAreaKey)
        return std::make_unique<TCorrectionAreaStandAlone>(key, this, kind.Writable, kind.IndividuallyWritable,
                                                           MapLines, Context);
    return std::make_unique<TArea>(key, this, kind.Writable, kind.IndividuallyWritable, MapLines, Context);
}

// The first area whose name matches without case, or null.
TArea* TMemory::GetArea(const std::string& name) const {
    for (const TNamedArea& area : Areas)
        if (sameNameWithoutCase(area.Name, name)) return area.Area.get();
    return nullptr;
}

TRAM::TRAM(const std::string& metrologicalVersion, const std::string& applicativeVersion,
           int32_t productType, const std::string& mapFolder, bool checkWriting, TOrvexVariables* context)
    : TMemory(checkWriting, false, context) {
    // RAM areas are created in table order.
    std::vector<const char*> creation;
    for (const TAreaKind& kind : RamAreas) creation.push_back(kind.Key);
    Build(metrologicalVersion, applicativeVersion, productType, mapFolder, RamAreas, creation);
}

TEEPROM::TEEPROM(const std::string& metrologicalVersion, const std::string& applicativeVersion,
                 int32_t productType, const std::string& mapFolder, bool checkWriting,
                 TOrvexVariables* context)
    : TMemory(checkWriting, IsLineAddressed(productType), context) {
    Build(metrologicalVersion, applicativeVersion, productType, mapFolder, EepromAreas,
          EepromCreation);
}

bool TEEPROM::IsLineAddressed(int32_t productType) {
    // Every product type except the advanced one and the KT310 addresses EEPROM by line.
    return productType != PRODUCTTYPE_ADVANCED && productType != PRODUCTTYPE_KT310;
}

// TArea

TArea::TArea(const std::string& key, TMemory* memory, bool writable, bool individuallyWritable,
             std::vector<std::string>& mapLines, TOrvexVariables* context)
    : Writable(writable), IndividuallyWritable(individuallyWritable), Memory(memory), Context(context) {
    // Consumes this key's lines from the shared list during construction.
    LoadFromMap(key, mapLines);
}

TArea::~TArea() = default;

// Each well-formed line whose third field is the key becomes one variable: name, type, size, bit
// count, bit position, offset and field 9. The first such line also sets the start address.
void TArea::LoadFromMap(const std::string& key, std::vector<std::string>& lines) {
    int64_t imageBytes = 0;
    for (auto line = lines.begin(); line != lines.end();) {
        const auto fields = SplitMapLine(*line);
        if (!fields || fields->size() != MapLineFieldCount || (*fields)[2] != key) {
            ++line;
            continue;
        }
        const std::vector<std::string>& f = *fields;
        try {
            // Only the first matching line sets the start address: RAM from field 5, EEPROM from
            // field 8.
            if (Variables.empty()) {
                // RAM and byte-addressed EEPROM addresses are read with a '$' prefix, and line
                // numbers without one.
                if (Memory->IsRAM()) StartAddress = StrToInt("$" + f[5]);
                else if (Memory->LineAddressed) StartAddress = StrToInt(f[8]);
                else StartAddress = StrToInt("$" + f[8]);
            }
            const int32_t size = StrToInt(f[3]);
            const int32_t bitCount = StrToInt(f[4]);
            const int32_t bitPosition = StrToInt(f[6]);
            const int32_t offset = StrToInt(f[7]);
            if (size < 0 || offset < 0) throw EConvertError("negative size or offset");
            if (size == 0) throw EConvertError("a variable of no bytes");
            // Rejects variables past the 16-bit address space, so the image stays within 64 KiB.
            if (int64_t{offset} + size > AddressableBytes) throw EConvertError("variable beyond the memory's 64 KiB");
            Variables.push_back(std::make_unique<TAreaVariable>(size, bitCount, bitPosition, ParseVariableType(f[1]),
                                                                f[0], offset, f[9], this, Context));
            // The image spans up to the farthest variable end, including gaps between variables.
            imageBytes = std::max(imageBytes, int64_t{offset} + size);
        } catch (const EConvertError& e) {
            // Rethrown with the line so Build can report where the map is wrong.
            throw EMapLineError(*line, e.what());
        }
        // Erasing returns the next line, so the loop neither skips nor repeats lines.
        line = lines.erase(line);
    }
    // An area with no lines keeps an empty image.
    if (Variables.empty()) return;
    if (Memory->LineAddressed)
        imageBytes = (imageBytes + EEPROMLineBytes - 1) / EEPROMLineBytes * EEPROMLineBytes;
    Image.assign(2 * static_cast<size_t>(imageBytes), 'F');
}

// Transfers. Byte-addressed memory moves chunks of at most the RAM limits;
// line-addressed EEPROM moves whole 16-byte lines within the EEPROM limits.

bool TArea::ReadBytes(int32_t offset, int32_t count) {
    // Reads `count` bytes from the area offset into the image; false on the first short or failed
    // chunk, with the earlier chunks already stored.
    if (offset < 0) return false;
    if (Context == nullptr || Context->Parameters == nullptr) return false;
    const TProductParameters& limits = *Context->Parameters;
    if (!Memory->LineAddressed) {
        // Byte-addressed reads use RAM-limit chunks: 100 bytes with a limit of 32 go as 32, 32, 32
        // and 4.
        int32_t address = StartAddress + offset;
        while (count > 0) {
            const int32_t chunk = std::min(count, limits.MaxRAMAnywhereReadBytes);
            count -= chunk;
            const std::string data = Memory->Read(address, chunk);
            // A short answer fails the whole read.
            if (data.size() != 2 * static_cast<size_t>(chunk)) return false;
            StoreBytes(address - StartAddress, data);
            address += chunk;
        }
        return true;
    }
    // Line-addressed reads cover every line the range touches. Offset 20 and count 30 start one
    // line in, with a span of 34, so 3 lines cover bytes 16 to 63.
    int32_t line = StartAddress + offset / EEPROMLineBytes;
    const int32_t span = count + offset % EEPROMLineBytes;
    int32_t lines = span / EEPROMLineBytes + (span % EEPROMLineBytes != 0 ? 1 : 0);
    while (lines > 0) {
        // Each request takes as many whole lines as the EEPROM read limit allows.
        const int32_t bytes = std::min(lines * EEPROMLineBytes, limits.MaxEEPROMAnywhereReadBytes);
        lines -= bytes / EEPROMLineBytes;
        const std::string data = Memory->Read(line, bytes);
        if (data.size() != 2 * static_cast<size_t>(bytes)) return false;
        // Stored at the offset of the request's first line, which may lie before the requested
        // offset.
        StoreBytes((line - StartAddress) * EEPROMLineBytes, data);
        line += bytes / EEPROMLineBytes;
    }
    return true;
}

TWriteBytesResult TArea::WriteBytes(int32_t offset, const std::string& data) {
    if (Context == nullptr || Context->Parameters == nullptr) return WRITEBYTES_CHUNK_FAILED;
    const TProductParameters& limits = *Context->Parameters;
    // A copy: the data may be the image itself, which the read-back refreshes.
    const std::string sent = data;
    // A trailing odd hex character is dropped, so only whole bytes are sent.
    const int32_t bytes = static_cast<int32_t>(sent.size() / 2);
    std::string rest = sent.substr(0, 2 * static_cast<size_t>(bytes));
    if (!Memory->LineAddressed) {
        int32_t address = StartAddress + offset;
        while (!rest.empty()) {
            // RAM-limit chunks, each written at its own byte address.
            const size_t chunk = std::min(rest.size() / 2, static_cast<size_t>(limits.MaxRAMAnywhereWriteBytes));
            if (!Memory->Write(address, rest.substr(0, 2 * chunk))) return WRITEBYTES_CHUNK_FAILED;
            address += static_cast<int32_t>(chunk);
            rest.erase(0, 2 * chunk);
        }
    } else {
        // Only whole lines have an address of their own.
        if (offset % EEPROMLineBytes != 0 || bytes % EEPROMLineBytes != 0) return WRITEBYTES_CHUNK_FAILED;
        int32_t line = StartAddress + offset / EEPROMLineBytes;
        while (!rest.empty()) {
            const size_t chunk = std::min(rest.size() / 2, static_cast<size_t>(limits.MaxEEPROMAnywhereWriteBytes));
            if (!Memory->Write(line, rest.substr(0, 2 * chunk))) return WRITEBYTES_CHUNK_FAILED;
            // The line number advances by the chunk's whole lines.
            line += static_cast<int32_t>(chunk) / EEPROMLineBytes;
            rest.erase(0, 2 * chunk);
            // Waits after every line chunk, the last one included.
            platform::sleepMs(LineWritePauseMs);
        }
    }
    // Without CheckWriting, a write counts as done once every chunk is acknowledged.
    if (!Memory->CheckWriting) return WRITEBYTES_DONE;
    // Reading back overwrites the image, which is why the sent copy is compared, not the data
    // argument.
    if (!ReadBytes(offset, bytes)) return WRITEBYTES_READBACK_FAILED;
    // Any difference in the read-back span, or an image too short to hold it, counts as a
    // mismatch.
    return Image.compare(2 * static_cast<size_t>(offset), sent.size(), sent) == 0 ? WRITEBYTES_DONE
                                                                                  : WRITEBYTES_READBACK_DIFFERS;
}

// Copies hex at a byte offset, growing the image with 'F' if needed; a negative offset is ignored.
void TArea::StoreBytes(int32_t offset, const std::string& data) {
    if (offset < 0) return;
    const size_t start = 2 * static_cast<size_t>(offset);
    if (Image.size() < start + data.size()) Image.resize(start + data.size(), 'F');
    Image.replace(start, data.size(), data);
}

TReadStatus TArea::ReadArea() {
    // An empty image reads no bytes and still succeeds.
    if (!ReadBytes(0, static_cast<int32_t>(Image.size() / 2))) return READSTATUS_COMM_ERROR;
    AreaRead = true;
    // After a whole-area read every variable counts as known.
    MarkAllKnown(true);
    return READSTATUS_OK;
}

TWriteArea TArea::Write() {
    // Variables named Empty or Checksum may be unknown; any other unknown variable blocks the
    // write before anything is sent.
    if (!Writable) return WRITEAREA_AREA_NOT_WRITABLE;
    for (const auto& variable : Variables)
        if (!variable->Known && variable->Name != "Empty" && variable->Name != "Checksum")
            return WRITEAREA_VARIABLE_VALUE_UNKNOWN;
    // The checksum is refreshed in the image before it is sent.
    UpdateChecksum();
    switch (WriteBytes(0, Image)) {
    case WRITEBYTES_CHUNK_FAILED: return WRITEAREA_COMM_ERROR_WHEN_WRITING;
    case WRITEBYTES_READBACK_FAILED: return WRITEAREA_COMM_ERROR_WHEN_CHECKING;
    case WRITEBYTES_READBACK_DIFFERS: return WRITEAREA_CHECK_ERROR;
    case WRITEBYTES_DONE: break;
    }
    return WRITEAREA_OK;
}

// Reads from the start of `from` to the end of `to` in one call, refreshing just that span of the
// image.
TReadContiguousRAM TArea::ReadContiguous(const std::string& from, const std::string& to) {
    const TAreaVariable* first = FindVariable(from);
    if (first == nullptr) return READCONTIGUOUS_VARIABLE_FROM_NOT_FOUND;
    const TAreaVariable* last = FindVariable(to);
    if (last == nullptr) return READCONTIGUOUS_VARIABLE_TO_NOT_FOUND;
    return ReadBytes(first->Offset, last->Offset + last->Size - first->Offset) ? READCONTIGUOUS_SUCCESS
                                                                               : READCONTIGUOUS_ERROR;
}
