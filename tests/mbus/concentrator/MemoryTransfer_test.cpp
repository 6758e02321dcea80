/*
 * Tests two things: the conversion between the concentrator's text slave list and its binary
 * records, and the memory upload and download that the Zentrale layer runs against a concentrator.
 * The converter tests work on files in a temporary folder. The transfer tests pair a
 * ConcentratorRig with one of two lines: a simulated concentrator that takes uploads and serves a
 * memory image with injectable faults, or a scripted serial line that gives one canned reply. Each
 * case builds its own folder, line and rig, and the line comes before rig.open(), so the port
 * opens on the device that line installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "mbus/concentrator/SlaveListFiles.h"
#include "mbus/concentrator/YModem.h"
#include "mbus/concentrator/Zentrale.h"
#include "platform/Clock.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/common/TempFolder.h"
#include "tests/mbus/concentrator/ConcentratorRig.h"
#include "tests/sim/SimConcentrator.h"

namespace {

namespace fs = std::filesystem;
using sim::Bytes;
using ovtest::ConcentratorRig;
using ovtest::SimConcentratorLine;
using ovtest::TempFolder;

// Binary mode keeps every byte, \r\n included, and the temporary stream flushes and closes at the
// end of the statement.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A missing file reads as an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An empty vector leaves an empty file, which the empty-image case relies on.
void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// A memory-image record: length, a spare byte, two text fields and a long frame.
Bytes imageRecord(const std::string& first, const std::string& second, uint8_t address, const Bytes& data) {
    const Bytes frame = sim::encodeLong(0x08, address, 0x72, data);
    // With the six- and four-character fields used here the header is 2 + 6 + 4 = 12 bytes, so the
    // length byte equals the size of the whole record. The cast wraps for frames longer than 243
    // bytes.
    Bytes record{static_cast<uint8_t>(frame.size() + 12), 0x00};
    record.insert(record.end(), first.begin(), first.end());
    record.insert(record.end(), second.begin(), second.end());
    record.insert(record.end(), frame.begin(), frame.end());
    return record;
}

// The expected text form of the same record: both fields, then the long frame in hex, separated by
// single spaces and ending in \n. The length and spare bytes do not appear.
std::string imageLine(const std::string& first, const std::string& second, uint8_t address, const Bytes& data) {
    return first + " " + second + " " + sim::toHex(sim::encodeLong(0x08, address, 0x72, data)) + "\n";
}

// ------------------------------------------------------------ converters

TEST(SlaveListFiles, BinPaths) {
    // Only an extension on the last component is replaced by .BIN. A dot in a folder name such as
    // dir.d is left alone, and a name without an extension simply gets .BIN appended.
    EXPECT_EQ(BinPathOf("C:\\data\\list"), "C:\\data\\list.BIN");
    EXPECT_EQ(BinPathOf("C:\\data\\list.txt"), "C:\\data\\list.BIN");
    EXPECT_EQ(BinPathOf("/tmp/dir.d/list"), "/tmp/dir.d/list.BIN");
    EXPECT_EQ(BinPathOf("/tmp/list.csv"), "/tmp/list.BIN");
}

TEST(SlaveListFiles, LinesToRecords) {
    struct Case {
        std::string line;
        std::string record;  // hex; empty: refused
    };
    // Each accepted line becomes a 16-byte record: ten bytes from the six fields, then six 0x20
    // bytes.
    const std::string spaces = "202020202020";
    // Fields past the sixth are ignored. A longer second field keeps its low four bytes, so
    // 123456789A gives 78 56 34 12, and a first field of 300 keeps its low byte 0x2C. The third
    // field yields two bytes only when it has three letters; otherwise it yields zeros. The
    // refused lines have five fields, a non-numeric first field, a non-hex digit in the second
    // field, or an empty field.
    const std::vector<Case> cases = {
        {"5;1234;ABC;01;02;03", "05341200000443010203" + spaces},
        {"5;1234;AB;01;02;03", "05341200000000010203" + spaces},
        {"5;1234;ABCD;01;02;03", "05341200000000010203" + spaces},
        {"300;123456789A;abc;FF;1;0A;extra;fields", "2C785634120443FF010A" + spaces},
        {"1;1;ZZZ;1;1;1", "01010000006B5A010101" + spaces},
        {"5;1234;ABC;01;02", ""},
        {"x;1234;ABC;01;02;03", ""},
        {"5;12G4;ABC;01;02;03", ""},
        {"5;1234;ABC;01;;03", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream out;
        if (c.record.empty()) {
            // A refused line throws before anything reaches the stream, so no partial record is
            // left behind.
            EXPECT_THROW(TextLineToBinRecord(c.line, out), EConvertError);
            EXPECT_TRUE(out.str().empty());
        } else {
            TextLineToBinRecord(c.line, out);
            EXPECT_EQ(BytesToHex(out.str()), c.record);
        }
    }
}

TEST(SlaveListFiles, TextFileToBinFile) {
    TempFolder dir;
    const fs::path text = dir / "list.txt";
    const fs::path bin = dir / "list.BIN";
    // The blank line between the CRLF endings is skipped rather than refused, and the \r does not
    // end up in the record. The result 1 means both lines were converted.
    writeText(text, "5;1234;ABC;01;02;03\r\n\r\n7;99;XYZ;02;03;04\n");
    EXPECT_EQ(TextFileToBinFile(text.string(), bin.string()), 1);
    EXPECT_EQ(BytesToHex(readText(bin)), "05341200000443010203202020202020"
                                         "0799000000633A020304202020202020");

    // A single bad line fails the whole file: the result is 0 and no .BIN remains, the same as for
    // a missing source.
    writeText(text, "5;1234;ABC;01;02;03\nnot a slave\n");
    EXPECT_EQ(TextFileToBinFile(text.string(), bin.string()), 0);
    EXPECT_FALSE(fs::exists(bin));
    EXPECT_EQ(TextFileToBinFile((dir / "missing.txt").string(), bin.string()), 0);
}

TEST(SlaveListFiles, BinFileToTextFile) {
    TempFolder dir;
    const fs::path text = dir / "image.txt";
    const fs::path bin = dir / "image.BIN";
    const Bytes dataA{0x01, 0x02, 0x03};
    const Bytes dataB(40, 0x68);  // frame bytes that look like start bytes
    Bytes wrongLength = imageRecord("WRONG1", "LEN!", 9, {0x05});
    wrongLength[0] += 1;
    struct Case {
        const char* name;
        std::vector<Bytes> parts;
        std::string lines;
    };
    // Every case expects 1 and a fully rewritten text. The reader skips stray bytes between
    // records (0x68 among them), skips a record whose length byte disagrees with its content,
    // drops a record cut off by the end of the file, and turns an empty image into an empty text.
    const std::vector<Case> cases = {
        {"two records with stray bytes between",
         {Bytes{0x68, 0x00, 0x16}, imageRecord("ABCDEF", "GHIJ", 1, dataA), Bytes{0xFF, 0x68, 0x68},
          imageRecord("KLMNOP", "QRST", 2, dataB), Bytes{0x00}},
         imageLine("ABCDEF", "GHIJ", 1, dataA) + imageLine("KLMNOP", "QRST", 2, dataB)},
        {"a record whose length byte is wrong is skipped",
         {wrongLength, imageRecord("ABCDEF", "GHIJ", 1, dataA)}, imageLine("ABCDEF", "GHIJ", 1, dataA)},
        {"a record cut short by the end is dropped",
         {imageRecord("ABCDEF", "GHIJ", 1, dataA), [&] {
              Bytes cut = imageRecord("KLMNOP", "QRST", 2, dataB);
              cut.resize(30);
              return cut;
          }()},
         imageLine("ABCDEF", "GHIJ", 1, dataA)},
        {"empty image", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image;
        for (const Bytes& p : c.parts) image.insert(image.end(), p.begin(), p.end());
        writeBytes(bin, image);
        // Prefilling the text proves that it is replaced rather than appended to, even when the
        // expected result is empty.
        writeText(text, "old content");
        EXPECT_EQ(BinFileToTextFile(text.string(), bin.string()), 1);
        EXPECT_EQ(readText(text), c.lines);
    }
    // Without a .BIN the call returns 0 and leaves the previous text in place.
    fs::remove(bin);
    writeText(text, "kept");
    EXPECT_EQ(BinFileToTextFile(text.string(), bin.string()), 0);
    EXPECT_EQ(readText(text), "kept");
}

// ---------------------------------------------- against the concentrator

TEST(MemoryTransfer, UploadEndToEnd) {
    struct Case {
        const char* name;
        sim::ConcentratorFaults faults;
        int result;
    };
    // ConcentratorFaults is brace-initialised by position; the failing case sets only the third
    // field.
    const std::vector<Case> cases = {
        {"uploaded", {}, 2},
        {"a data block not acknowledged", {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        SimConcentratorLine line;
        line.sim->setFaults(c.faults);
        ConcentratorRig rig;
        rig.open();
        const fs::path text = dir / "slaves.txt";
        writeText(text, "5;1234;ABC;01;02;03\n7;99;XYZ;02;03;04\n");
        rig.v.s_ZentraleMemoryImage = text.string();
        // The upload converts the list into a .BIN beside it and sends it under the fixed name
        // slavlist.bin. It leaves no .BIN behind, whether it succeeds (2) or aborts (0).
        EXPECT_EQ(rig.z.zentrale_TransferMemoryUpload(), c.result);
        EXPECT_FALSE(fs::exists(dir / "slaves.BIN"));
        EXPECT_EQ(line.sim->uploadedName(), "slavlist.bin");
        if (c.result == 2) {
            Bytes expected = sim::fromHex("05341200000443010203202020202020"
                                          "0799000000633A020304202020202020");
            // The uploaded file is the 32 bytes of the two records followed by fill up to one
            // 1024-byte block.
            expected.resize(1024, sim::kYFill);
            EXPECT_EQ(line.sim->uploadedFile(), expected);
            EXPECT_TRUE(line.sim->uploadComplete());
        } else {
            EXPECT_TRUE(line.sim->cancelled());
        }
    }
}

TEST(MemoryTransfer, UploadOfABrokenListSendsNothing) {
    TempFolder dir;
    const fs::path text = dir.write("slaves.txt", "5;1234;ABC\n");
    SimConcentratorLine line;
    ConcentratorRig rig;
    rig.open();
    rig.v.s_ZentraleMemoryImage = text.string();
    // The list does not convert, so the call returns 1 before any command goes out to the
    // concentrator.
    EXPECT_EQ(rig.z.zentrale_TransferMemoryUpload(), 1);
    EXPECT_TRUE(line.sim->commands().empty());
}

TEST(MemoryTransfer, DownloadEndToEnd) {
    const Bytes dataA{0x01, 0x02, 0x03};
    const Bytes dataB(200, 0x42);
    // The 0xEE byte after each record is stray data that the conversion must skip.
    Bytes image = imageRecord("ABCDEF", "GHIJ", 1, dataA);
    for (int i = 0; i < 6; ++i) {  // spans several 1K blocks
        const Bytes record = imageRecord("KLMNOP", "QRST", static_cast<uint8_t>(10 + i), dataB);
        image.insert(image.end(), record.begin(), record.end());
        image.push_back(0xEE);
    }
    std::string lines = imageLine("ABCDEF", "GHIJ", 1, dataA);
    for (int i = 0; i < 6; ++i) lines += imageLine("KLMNOP", "QRST", static_cast<uint8_t>(10 + i), dataB);

    struct Case {
        const char* name;
        sim::ConcentratorFaults faults;
        int result;
        int naks;
    };
    // With the first fault field at 2 the transfer still succeeds after two NAKs. At 5 it ends
    // with 2 after only four NAKs and leaves the text untouched.
    const std::vector<Case> cases = {
        {"downloaded", {}, 3, 0},
        {"two bad blocks are sent again", {2, 0, 0}, 3, 2},
        {"a block repeated after a lost ACK is kept once", {0, 1, 0}, 3, 0},
        {"five bad blocks end the transfer", {5, 0, 0}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        SimConcentratorLine line;
        line.sim->setMemoryImage(image);
        line.sim->setFaults(c.faults);
        ConcentratorRig rig;
        rig.open();
        const fs::path text = dir / "image.txt";
        writeText(text, "before");
        rig.v.s_ZentraleMemoryImage = text.string();
        EXPECT_EQ(rig.z.zentrale_TransferMemory(), c.result);
        EXPECT_EQ(line.sim->nakCount(), c.naks);
        EXPECT_FALSE(fs::exists(dir / "image.BIN"));
        // Success rewrites the text with one line per record, in image order; failure keeps the
        // old content.
        EXPECT_EQ(readText(text), c.result == 3 ? lines : "before");
    }
}

// The concentrator does not answer the first command of a transfer, or
// answers it otherwise than asked.
TEST(MemoryTransfer, Refusals) {
    TempFolder dir;
    const fs::path text = dir / "slaves.txt";
    struct Case {
        const char* name;
        bool upload;
        std::string answer;
        int result;
    };
    const std::vector<Case> cases = {
        {"upload, no answer", true, "", 1},
        {"upload, not asked for the file", true, "1B1B1B300D", 3},
        {"upload, other answer", true, "1B1B1B310D", 0},
        {"download, no answer", false, "", 0},
        {"download, not confirmed", false, "1B1B1B140D", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scripted line lets each case set the reply byte for byte. s_Retries is 1, and each
        // case checks that exactly one write went out, so the first command is not repeated.
        ovtest::ScopedScriptedSerial serial;
        ConcentratorRig rig;
        rig.open();
        rig.v.s_Retries = 1;
        writeText(text, "5;1234;ABC;01;02;03\n");
        rig.v.s_ZentraleMemoryImage = c.upload ? text.string() : "/nonexistent/image.txt";
        serial.line().queueReplyHex(c.answer);
        EXPECT_EQ(c.upload ? rig.z.zentrale_TransferMemoryUpload() : rig.z.zentrale_TransferMemory(), c.result);
        EXPECT_FALSE(fs::exists(dir / "slaves.BIN"));
        EXPECT_EQ(serial.line().writes().size(), 1u);
    }
}

}  // namespace
