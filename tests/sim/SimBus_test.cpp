// Meters on one simulated bus: merged answers, secondary selection with
// wildcards, the address and identity writes and the baud-rate switch.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/SimBus.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMemoryMeter.h"
#include "tests/sim/SimMeter.h"

namespace {

using sim::Bytes;
using sim::fromHex;
using sim::toHex;

// Drives single meters directly, and meters on a SimBus, with hex-coded frames and checks their
// answers as hex text. parse turns encoded bytes into a sim::Frame. answer turns a meter's
// optional reply into text. selection builds a long frame to address 253 from fields written as
// printed, reversing them byte by byte. The tests cover merging of simultaneous answers, wildcard
// secondary selection, writes to identity and address, the baud-rate switch, and a memory meter
// with an injected checksum fault.
sim::Frame parse(const Bytes& bytes) {
    sim::FrameReader reader;
    for (uint8_t b : bytes)
        if (reader.feed(b) == sim::FrameReader::Event::Frame) return reader.frame();
    // Reached when the reader never reports a complete frame, as with a truncated encoding, so the
    // failure names the offending bytes.
    throw std::invalid_argument("no frame in " + toHex(bytes));
}

// No answer becomes the empty string, which the tests use to mean silence.
std::string answer(sim::SimMeter& meter, const Bytes& frame) {
    const std::optional<Bytes> bytes = meter.answerTo(parse(frame));
    return bytes ? toHex(*bytes) : "";
}

// A selection to 253: identification, manufacturer, version, medium as
// printed, optionally the fabrication number.
Bytes selection(const std::string& id, const std::string& manufacturer, const std::string& version,
                const std::string& medium, const std::string& fabrication = "") {
    // Printed values are most significant byte first and the frame carries them least significant
    // first, so "12345678" becomes 78 56 34 12.
    auto reversed = [](const std::string& hex) {
        Bytes bytes = fromHex(hex);
        return Bytes(bytes.rbegin(), bytes.rend());
    };
    Bytes data = reversed(id);
    for (uint8_t b : reversed(manufacturer)) data.push_back(b);
    // Version and medium each take only the first byte of their hex text.
    data.push_back(fromHex(version)[0]);
    data.push_back(fromHex(medium)[0]);
    if (!fabrication.empty()) {
        // The fabrication number follows as its own record: two fixed bytes, then the reversed
        // number. Without it the data is 4+2+1+1 = 8 bytes; with it, 14.
        data.push_back(0x0C);
        data.push_back(0x78);
        for (uint8_t b : reversed(fabrication)) data.push_back(b);
    }
    return sim::encodeLong(0x53, 0xFD, 0x52, data);
}

// A read at 253. Only a selected meter answers it, which gives the selection tests a second check
// of the selection state.
const Bytes kReqUd2At253 = sim::encodeShort(0x7B, 0xFD);

TEST(SimBusTest, AnswersMergeAsOnTheWire) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        std::string merged;
    };
    // The expected values follow a bitwise AND at each byte position, with the length of the
    // longest answer. E5&1A gives 00. In the last case 68&E5&F0 gives 60, 04&F0 gives 00, and the
    // lone F0 stays.
    const Case cases[] = {
        {"nobody", {}, ""},
        {"one", {"E5"}, "E5"},
        {"two acknowledgements look like one", {"E5", "E5"}, "E5"},
        {"zeros win", {"E5", "1A"}, "00"},
        {"a longer answer keeps its tail", {"6804", "E5", "F0F0F0"}, "6000F0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> answers;
        for (const std::string& a : c.answers) answers.push_back(fromHex(a));
        EXPECT_EQ(toHex(sim::SimBus::merge(answers)), c.merged);
    }
}

TEST(SimBusTest, SelectionMatchesWithWildcards) {
    struct Case {
        const char* name;
        Bytes frame;
        bool selected;
    };
    // An F nibble matches any digit, so 1F3F5F7F matches identification 12345678 while 1F3F5F7E
    // fails on its last digit. FF43 matches manufacturer 0443 on its low byte only. The default
    // MeterConfig must match 12345678, 0443, 01 and 04 for the first case to hold.
    const Case cases[] = {
        {"all fields", selection("12345678", "0443", "01", "04"), true},
        {"all wildcards", selection("FFFFFFFF", "FFFF", "FF", "FF"), true},
        {"wildcard digits", selection("1F3F5F7F", "FFFF", "FF", "FF"), true},
        {"one digit differs", selection("1F3F5F7E", "FFFF", "FF", "FF"), false},
        {"manufacturer byte wildcard", selection("12345678", "FF43", "FF", "FF"), true},
        {"manufacturer differs", selection("12345678", "0444", "FF", "FF"), false},
        {"version differs", selection("12345678", "FFFF", "02", "FF"), false},
        {"medium differs", selection("12345678", "FFFF", "FF", "07"), false},
        {"fabrication number", selection("12345678", "FFFF", "FF", "FF", "00004711"), true},
        {"fabrication number wildcards", selection("12345678", "FFFF", "FF", "FF", "0000FFF1"), true},
        {"fabrication number differs", selection("12345678", "FFFF", "FF", "FF", "00004712"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MeterConfig config;
        // The fabrication cases compare against this value; 0000FFF1 still matches through its F
        // digits.
        config.fabricationNumber = 0x00004711;
        sim::SimMeter meter(config);
        meter.setSelected(!c.selected);  // a selection that misses deselects
        EXPECT_EQ(answer(meter, c.frame), c.selected ? "E5" : "");
        EXPECT_EQ(meter.selected(), c.selected);
        // A selected meter answers the read at 253 with data and an unselected one stays silent.
        EXPECT_EQ(answer(meter, kReqUd2At253).empty(), !c.selected);
    }
}

TEST(SimBusTest, MeterWithoutFabricationNumberMatchesOnlyItsWildcard) {
    sim::SimMeter meter(sim::MeterConfig{});
    // The default config has no fabrication number, so only the all-F fabrication field selects it
    // and any concrete digit fails.
    EXPECT_EQ(answer(meter, selection("12345678", "FFFF", "FF", "FF", "FFFFFFFF")), "E5");
    EXPECT_EQ(answer(meter, selection("12345678", "FFFF", "FF", "FF", "0FFFFFFF")), "");
    // A selection of another length is not one: the meter stays as it was.
    meter.setSelected(true);
    EXPECT_EQ(answer(meter, sim::encodeLong(0x53, 0xFD, 0x52, fromHex("78563412"))), "");
    EXPECT_TRUE(meter.selected());
}

TEST(SimBusTest, DataSendsChangeTheMeter) {
    sim::MeterConfig config;
    config.primaryAddress = 5;
    sim::SimMeter meter(config);
    // The address is read on each call, so sends after the address change go to the new address.
    auto dataSend = [&](const std::string& data) {
        return answer(meter, sim::encodeLong(0x53, meter.current().primaryAddress, 0x51, fromHex(data)));
    };
    // One write sets identification, manufacturer, version and medium, reversed like a selection's
    // fields: 21436587 gives 0x87654321.
    EXPECT_EQ(dataSend("0779" "21436587" "2D2C" "02" "07"), "E5");
    sim::MeterConfig now = meter.current();
    EXPECT_EQ(now.identification, 0x87654321u);
    EXPECT_EQ(now.manufacturer, 0x2C2D);
    EXPECT_EQ(now.version, 2);
    EXPECT_EQ(now.medium, 7);
    // A second record writes the identification alone.
    EXPECT_EQ(dataSend("0C79" "11470000"), "E5");
    EXPECT_EQ(meter.current().identification, 0x00004711u);
    // The date-time bytes are kept verbatim and read back unchanged.
    EXPECT_EQ(dataSend("046D" "0C15380A"), "E5");
    EXPECT_EQ(toHex(meter.dateTime().value_or(Bytes{})), "0C15380A");
    EXPECT_EQ(dataSend("0C79" "1147"), "");  // too short: ignored
    EXPECT_EQ(dataSend("0A79" "11470000"), "");  // unknown field
    EXPECT_EQ(dataSend("017A" "0A"), "E5");
    EXPECT_EQ(meter.current().primaryAddress, 10);
    // The old address 5 no longer gets an answer.
    EXPECT_EQ(answer(meter, sim::encodeShort(0x7B, 5)), "");
    const std::string readOut = answer(meter, sim::encodeShort(0x7B, 10));
    // Offsets count hex characters, two per byte: 10 is byte 5, the address, and 14 is byte 7,
    // where the identification starts.
    EXPECT_EQ(readOut.substr(10, 2), "0A");             // A field
    EXPECT_EQ(readOut.substr(14, 8), "11470000");       // the identification written
}

TEST(SimBusTest, BaudrateSwitchIsAcknowledgedAtTheOldRate) {
    sim::SimBus bus;
    sim::MeterConfig config;
    config.baudrate = 9600;
    sim::SimMeter& meter = bus.addMeter(config);
    const Bytes reqUd2 = sim::encodeShort(0x7B, 0xFE);
    // Sent at 2400 while the meter listens at 9600.
    EXPECT_EQ(toHex(bus.transmit(sim::encodeLong(0x73, 0xFE, 0xBB, {}), 2400)), "");  // wrong speed: unheard
    // The acknowledgement still goes out at 9600, and afterwards the meter's rate is 2400.
    EXPECT_EQ(toHex(bus.transmit(sim::encodeLong(0x73, 0xFE, 0xBB, {}), 9600)), "E5");
    EXPECT_EQ(meter.current().baudrate, 2400);
    // From now on only 2400 reaches the meter.
    EXPECT_EQ(toHex(bus.transmit(reqUd2, 9600)), "");
    EXPECT_FALSE(bus.transmit(reqUd2, 2400).empty());
    // Code B8 switches it to 300, acknowledged at the current 2400.
    EXPECT_EQ(toHex(bus.transmit(sim::encodeLong(0x73, 0xFE, 0xB8, {}), 2400)), "E5");
    EXPECT_EQ(meter.current().baudrate, 300);
    EXPECT_EQ(toHex(bus.transmit(sim::encodeLong(0x73, 0xFE, 0xBE, {}), 300)), "");  // no such code
    EXPECT_EQ(meter.current().baudrate, 300);
}

TEST(SimBusTest, SimultaneousAnswersArriveAsOneCorruptedAnswer) {
    sim::SimBus bus;
    sim::MeterConfig first;
    first.identification = 0x12345678;
    sim::MeterConfig second;
    second.identification = 0x12987654;
    sim::SimMeter& a = bus.addMeter(first);
    sim::SimMeter& b = bus.addMeter(second);

    // Both are selected by "12FFFFFF" and acknowledge as one.
    EXPECT_EQ(toHex(bus.transmit(selection("12FFFFFF", "FFFF", "FF", "FF"), 2400)), "E5");
    // Two answers at once count as a collision even though the identical E5s merge without damage.
    EXPECT_EQ(bus.collisions(), 1);
    const Bytes merged = bus.transmit(kReqUd2At253, 2400);
    EXPECT_EQ(bus.collisions(), 2);
    sim::FrameReader reader;
    int frames = 0;
    // The merged readout must not parse as any frame: the number of Frame events over its bytes is
    // zero.
    for (uint8_t byte : merged) frames += reader.feed(byte) == sim::FrameReader::Event::Frame ? 1 : 0;
    EXPECT_EQ(frames, 0);
    // Each meter sent its acknowledgement and its readout, so each has 2.
    EXPECT_EQ(a.answersSent(), 2);
    EXPECT_EQ(b.answersSent(), 2);

    // Narrowed to one: a clean answer.
    EXPECT_EQ(toHex(bus.transmit(selection("1234FFFF", "FFFF", "FF", "FF"), 2400)), "E5");
    EXPECT_FALSE(b.selected());
    const std::string single = toHex(bus.transmit(kReqUd2At253, 2400));
    // Bytes 7 to 10 hold meter a's identification, reversed.
    EXPECT_EQ(single.substr(14, 8), "78563412");
    EXPECT_EQ(bus.collisions(), 2);
    // Four frames passed on the bus, two selections and two reads, and meter a received all of
    // them.
    EXPECT_EQ(bus.frames().size(), 4u);
    EXPECT_EQ(a.receivedFrames().size(), 4u);
}

TEST(SimBusTest, MemoryMeterKeepsMakerFramesFaultsAndStandardAnswers) {
    sim::SimBus bus;
    sim::MemoryMeterConfig config;
    config.meter.primaryAddress = 3;
    config.ram = {0x10, 0x11, 0x12, 0x13};
    sim::SimMeter& meter = bus.addMeter(std::make_unique<sim::SimMemoryMeter>(config));
    // A maker frame to address 3; the expected text is located by character offset in the hex
    // answer.
    const std::string read = toHex(bus.transmit(sim::encodeLong(0x73, 3, 0xA1, fromHex("020100")), 2400));
    EXPECT_EQ(read.substr(38, 12), "0F0201001112");  // the first record: count, address, bytes
    // Standard selection still works alongside the maker frames.
    EXPECT_EQ(toHex(bus.transmit(selection("12345678", "FFFF", "FF", "FF"), 2400)), "E5");
    EXPECT_TRUE(meter.selected());
    EXPECT_EQ(toHex(bus.transmit(sim::encodeLong(0x53, 3, 0x51, fromHex("017A07")), 2400)), "E5");
    EXPECT_EQ(meter.current().primaryAddress, 7);

    // The config is reused with corruptChecksum set, and hear is called directly without a bus,
    // with an empty second argument and rate 2400.
    config.meter.faults.corruptChecksum = true;
    sim::SimMemoryMeter faulty(config);
    const std::optional<Bytes> answerOf =
        faulty.hear(parse(sim::encodeLong(0x73, 3, 0xA1, fromHex("020100"))), {}, 2400);
    ASSERT_TRUE(answerOf.has_value());
    sim::FrameReader reader;
    sim::FrameReader::Event last = sim::FrameReader::Event::None;
    // Only the final event is kept: Rejected on the last byte means the answer framed fully but
    // failed its check.
    for (uint8_t byte : *answerOf) last = reader.feed(byte);
    EXPECT_EQ(last, sim::FrameReader::Event::Rejected);
}

}  // namespace
