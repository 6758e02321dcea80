/*
 * Tests the memory map reader and the transfers of RAM and EEPROM areas against memories whose
 * product is a hexadecimal string in the test. Map text is written into a temporary folder under
 * the name `TMemory::MapFileName` gives. `TRAM` or `TEEPROM` is then built on it, wrapped in
 * `Recording`, which overrides `Read` and `Write` to log each request and to fail or shorten a
 * chosen one. `TransferTest` installs a manual clock, so `steadyNow` gives exact pause times, and
 * a `Context` record whose parameters set the chunk limits. Two more tests follow: a late meter
 * answer replayed through a scripted serial line, and a check of the sample product files against
 * the areas and variables the suite relies on.
 */
#include "activex/device/Memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "activex/device/Orvex.h"
#include "activex/device/OrvexVariables.h"
#include "activex/device/ProductParameters.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMemoryMeter.h"

namespace fs = std::filesystem;

namespace {

// Map fixtures are kept beside the tests, under the folder the build passes as `OV_TEST_DIR`.
const fs::path kFixtures = fs::path(OV_TEST_DIR) / "fixtures";
#ifdef OV_SAMPLE_PRODUCTS_DIR
// When the build names the sample products folder, that folder is used; otherwise a path relative
// to the test folder is used.
const fs::path kSamples = OV_SAMPLE_PRODUCTS_DIR;
#else
const fs::path kSamples = fs::path(OV_TEST_DIR) / "../../../configuration_suite/products";
#endif

using ovtest::TempFolder;

// A request to the product's memory.
struct Call {
    char Kind;  // 'R' or 'W'
    int32_t Address;
    // For a read, the count requested; for a write, the hex text's length halved, so "0102" counts
    // 2.
    int32_t Bytes;
    // The defaulted equality lets whole request lists be compared in one `EXPECT_EQ`.
    bool operator==(const Call&) const = default;
};

// A product's memory held as hexadecimal text, with every request recorded.
// `unit` is 16 for line-addressed EEPROM, where addresses count lines.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;

    // The call is logged before anything else, so a failed or short read still counts toward
    // `FailCall` and `ShortCall`, which are matched against the 1-based count after the push.
    std::string Read(int32_t address, int32_t size) override {
        Calls.push_back({'R', address, size});
        // An empty answer is what the transfers treat as a failed read: `ReadArea` returns
        // `READSTATUS_COMM_ERROR` and stops.
        if (static_cast<int>(Calls.size()) == FailCall) return std::string();
        // One byte short: a read of 98 bytes gets 194 hex zeros instead of 196.
        if (static_cast<int>(Calls.size()) == ShortCall) return std::string(2 * static_cast<size_t>(size) - 2, '0');
        return Content.substr(2 * static_cast<size_t>(address * unit()), 2 * static_cast<size_t>(size));
    }
    bool Write(int32_t address, const std::string& data) override {
        // Logs the byte count of the write, half the hex length.
        Calls.push_back({'W', address, static_cast<int32_t>(data.size() / 2)});
        if (static_cast<int>(Calls.size()) == FailCall) return false;
        // The product keeps bytes, so they read back in upper case; a corrupting
        // one keeps the complement of the first byte written.
        std::string stored = BytesToHex(HexToBytes(data));
        // With `Corrupt`, writing "01" leaves "FE" (0xFF ^ 0x01) as the product's first byte, so a
        // read-back differs.
        if (Corrupt) stored.replace(0, 2, ByteToHex(0xFF ^ HexToByte(data.substr(0, 2))));
        // Replaces exactly the written span in place; `Content` keeps its length.
        Content.replace(2 * static_cast<size_t>(address * unit()), data.size(), stored);
        // Stamped from the platform clock, so under the fixture's manual clock the gaps between
        // writes are exact.
        WriteTimes.push_back(platform::steadyNow());
        return true;
    }
    // `this->` is needed because `LineAddressed` belongs to the dependent base class.
    int32_t unit() const { return this->LineAddressed ? 16 : 1; }

    // 0x2000 bytes of zero, as 0x4000 hex characters.
    std::string Content = std::string(2 * 0x2000, '0');
    std::vector<Call> Calls;
    std::vector<std::chrono::steady_clock::time_point> WriteTimes;
    // 0 never matches, because the count is at least 1 after the push; 0 therefore disables the
    // failure.
    int FailCall = 0;   // 1-based request that fails
    int ShortCall = 0;  // 1-based read answered one byte short
    bool Corrupt = false;
};

// Map lines of one area key: `count` byte variables V0, V1, ... and a last
// "Checksum", the first line with the start addresses given.
std::string AreaLines(const std::string& key, int count, const std::string& ram, const std::string& eeprom) {
    // Each line has ten fields: name, `byte`, key, 1, 0, RAM start, 0, offset, EEPROM start, `-`.
    // The offset is the line's index, so every variable is one byte, with Checksum last.
    std::string text;
    // The loop runs to `count` inclusive, so `count` + 1 bytes result: `AreaLines("DS", 199, ...)`
    // gives a 200-byte area and a 400-character image.
    for (int i = 0; i <= count; ++i) {
        const std::string name = i == count ? "Checksum" : "V" + std::to_string(i);
        // Only the first line carries the start addresses; the rest give `-`.
        text += name + ";byte;" + key + ";1;0;" + (i == 0 ? ram : "-") + ";0;" + std::to_string(i) + ";" +
                (i == 0 ? eeprom : "-") + ";-\r\n";
    }
    return text;
}

// The context record with its parameters, however the record holds them.
struct Context {
    // The parameters are built for a compact product from a folder that does not exist; only the
    // limits the tests set or rely on matter.
    Context() {
        auto product = std::make_unique<TProductParameters>("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, "/nonexistent");
        // The generic lambda adapts to the declared type of `record.Parameters`. A raw pointer
        // gets the object kept alive in `owned`; an owning pointer takes it over by move.
        [&](auto& field) {
            if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(field)>>) {
                owned = std::move(product);
                field = owned.get();
            } else {
                field = std::move(product);
            }
        }(record.Parameters);
    }
    // Tests reach the limits through this, for example `MaxEEPROMAnywhereReadBytes`, whichever
    // form the record uses.
    TProductParameters& parameters() { return *record.Parameters; }
    TOrvexVariables record;
    std::unique_ptr<TProductParameters> owned;
};

// Collects the variable names in the area's own order, for comparison with a whole list.
std::vector<std::string> Names(const TArea& area) {
    std::vector<std::string> names;
    for (const auto& v : area.Variables) names.push_back(v->Name);
    return names;
}

}  // namespace

// The cases spell out the splitting rules. Blanks around a field are dropped, and blanks inside an
// unquoted field separate fields. A trailing semicolon gives an empty last field, but a trailing
// blank does not. Doubled quotes inside quotes give one quote, and text after a closing quote
// starts a new field. A control character separates fields.
TEST(SplitMapLineTest, DelimitedTextRules) {
    using Fields = std::vector<std::string>;
    // The literal is split after `\x01` so the hex escape cannot swallow the following `c`.
    const struct {
        const char* line;
        Fields fields;
    } cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {" \t a;b", {"a", "b"}},
        {"a b;c", {"a", "b", "c"}},
        {"a ; b", {"a", "b"}},
        {"a\t;\tb", {"a", "b"}},
        {"a;;b", {"a", "", "b"}},
        {"a;b;", {"a", "b", ""}},
        {"a;b; ", {"a", "b"}},
        {";", {"", ""}},
        {"", {}},
        {"   ", {}},
        {"\"x y;z\";b", {"x y;z", "b"}},
        {"\"say \"\"hi\"\"\";b", {"say \"hi\"", "b"}},
        {"a;\"\";b", {"a", "", "b"}},
        {"\"ab\"cd;e", {"ab", "cd", "e"}},
        {"a;b\x01" "c", {"a", "b", "c"}},
        {"Name;word;DS;2;0;0400;0;0;16;-", {"Name", "word", "DS", "2", "0", "0400", "0", "0", "16", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto fields = SplitMapLine(c.line);
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(*fields, c.fields);
    }
    // The length 6 keeps the NUL inside the string; the NUL ends the line, so ";c" is never read.
    EXPECT_EQ(SplitMapLine(std::string("a;b\0;c", 6)), (Fields{"a", "b"}));
    // An unclosed quote gives no fields at all, rather than a partial list.
    EXPECT_FALSE(SplitMapLine("a;\"open").has_value());
}

TEST(MemoryTest, MapFileName) {
    // The name is the type's prefix, then `_`, the metrological version, `-`, the applicative
    // version and `.map`.
    EXPECT_EQ(TMemory::MapFileName("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE), "COMPACT_19-34.map");
    EXPECT_EQ(TMemory::MapFileName("10", "18", PRODUCTTYPE_KT310), "KT310_10-18.map");
    EXPECT_EQ(TMemory::MapFileName("01", "02", PRODUCTTYPE_BENCH_2), "BENCH_01-02.map");
    // A type with no prefix leaves the name starting with the underscore.
    EXPECT_EQ(TMemory::MapFileName("01", "02", 42), "_01-02.map");
}

TEST(MemoryTest, BrokenLinesAreSkippedAndKeysCompareExactly) {
    TempFolder folder;
    // Copied under the name the constructor looks for, so only the fixture's content is tested.
    fs::copy_file(kFixtures / "broken.map", folder / "COMPACT_19-34.map");
    const Recording<TRAM> ram("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, folder.str(), false, nullptr);
    const TArea* ds = ram.GetArea("DeviceSpecific");
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(Names(*ds), (std::vector<std::string>{"Good1", "Quoted Name", "Mystery", "Good2"}));
    EXPECT_EQ(ds->StartAddress, 0x100);
    // A type keyword that the reader does not know still yields a variable, typed `VARTYPE_OTHER`.
    EXPECT_EQ(ds->FindVariable("Mystery")->Type, VARTYPE_OTHER);
    EXPECT_EQ(ds->FindVariable("Quoted Name")->Default.asText(), "a b;c");
    EXPECT_EQ(ds->FindVariable("Good2")->Default.asInt(), 16);
    // Image up to the largest offset + size (Mystery, 8 + 2), not the last line.
    EXPECT_EQ(ds->Image, std::string(20, 'F'));
    // Lines that are no variable of an area stay in the list, the "ds" line too.
    EXPECT_EQ(ram.MapLines.size(), 7u);
}

TEST(MemoryTest, BadNumbersEndTheBuildWithAConversionError) {
    // beyond_64k.map: a variable ending past the 64 KiB the memory frames address;
    // no_bytes.map: a variable of size 0, which has no value to read.
    for (const char* fixture :
         {"bad_size.map", "bad_start.map", "bad_default.map", "beyond_64k.map", "no_bytes.map"}) {
        SCOPED_TRACE(fixture);
        TempFolder folder;
        fs::copy_file(kFixtures / fixture, folder / "COMPACT_19-34.map");
        // Each fixture gets a fresh folder, so one bad file cannot hide another.
        EXPECT_THROW(Recording<TRAM>("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, folder.str(), false, nullptr), EConvertError);
    }
}

TEST(MemoryTest, StartAddressesAndImagesByAddressing) {
    TempFolder folder;
    // DS in both memories: the RAM start is field 6 in hexadecimal, the EEPROM
    // start field 9, a decimal line number or a hexadecimal byte address.
    const std::string text = AreaLines("DS", 19, "0120", "0100") + AreaLines("MODEM", 3, "-", "64");
    folder.write("COMPACT_19-34.map", text);
    folder.write("ADVANCED_19-34.map", text);
    const Recording<TRAM> ram("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, folder.str(), false, nullptr);
    // The fifth argument sets `CheckWriting`; the addressing comes from the product type,
    // line-addressed for the compact product and byte-addressed for the advanced one.
    const Recording<TEEPROM> lines("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, folder.str(), true, nullptr);
    const Recording<TEEPROM> bytes("19", "34", PRODUCTTYPE_ADVANCED, folder.str(), false, nullptr);
    EXPECT_FALSE(ram.LineAddressed);
    EXPECT_TRUE(lines.LineAddressed);
    EXPECT_FALSE(bytes.LineAddressed);
    EXPECT_TRUE(lines.CheckWriting);
    EXPECT_EQ(ram.GetArea("DeviceSpecific")->StartAddress, 0x120);
    EXPECT_EQ(ram.GetArea("DeviceSpecific")->Image.size(), 40u);
    EXPECT_EQ(lines.GetArea("DeviceSpecific")->StartAddress, 100);
    // 20 bytes are rounded up to two 16-byte lines: 32 bytes, or 64 hex characters.
    EXPECT_EQ(lines.GetArea("DeviceSpecific")->Image, std::string(64, 'F'));  // 20 bytes, two lines
    EXPECT_EQ(bytes.GetArea("DeviceSpecific")->StartAddress, 0x100);
    EXPECT_EQ(bytes.GetArea("DeviceSpecific")->Image.size(), 40u);
    EXPECT_EQ(lines.GetArea("modem")->StartAddress, 64);
    EXPECT_EQ(bytes.GetArea("Modem")->StartAddress, 0x64);
    EXPECT_EQ(ram.GetArea("Modem"), nullptr);  // an EEPROM area only
    // Areas without lines exist, empty.
    ASSERT_NE(ram.GetArea("Momentary"), nullptr);
    EXPECT_TRUE(ram.GetArea("Momentary")->Variables.empty());
    EXPECT_TRUE(ram.GetArea("Momentary")->Image.empty());
}

TEST(MemoryTest, AreaTablesAndLookupWithoutCase) {
    TempFolder folder;
    // An empty map is enough: the area tables and their flags do not depend on the map's lines.
    folder.write("INTERFACE_20-10.map", "");
    const Recording<TRAM> ram("20", "10", PRODUCTTYPE_INTERFACE, folder.str(), false, nullptr);
    const Recording<TEEPROM> eeprom("20", "10", PRODUCTTYPE_INTERFACE, folder.str(), false, nullptr);
    const struct {
        const char* name;
        bool writable, individually;
    } ramAreas[] = {
        {"DeviceSpecific", true, false},   {"DeviceSpecificFlash", true, false},
        {"Settable", true, false},         {"Variable", false, false},
        {"Momentary", false, false},       {"FlowData", true, true},
        {"General", false, true},          {"Test", true, true},
        {"StandAlone", true, true},        {"StandAlone_Asteel", true, false},
        {"StandAlone_DeviceSpecific", true, false}, {"StandAlone_Correction", true, false},
        {"StandAlone_Status", false, false}, {"Manufacturing", false, false},
    };
    for (const auto& a : ramAreas) {
        SCOPED_TRACE(a.name);
        const TArea* area = ram.GetArea(a.name);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->Writable, a.writable);
        EXPECT_EQ(area->IndividuallyWritable, a.individually);
        // Each area points back to the memory that built it.
        EXPECT_EQ(area->Memory, &ram);
    }
    // Lookup ignores case but matches whole names, so "devicespecificflash" never finds
    // `DeviceSpecific`.
    EXPECT_EQ(ram.GetArea("devicespecificflash"), ram.GetArea("DeviceSpecificFlash"));
    EXPECT_NE(ram.GetArea("devicespecificflash"), ram.GetArea("DeviceSpecific"));
    for (const char* name : {"DeviceSpecific", "Settable", "Variable", "FDRJan", "fdrdec", "FDR13",
                             "DeviceSpecificCorrection", "Manufacturing", "ManufacturingFlowMeter", "MODEM"}) {
        SCOPED_TRACE(name);
        const TArea* area = eeprom.GetArea(name);
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area->Writable);
        EXPECT_FALSE(area->IndividuallyWritable);
    }
    // `FlowData` is a RAM area only.
    EXPECT_EQ(eeprom.GetArea("FlowData"), nullptr);
    EXPECT_EQ(eeprom.GetArea("DS"), nullptr);  // keys are no interface names
    // An empty name finds no area.
    EXPECT_EQ(ram.GetArea(""), nullptr);
}

TEST(MemoryTest, MapFileLookup) {
    TempFolder folder;
    // The file name differs only in case and the folder separator varies; both are still found.
    folder.write("compact_19-34.MAP", AreaLines("DS", 1, "10", "1"));
    const std::string dir = folder.str();
    for (const std::string& mapFolder : {dir, dir + "/", dir + "\\"}) {
        SCOPED_TRACE(mapFolder);
        const Recording<TRAM> ram("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, mapFolder, false, nullptr);
        EXPECT_FALSE(ram.MapNotFound);
        EXPECT_NE(ram.GetArea("DeviceSpecific"), nullptr);
    }
    // Applicative version 35 has no file, so `MapNotFound` is set. Unlike an empty map, no areas
    // exist and no lines are kept.
    const Recording<TRAM> missing("19", "35", PRODUCTTYPE_COMPACT_REMOVABLE, dir, false, nullptr);
    const Recording<TEEPROM> missingToo("19", "35", PRODUCTTYPE_COMPACT_REMOVABLE, dir, false, nullptr);
    EXPECT_TRUE(missing.MapNotFound);
    EXPECT_TRUE(missingToo.MapNotFound);
    EXPECT_EQ(missing.GetArea("DeviceSpecific"), nullptr);
    EXPECT_EQ(missingToo.GetArea("DeviceSpecific"), nullptr);
    EXPECT_TRUE(missing.MapLines.empty());
}

// Transfers.

class TransferTest : public testing::Test {
protected:
    // `scoped_` is declared after `clock_`, so it is built on an initialized clock and released
    // before it.
    TransferTest() : scoped_(clock_) {}

    // Writes the map under the type's file name and builds the memory on `context_.record`, so
    // transfer limits come from `context_.parameters()`.
    template <class Memory>
    std::unique_ptr<Recording<Memory>> Make(int32_t productType, const std::string& text, bool checkWriting = false) {
        folder_.write(TMemory::MapFileName("19", "34", productType), text);
        return std::make_unique<Recording<Memory>>("19", "34", productType, folder_.str(), checkWriting, &context_.record);
    }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
    TempFolder folder_;
    Context context_;
};

// 200 bytes are read in chunks of 98, 98 and 4, which are the read limit the parameters give for
// this RAM.
TEST_F(TransferTest, RamAreaReadsInChunksOfTheLimit) {
    auto ram = Make<TRAM>(PRODUCTTYPE_COMPACT_REMOVABLE, AreaLines("DS", 199, "0100", "0"));
    // Repeating hex digits make each chunk's position visible in the image.
    for (size_t i = 0; i < ram->Content.size(); ++i) ram->Content[i] = "0123456789ABCDEF"[i % 16];
    TArea& ds = *ram->GetArea("DeviceSpecific");
    ASSERT_EQ(ds.Image.size(), 400u);
    EXPECT_EQ(ds.ReadArea(), READSTATUS_OK);
    EXPECT_EQ(ram->Calls, (std::vector<Call>{{'R', 0x100, 98}, {'R', 0x100 + 98, 98}, {'R', 0x100 + 196, 4}}));
    // Byte address 0x100 is hex offset 0x200; the image holds all 400 characters read.
    EXPECT_EQ(ds.Image, ram->Content.substr(0x200, 400));
    EXPECT_TRUE(ds.AreaRead);
    EXPECT_TRUE(ds.Variables.front()->Known);
}

TEST_F(TransferTest, FailedOrShortChunkKeepsWhatCameBefore) {
    for (const bool shortAnswer : {false, true}) {
        SCOPED_TRACE(shortAnswer);
        auto ram = Make<TRAM>(PRODUCTTYPE_COMPACT_REMOVABLE, AreaLines("DS", 199, "0100", "0"));
        (shortAnswer ? ram->ShortCall : ram->FailCall) = 2;
        TArea& ds = *ram->GetArea("DeviceSpecific");
        EXPECT_EQ(ds.ReadArea(), READSTATUS_COMM_ERROR);
        EXPECT_EQ(ram->Calls.size(), 2u);
        // The first chunk's 98 bytes of zero (196 hex) stay in the image. The rest keeps its
        // initial `F`s, and no later chunk is asked for.
        EXPECT_EQ(ds.Image, std::string(196, '0') + std::string(204, 'F'));
        EXPECT_FALSE(ds.AreaRead);
        EXPECT_FALSE(ds.Variables.front()->Known);
    }
}

TEST_F(TransferTest, LineAddressedReadCoversWholeLines) {
    auto eeprom = Make<TEEPROM>(PRODUCTTYPE_COMPACT_REMOVABLE, AreaLines("DS", 63, "0", "7"));
    TArea& ds = *eeprom->GetArea("DeviceSpecific");
    EXPECT_TRUE(ds.ReadBytes(10, 20));
    EXPECT_EQ(eeprom->Calls, (std::vector<Call>{{'R', 7, 32}}));
    eeprom->Calls.clear();
    context_.parameters().MaxEEPROMAnywhereReadBytes = 32;
    EXPECT_EQ(ds.ReadArea(), READSTATUS_OK);
    EXPECT_EQ(eeprom->Calls, (std::vector<Call>{{'R', 7, 32}, {'R', 9, 32}}));
}

TEST_F(TransferTest, LineAddressedWriteSendsLinesWithPauses) {
    auto eeprom = Make<TEEPROM>(PRODUCTTYPE_COMPACT_REMOVABLE, AreaLines("DS", 63, "0", "7"));
    TArea& ds = *eeprom->GetArea("DeviceSpecific");
    // Marking every variable known is needed; a fresh area refuses `Write` with
    // `WRITEAREA_VARIABLE_VALUE_UNKNOWN`.
    ds.MarkAllKnown(true);
    const auto start = platform::steadyNow();
    EXPECT_EQ(ds.Write(), WRITEAREA_OK);
    EXPECT_EQ(eeprom->Calls, (std::vector<Call>{{'W', 7, 16}, {'W', 8, 16}, {'W', 9, 16}, {'W', 10, 16}}));
    ASSERT_EQ(eeprom->WriteTimes.size(), 4u);
    // Writes go one line at a time, 25 ms apart, at 0, 25, 50 and 75 ms.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(eeprom->WriteTimes[i] - start, std::chrono::milliseconds(25 * i));
    // The total is 100 ms, so a pause also follows the last line.
    EXPECT_EQ(platform::steadyNow() - start, std::chrono::milliseconds(100));
    // Only whole lines have an address.
    eeprom->Calls.clear();
    // Offset 8 does not start a line, so the write is refused before any request is sent.
    EXPECT_EQ(ds.WriteBytes(8, std::string(32, 'A')), WRITEBYTES_CHUNK_FAILED);
    EXPECT_TRUE(eeprom->Calls.empty());
}

TEST_F(TransferTest, ByteAddressedEepromUsesTheRamLimits) {
    auto eeprom = Make<TEEPROM>(PRODUCTTYPE_ADVANCED, AreaLines("DS", 199, "0", "0100"));
    TArea& ds = *eeprom->GetArea("DeviceSpecific");
    ds.MarkAllKnown(true);
    EXPECT_EQ(ds.Write(), WRITEAREA_OK);
    // Byte-addressed EEPROM writes in 98-byte chunks, like RAM, rather than in lines.
    EXPECT_EQ(eeprom->Calls, (std::vector<Call>{{'W', 0x100, 98}, {'W', 0x100 + 98, 98}, {'W', 0x100 + 196, 4}}));
    EXPECT_EQ(ds.Image.size(), 400u);  // not extended to lines
}

TEST_F(TransferTest, WriteResults) {
    // DS has 4 bytes at 0x100, `V0` to `V2` plus Checksum. `Variable` is a RAM area that is not
    // writable.
    auto ram = Make<TRAM>(PRODUCTTYPE_COMPACT_REMOVABLE, AreaLines("DS", 3, "0100", "0") + AreaLines("VARIABLE", 3, "0200", "0"));
    TArea& ds = *ram->GetArea("DeviceSpecific");
    EXPECT_EQ(ds.Write(), WRITEAREA_VARIABLE_VALUE_UNKNOWN);  // a fresh area
    EXPECT_EQ(ram->GetArea("Variable")->Write(), WRITEAREA_AREA_NOT_WRITABLE);
    // Neither refusal sends a request.
    EXPECT_TRUE(ram->Calls.empty());
    for (const char* name : {"V0", "V1", "V2"}) ds.FindVariable(name)->Known = true;  // "Checksum" needs none
    ds.StoreBytes(0, "010203");
    EXPECT_EQ(ds.Write(), WRITEAREA_OK);
    // 01 + 02 + 03 + F9 = 0xFF; the four bytes written sum to 0xFF.
    EXPECT_EQ(ram->Content.substr(0x200, 8), "010203F9");  // checksum recomputed
    // Fails the next request, the first call of this write.
    ram->FailCall = static_cast<int>(ram->Calls.size()) + 1;
    EXPECT_EQ(ds.Write(), WRITEAREA_COMM_ERROR_WHEN_WRITING);
    ram->CheckWriting = true;
    // With checking on, each write is followed by a read-back; +2 fails that read.
    ram->FailCall = static_cast<int>(ram->Calls.size()) + 2;  // the read-back
    EXPECT_EQ(ds.Write(), WRITEAREA_COMM_ERROR_WHEN_CHECKING);
    ram->Corrupt = true;
    EXPECT_EQ(ds.Write(), WRITEAREA_CHECK_ERROR);
    // After a failed check, the image takes the byte read back: 0xFF ^ 0x01.
    EXPECT_EQ(ds.Image.substr(0, 2), "FE");  // the product's byte
    ram->Corrupt = false;
    ds.StoreBytes(0, "0a");  // lower case goes out unchanged and reads back upper case
    // The check compares hex text: "0a" goes out and "0A" comes back, so they differ.
    EXPECT_EQ(ds.Write(), WRITEAREA_CHECK_ERROR);
    ram->CheckWriting = false;
    ds.StoreBytes(0, "0a");
    EXPECT_EQ(ds.Write(), WRITEAREA_OK);
}

TEST_F(TransferTest, ReadContiguousSpans) {
    auto ram = Make<TRAM>(PRODUCTTYPE_COMPACT_REMOVABLE, AreaLines("DS", 9, "0100", "0"));
    TArea& ds = *ram->GetArea("DeviceSpecific");
    // Names match without case. `V2` to `V5` are offsets 2 to 5, so one read of 4 bytes at 0x102.
    EXPECT_EQ(ds.ReadContiguous("v2", "V5"), READCONTIGUOUS_SUCCESS);
    EXPECT_EQ(ram->Calls, (std::vector<Call>{{'R', 0x102, 4}}));
    // Only the span is filled, in a 10-byte image: 2 bytes of F, 4 read, 4 of F.
    EXPECT_EQ(ds.Image, std::string(4, 'F') + std::string(8, '0') + std::string(8, 'F'));
    // A span read leaves `Known` and `AreaRead` unset.
    EXPECT_FALSE(ds.Variables[2]->Known);
    EXPECT_FALSE(ds.AreaRead);
    ram->Calls.clear();
    // With the ends reversed, success is reported and nothing is sent.
    EXPECT_EQ(ds.ReadContiguous("V5", "V2"), READCONTIGUOUS_SUCCESS);
    EXPECT_TRUE(ram->Calls.empty());
    EXPECT_EQ(ds.ReadContiguous("X", "V2"), READCONTIGUOUS_VARIABLE_FROM_NOT_FOUND);
    EXPECT_EQ(ds.ReadContiguous("V2", "X"), READCONTIGUOUS_VARIABLE_TO_NOT_FOUND);
    ram->FailCall = 1;
    EXPECT_EQ(ds.ReadContiguous("V0", "V1"), READCONTIGUOUS_ERROR);
}

// A late answer to an earlier read.

namespace {

// A manual clock that only the worker's sleeps move: the test thread's polls
// for the end of a request wait in real time, so the line's times are the
// exchange's alone.
class WorkerClock : public platform::ManualClock {
public:
    // Only this wait runs in real time; sleeps still move the manual clock, so the exchange's own
    // timing stays exact.
    bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                 std::chrono::milliseconds duration, const std::function<bool()>& ready) override {
        return condition.wait_for(lock, duration, ready);
    }
};

}  // namespace

// At 2400 bit/s (T = 216 ms) the meter leaves the first two frames of a read
// of X unanswered and answers the third 500 ms late: past the read, past the
// next exchange's wait for quiet (2 T after that frame), inside the exchange
// of the next read of as many bytes, at Y, which takes it as data.
// Its leading bytes name X: the read of Y fails.
TEST(MemoryLateAnswerTest, AReadRefusesTheAnswerToAnEarlierRead) {
    constexpr uint8_t kCount = 4, kX = 0x10, kY = 0x40;
    const struct {
        const char* name;
        bool ram;
        uint8_t ci;
    } rows[] = {{"RAM", true, 0xA1}, {"EEPROM", false, 0xA2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WorkerClock clock;
        const platform::ScopedClock scoped(clock);
        ovtest::ScopedScriptedSerial serial;
        sim::MemoryMeterConfig config;
        // The two memories hold different bytes (i and 0xFF - i), so data from the wrong memory
        // would show.
        for (int i = 0; i < 0x100; ++i) {
            config.ram.push_back(static_cast<uint8_t>(i));
            config.eeprom.push_back(static_cast<uint8_t>(0xFF - i));
        }
        sim::SimMemoryMeter meter(config);  // never started: its answers only
        const uint8_t address = config.meter.primaryAddress;
        // The meter builds the answer it would give to a read of 4 bytes at X, to be replayed
        // later on the scripted line.
        const std::optional<sim::Bytes> answerX =
            meter.answerTo({sim::Frame::Kind::Long, 0x53, address, row.ci, {kCount, kX, 0x00}});
        ASSERT_TRUE(answerX.has_value());
        // Two empty replies leave the first two frames of the read unanswered; the third reply
        // comes 500 ms late.
        serial.line().queueTimedReply({});
        serial.line().queueTimedReply({});
        serial.line().queueTimedReply({{500, *answerX}});

        TOrvex orvex;
        ASSERT_EQ(orvex.CreateDirectConnection(2400, 1), DIRECTCONNECTION_OK);
        orvex.SetFrameAddress(address);
        TOrvexVariables context;
        context.Bus = &orvex;
        TRAM ram("00", "00", 0, "", false, &context);
        TEEPROM eeprom("00", "00", 0, "", false, &context);
        // The cast gives both branches of the conditional one type.
        TMemory& memory = row.ram ? static_cast<TMemory&>(ram) : eeprom;

        EXPECT_EQ(memory.Read(kX, kCount), "");
        EXPECT_EQ(memory.Read(kY, kCount), "");
        // The answer did arrive during Y's exchange as data, yet `Read` returned empty because it
        // named X.
        EXPECT_EQ(orvex.GetAnswerStatus(), ANSWER_DATA);  // the exchange took X's answer
        // Four frames were written: three for X, the first try and its two repeats, and one for Y.
        EXPECT_EQ(serial.line().writes().size(), 4u);
        EXPECT_TRUE(orvex.TerminateDirectConnection());
    }
}

// The sample product files.

namespace {

struct Sample {
    const char* file;
    int32_t type;
    const char* metrological;
    const char* applicative;
    bool lineAddressed;
    // Area interface name (RAM unless it starts with "E:") and variables the suite uses there.
    std::map<std::string, std::vector<std::string>> areas;
};

const std::vector<std::string> kDsCommon = {
    "State_LockedState", "Energy_Combined", "Energy_CorrectionType", "Energy_TcCoolingThreshold",
    "Display_AlwaysOn", "Display_ConfigL1", "Display_ConfigL2", "Display_ConfigL3", "Mbus_FrameConfig",
    "Mbus_ManufacturerNb", "FlowMeter_Number", "Energy_DisplayUnit", "Energy_DisplayDecimNb",
    "Volume_DisplayDecimNb", "Volume_FDiv", "Volume_Fdiv", "Volume_PulseValue", "Temp_PeriodT", "Temp_Tref",
    "RdcFilter_Threshold"};
const std::vector<std::string> kFlowPeriods = {"Flow_PeriodQus", "Flow_PeriodVSon", "Flow_PeriodInSignalAmpl",
                                               "Flow_PeriodGExp", "Flow_Qp_Calculator"};
const std::vector<std::string> kSettable = {"Mbus_PrimaryAddr", "Mbus_CustomerNumber", "Mbus_KT20",
                                            "WM1_PulseValue", "WM2_PulseValue", "Peak_IntegTime"};
const std::vector<std::string> kTariffs = {"Tariff_ThresholdType1", "Tariff_ThresholdValue1",
                                           "Tariff_ThresholdType2", "Tariff_ThresholdValue2"};
const std::vector<std::string> kVariableHeat = {
    "Calendar_DateAndTime", "Energy_Index", "Volume_Index", "Error_MetroTime", "Error_OverflowTime",
    "Error_PowerFailedTime", "Peak_AvgePower", "Peak_DatePower", "Peak_AvgeFlow", "Peak_DateFlow", "Peak_AvgeTin",
    "Peak_DateTin", "Tariff_ThresholdEnergyIndex1", "Tariff_ThresholdEnergyIndex2", "Tariff_ThresholdVolumeIndex1",
    "Tariff_ThresholdVolumeIndex2", "Tariff_TimeOverThreshold1", "Tariff_TimeOverThreshold2"};
const std::vector<std::string> kMomentary = {"Temp_Tin", "Temp_Tout", "Temp_dT", "Bonus_Instant", "Bonus_Cumulated"};
const std::vector<std::string> kGeneral = {
    "RequestMaskAcquisitionPhase", "RequestQueueAcquisitionPhase", "RequestMaskComputingPhase",
    "RequestQueueComputingPhase", "RequestMaskOutputAPhase", "RequestQueueOutputAPhase", "State_Current",
    "Error_Internal", "Error_External", "OptionDetect_Count", "OptionDetect_CurrentValue"};
const std::vector<std::string> kTest = {"ClockMode", "ADC_Value", "FlowmeterType"};
const std::vector<std::string> kDsf = {"Flow_K", "Flow_CurveLowQ", "Flow_Offset", "Flow_LockedState"};
const std::vector<std::string> kFlowData = {"DeltaT0Cumul", "DeltaT0CumulCarre", "DeltaT0PhaseMeasureNbDone", "T"};
const std::vector<std::string> kManufacturing = {
    "SerialNumber", "DateTime", "MetroSoftwareVersion", "AppliSoftwareVersion", "HardwareVersionPart1",
    "HardwareVersionPart2", "CardType", "SubcontractingRef"};
const std::vector<std::string> kModem = {"Modem_Country_Code", "Modem_Telephone_Number"};

// Concatenates lists in order; duplicates are kept.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Area lists shared by the calculator samples. Keys with `E:` are EEPROM areas, the others RAM.
std::map<std::string, std::vector<std::string>> Calculator(const std::vector<std::string>& ds,
                                                           const std::vector<std::string>& settable,
                                                           const std::vector<std::string>& variable) {
    return {{"DeviceSpecific", ds},       {"E:DeviceSpecific", ds},  {"Settable", settable},
            {"E:Settable", settable},     {"Variable", variable},    {"E:Variable", variable},
            {"Momentary", kMomentary},    {"General", kGeneral},     {"Test", kTest},
            {"Manufacturing", kManufacturing}, {"E:Manufacturing", kManufacturing},
            {"E:FDRJan", {"Checksum"}},   {"E:FDR13", {"Checksum"}}};
}

std::vector<Sample> Samples() {
    std::vector<Sample> samples;
    {
        Sample s{"COMPACT_19-45", PRODUCTTYPE_COMPACT_REMOVABLE, "19", "45", true, {}};
        std::vector<std::string> ds = Join({kDsCommon, kFlowPeriods, {"Temp_VirtualSensor"}});
        for (int i = 1; i <= 12; ++i) ds.push_back("Temp_Tvirtual" + std::to_string(i));
        // Compact adds `Mbus_Baudrate` and the tariffs to the settable list; later lines add areas
        // only it fills.
        s.areas = Calculator(ds, Join({kSettable, {"Mbus_Baudrate"}, kTariffs}), kVariableHeat);
        s.areas["DeviceSpecificFlash"] = kDsf;
        s.areas["FlowData"] = kFlowData;
        s.areas["E:ManufacturingFlowMeter"] = {"Checksum"};
        s.areas["E:Modem"] = kModem;
        samples.push_back(s);
    }
    {
        Sample s{"STANDARD_11-25", PRODUCTTYPE_STANDARD, "11", "25", true, {}};
        s.areas = Calculator(kDsCommon, Join({kSettable, {"Mbus_Baudrate"}, kTariffs}), kVariableHeat);
        s.areas["E:Modem"] = kModem;
        samples.push_back(s);
    }
    {
        Sample s{"WATERMETER_19-12", PRODUCTTYPE_WATERMETER, "19", "12", true, {}};
        s.areas = Calculator(Join({kDsCommon, kFlowPeriods}), Join({kSettable, {"Mbus_Baudrate"}}),
                             {"Calendar_DateAndTime", "Volume_Index", "Error_MetroTime", "Error_OverflowTime",
                              "Error_TamperTime"});
        s.areas["Momentary"] = {"Flow_Instant"};
        s.areas["DeviceSpecificFlash"] = kDsf;
        s.areas["FlowData"] = kFlowData;
        s.areas["E:Modem"] = kModem;
        samples.push_back(s);
    }
    {
        Sample s{"ADVANCED_10-21", PRODUCTTYPE_ADVANCED, "10", "21", false, {}};
        std::vector<std::string> ds = Join({kDsCommon, {"Flow_Hydrometer", "Temp_VirtualSensor", "Temp_Tvirtual",
                                                       "Temp_TvirtualWinter", "Temp_TvirtualSummer"}});
        for (int i = 1; i <= 12; ++i) ds.push_back("Temp_Tvirtual" + std::to_string(i));
        // The advanced and KT310 samples use two baud rate variables and datalog variables instead
        // of `Mbus_Baudrate`.
        s.areas = Calculator(ds, Join({kSettable, {"Mbus_Baudrate_1", "Mbus_Baudrate_2"}, kTariffs,
                                       {"Datalog_Selection", "Datalog_Period"}}),
                             Join({kVariableHeat, {"Datalog_ResetDate", "Datalog_Number", "Datalog_Index"}}));
        s.areas["E:Modem"] = Join({kModem, {"Alert_Telephone_Number"}});
        samples.push_back(s);
    }
    {
        Sample s{"KT310_10-18", PRODUCTTYPE_KT310, "10", "18", false, {}};
        std::vector<std::string> settable = Join({kSettable, {"Mbus_Baudrate_1", "Mbus_Baudrate_2"}, kTariffs,
                                                  {"Datalog_Selection", "Datalog_Period", "RelayTH1", "RelayTH2",
                                                   "COCENConf_RelayType1", "COCENConf_RelayType1Mode",
                                                   "COCENConf_RelayType2", "COCENConf_RelayType2Mode",
                                                   "COCENConf_CommProtocol", "COCENConf_WMConf", "Format_CharLength",
                                                   "Format_Stop", "Format_Parity", "Format_ParityEn", "KTIdent",
                                                   "ResponseDelayKT310"}});
        for (int i = 1; i <= 4; ++i)
            for (const char* n : {"COCENConf_AnalogType", "MinValue", "MaxValue"}) settable.push_back(std::string(n) + std::to_string(i));
        s.areas = Calculator(Join({kDsCommon, {"Flow_Hydrometer", "Temp_VirtualSensorEnabled", "Temp_TVirtualWint",
                                               "Temp_TVirtualSumm"}}),
                             settable,
                             Join({kVariableHeat, {"Datalog_ResetDate", "Datalog_Number", "Datalog_Index",
                                                   "WM_Index1", "WM_Index2"}}));
        s.areas["E:Modem"] = Join({kModem, {"Alert_Telephone_Number"}});
        samples.push_back(s);
    }
    {
        Sample s{"INTERFACE_20-10", PRODUCTTYPE_INTERFACE, "20", "10", true, {}};
        // The interface sample gets its own map, largely standalone areas rather than the
        // calculator lists.
        s.areas = {{"DeviceSpecific", {"State_LockedState", "Mbus_FrameConfig", "Mbus_ManufacturerNb"}},
                   {"Settable", {"Mbus_PrimaryAddr", "Mbus_CustomerNumber", "Mbus_Baudrate", "Mbus_KT20"}},
                   {"E:Variable", {"Calendar_DateAndTime"}},
                   {"General", kGeneral},
                   {"Test", kTest},
                   {"StandAlone", {"State_current", "DeltaT0PhaseMeasureNbDone", "DeltaT0Cumul", "DeltaT0CumulCarre", "T"}},
                   {"StandAlone_Status", {"STD_Status"}},
                   {"StandAlone_Asteel", {"Checksum"}},
                   {"StandAlone_DeviceSpecific",
                    {"Flow_K", "Flow_CurveLowQ", "Flow_Offset", "Flow_Qp", "Flow_PeriodGExp", "Flow_PeriodVSon",
                     "Flow_PeriodSignalAmpl", "Flow_PeriodQus", "SerialNumber", "LF_VolumePulseValue", "Flow_Fdiv",
                     "State_LockedState"}}};
        samples.push_back(s);
    }
    return samples;
}

}  // namespace

TEST(SampleProductsTest, EveryProductLoadsWithTheSuitesAreasAndVariables) {
    bool lineAddressed = false;
    bool byteAddressed = false;
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.file);
        const std::string folder = kSamples.string();
        const TProductParameters parameters(s.metrological, s.applicative, s.type, folder);
        // The product's parameter file must be found in the same folder as its map.
        EXPECT_FALSE(parameters.FileNotFound);
        EXPECT_EQ(TMemory::MapFileName(s.metrological, s.applicative, s.type), std::string(s.file) + ".map");
        const Recording<TRAM> ram(s.metrological, s.applicative, s.type, folder, false, nullptr);
        const Recording<TEEPROM> eeprom(s.metrological, s.applicative, s.type, folder, false, nullptr);
        ASSERT_FALSE(ram.MapNotFound);
        ASSERT_FALSE(eeprom.MapNotFound);
        EXPECT_EQ(eeprom.LineAddressed, s.lineAddressed);
        (s.lineAddressed ? lineAddressed : byteAddressed) = true;
        for (const auto& [name, variables] : s.areas) {
            // `rfind` at position 0 is a starts-with test for the `E:` prefix.
            const bool inEeprom = name.rfind("E:", 0) == 0;
            const TArea* area = (inEeprom ? static_cast<const TMemory&>(eeprom) : ram).GetArea(name.substr(inEeprom ? 2 : 0));
            SCOPED_TRACE(name);
            ASSERT_NE(area, nullptr);
            for (const std::string& v : variables) EXPECT_NE(area->FindVariable(v), nullptr) << v;
        }
        // Every variable line belongs to an area of one memory or the other.
        const auto leftKeys = [](const TMemory& memory) {
            std::set<std::string> keys;
            for (const std::string& line : memory.MapLines) {
                const auto fields = SplitMapLine(line);
                if (fields && fields->size() == MapLineFieldCount) keys.insert((*fields)[2]);
            }
            return keys;
        };
        const std::set<std::string> eepromOnly = {"FDRJAN", "FDRFEB", "FDRMAR", "FDRAPR", "FDRMAY", "FDRJUN",
                                                  "FDRJUL", "FDRAUG", "FDRSEP", "FDROCT", "FDRNOV", "FDRDEC",
                                                  "FDR13", "MANUFACTURING_FLOWMETER", "MODEM"};
        const std::set<std::string> ramOnly = {"DSF", "MOMENTARY", "FLOWDATA", "GENERAL", "TEST", "STANDALONE",
                                               "SA_ASTEEL", "SA_DEVICESPECIFIC", "SA_STATUS"};
        // A key left over in RAM must belong to an EEPROM-only area, and the reverse below.
        for (const std::string& key : leftKeys(ram)) EXPECT_EQ(eepromOnly.count(key), 1u) << key;
        for (const std::string& key : leftKeys(eeprom)) EXPECT_EQ(ramOnly.count(key), 1u) << key;
        // Each area ends with its checksum: the last variable at the largest offset.
        for (const TMemory* memory : {static_cast<const TMemory*>(&ram), static_cast<const TMemory*>(&eeprom)}) {
            for (const char* areaName : {"DeviceSpecific", "DeviceSpecificFlash", "Settable", "Variable", "Modem",
                                         "FDRJun", "Manufacturing", "StandAlone_DeviceSpecific"}) {
                const TArea* area = memory->GetArea(areaName);
                if (area == nullptr || area->Variables.empty()) continue;
                SCOPED_TRACE(areaName);
                const TAreaVariable& last = *area->Variables.back();
                EXPECT_EQ(last.Name, "Checksum");
                for (const auto& v : area->Variables) EXPECT_LE(v->Offset + v->Size, last.Offset + last.Size);
                size_t bytes = static_cast<size_t>(last.Offset + last.Size);
                // Line-addressed images round up to 16 bytes: an area ending at byte 20 gets a
                // 32-byte image.
                if (memory->LineAddressed) bytes = (bytes + 15) / 16 * 16;
                EXPECT_EQ(area->Image, std::string(2 * bytes, 'F'));
            }
        }
    }
    EXPECT_TRUE(lineAddressed);
    EXPECT_TRUE(byteAddressed);
    // Gathers the type keyword (field index 1) of each full line across all sample maps, so every
    // listed keyword is used by at least one product.
    std::set<std::string> keywords;
    for (const Sample& s : Samples()) {
        std::ifstream in(kSamples / (std::string(s.file) + ".map"));
        for (std::string line; std::getline(in, line);) {
            const auto fields = SplitMapLine(line);
            if (fields && fields->size() == MapLineFieldCount) keywords.insert((*fields)[1]);
        }
    }
    for (const char* keyword : {"word", "byte", "char", "int", "lword", "binary", "date", "float", "BCD_2", "BCD_4",
                                "BCD_6", "BCD_8", "BCD_10", "BCD_12", "BCD_14", "int2", "int3", "int4", "text"})
        EXPECT_EQ(keywords.count(keyword), 1u) << keyword;
}
