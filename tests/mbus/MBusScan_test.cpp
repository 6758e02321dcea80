// Secondary selection, address writes, baud-rate switch and scans of the
// M-Bus layer, on a scripted line served by simulated meters on one bus, with
// a manual clock so that silent addresses and pauses cost no real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "activex/OrvexTypes.h"
#include "mbus/CommLayer.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/mbus/MBusTestRig.h"
#include "tests/sim/SimBus.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"

namespace {

using sim::Bytes;

// Only address and identification are set; the scan entries below show the values the other fields
// take for such meters: manufacturer ABC, version 1, medium 4, 2400 bit/s.
sim::MeterConfig meterAt(uint8_t address, uint32_t identification) {
    sim::MeterConfig config;
    config.primaryAddress = address;
    config.identification = identification;
    return config;
}

// Simulated meters on one bus behind the scripted line.
class MBusScanTest : public ovtest::MBusTestRig {
protected:
    void SetUp() override {
        MBusTestRig::SetUp();
        // Attaching the bus lets the simulated meters hear the layer's writes and answer them;
        // meters added later join the same bus.
        bus_.attach(line());
        // Every monitor trace is kept so tests can pick them out by prefix.
        layer_.SetMonitorSink([this](const std::string& text) { traces_.push_back(text); });
    }

    // The identification patterns of the selections on the wire, in order.
    std::vector<std::string> selectionsSent() const {
        std::vector<std::string> ids;
        for (const Bytes& frame : bus_.frames()) {
            // Selections are long frames (68 at byte 0) with CI 52 at byte 6 and at least 15
            // bytes; other frames, such as REQ_UD2, are skipped.
            if (frame.size() < 15 || frame[0] != 0x68 || frame[6] != 0x52) continue;
            // Bytes 7 to 10 hold the identification least significant first; reversing them gives
            // the written form, so 78 56 34 12 becomes 12345678.
            ids.push_back(sim::toHex({frame[10], frame[9], frame[8], frame[7]}));
        }
        return ids;
    }

    // Monitor traces starting with `prefix`, without it.
    std::vector<std::string> traces(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& trace : traces_)
            if (trace.rfind(prefix, 0) == 0) found.push_back(trace.substr(prefix.size()));
        return found;
    }

    // The scan entries, one text each ("5;12345678;ABC;1;4;2400;FFFFFFFF;").
    std::vector<std::string> scanEntries() const {
        std::vector<std::string> entries;
        std::string entry;
        int fields = 0;
        for (char c : v_.s_ScanResult) {
            entry += c;
            // Seven fields when the entry has one fabrication number.
            if (c == ';' && ++fields == 7) {
                entries.push_back(entry);
                entry.clear();
                fields = 0;
            }
        }
        // A tail with fewer than seven fields, such as a left-over text, becomes an entry of its
        // own, so a result the scan failed to clear would show.
        if (!entry.empty()) entries.push_back(entry);
        return entries;
    }

    sim::SimBus bus_;
    std::vector<std::string> traces_;
};

// ------------------------------------------------------------------ frames

TEST_F(MBusScanTest, FramesGoOutByteForByte) {
    struct Case {
        const char* name;
        std::function<void(TVariables&, TBlvMBus_MBusLayer&)> send;
        std::string frame;
    };
    // Selections go to address FD (253) with CI 52, then identification, manufacturer, version and
    // medium, the multi-byte fields low byte first. The extended selection then adds the
    // fabrication number, reversed as well.
    const std::vector<Case> cases = {
        {"selection with wildcards",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_SecondaryID = "12345678";
             v.s_SecondaryManufacturer = "FFFF";
             v.s_SecondaryVersion = "FF";
             v.s_SecondaryMedium = "FF";
             m.SelectSecondary();
         },
         "680B0B6853FD5278563412FFFFFFFFB216"},
        {"selection with the fabrication number",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_SecondaryID = "12345678";
             v.s_SecondaryManufacturer = "0443";
             v.s_SecondaryVersion = "01";
             v.s_SecondaryMedium = "07";
             v.s_FabricationNumber = "11223344";
             m.SelectSecondaryExt();
         },
         "6811116853FD5278563412430401070C78443322113316"},
        {"secondary address write, padded",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_PrimaryAddress = 5;
             // Short fields are left-padded with zeros: 1234 goes out as 34 12 00 00, and version
             // 1 as 01.
             v.s_SecondaryID = "1234";
             v.s_SecondaryManufacturer = "0443";
             v.s_SecondaryVersion = "1";
             v.s_SecondaryMedium = "7";
             m.WriteSecondaryAddress();
         },
         "680D0D6853055107793412000043040107BE16"},
        {"identification write, padded",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_PrimaryAddress = 5;
             v.s_SecondaryID = "1234";
             m.WriteIdentificationNumber();
         },
         "680909685305510C79341200007416"},
        {"primary address write",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_PrimaryAddress = 5;
             // The address write goes to the current address 5 and carries the new address 0A.
             m.SetPrimaryAddress(10);
         },
         "68060668530551017A0A2E16"},
    };
    // One attempt each, since no meter is on the bus to answer.
    v_.s_Retries = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line().clearWrites();
        c.send(v_, layer_);
        EXPECT_EQ(writtenHex(), std::vector<std::string>{c.frame});
    }
    // The writes leave the identification padded, the address write the address.
    EXPECT_EQ(v_.s_SecondaryID, "00001234");
    EXPECT_EQ(v_.s_PrimaryAddress, 5);
}

TEST_F(MBusScanTest, BaudrateSwitchCarriesTheCodeOfEachRate) {
    // C 73 to address FE, with CI B8 to BD for 300 up to 9600 bit/s; the checksum for 300 is 73 +
    // FE + B8 = 0x229, kept as 29.
    const std::pair<int, std::string> rates[] = {
        {300, "6803036873FEB82916"},  {600, "6803036873FEB92A16"},  {1200, "6803036873FEBA2B16"},
        {2400, "6803036873FEBB2C16"}, {4800, "6803036873FEBC2D16"}, {9600, "6803036873FEBD2E16"},
    };
    v_.s_Retries = 1;
    v_.s_PrimaryAddress = 254;
    for (const auto& [rate, frame] : rates) {
        SCOPED_TRACE(rate);
        line().clearWrites();
        v_.s_NewBaudrate = rate;
        EXPECT_TRUE(layer_.SwitchBaudrate());
        EXPECT_EQ(writtenHex(), std::vector<std::string>{frame});
        EXPECT_EQ(v_.s_Baudrate, 2400);  // nobody acknowledged
    }
}

TEST_F(MBusScanTest, InvalidRequestsAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::function<void(TVariables&, TBlvMBus_MBusLayer&)> send;
    };
    // Valid selection fields, so each case can break exactly one of them.
    auto selectionFields = [](TVariables& v) {
        v.s_SecondaryID = "12345678";
        v.s_SecondaryManufacturer = "FFFF";
        v.s_SecondaryVersion = "FF";
        v.s_SecondaryMedium = "FF";
        v.s_FabricationNumber = "FFFFFFFF";
    };
    const std::vector<Case> cases = {
        {"switch to 19200 bit/s",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_NewBaudrate = 19200;
             EXPECT_FALSE(m.SwitchBaudrate());
         }},
        {"switch to 0 bit/s",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_NewBaudrate = 0;
             EXPECT_FALSE(m.SwitchBaudrate());
         }},
        {"selection of 7 digits",
         [&](TVariables& v, TBlvMBus_MBusLayer& m) {
             selectionFields(v);
             v.s_SecondaryID = "1234567";
             EXPECT_EQ(m.SelectSecondary(), SELECT_NO_ANSWER);
         }},
        {"selection with a short manufacturer",
         [&](TVariables& v, TBlvMBus_MBusLayer& m) {
             selectionFields(v);
             v.s_SecondaryManufacturer = "443";
             EXPECT_EQ(m.SelectSecondary(), SELECT_NO_ANSWER);
         }},
        {"extended selection with a bad fabrication number",
         [&](TVariables& v, TBlvMBus_MBusLayer& m) {
             selectionFields(v);
             v.s_FabricationNumber = "1122334G";
             EXPECT_EQ(m.SelectSecondaryExt(), SELECT_NO_ANSWER);
         }},
        {"identification of 9 digits",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_SecondaryID = "123456789";
             m.WriteIdentificationNumber();
         }},
        {"secondary address with a version of 3 digits",
         [](TVariables& v, TBlvMBus_MBusLayer& m) {
             v.s_SecondaryID = "12345678";
             v.s_SecondaryManufacturer = "0443";
             v.s_SecondaryVersion = "100";
             v.s_SecondaryMedium = "07";
             m.WriteSecondaryAddress();
         }},
        {"primary address 256", [](TVariables&, TBlvMBus_MBusLayer& m) { m.SetPrimaryAddress(256); }},
    };
    // With a default meter listening, an empty write list proves the request was refused before
    // sending rather than lost.
    bus_.addMeter(sim::MeterConfig{});  // would acknowledge anything that went out
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v_.s_PrimaryAddress = 254;
        v_.s_AnswerStatus = ANSWER_PENDING;
        c.send(v_, layer_);
        EXPECT_TRUE(writtenHex().empty());
        // Every refusal ends with status none and an internal error, and neither the stored rate
        // nor the line rate moves.
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
        EXPECT_EQ(v_.s_ReceiveError, ERR_INTERNAL_ERROR);
        EXPECT_EQ(v_.s_Baudrate, 2400);
        EXPECT_EQ(line().settings().baudrate, 2400);
    }
}

// --------------------------------------------------------------- selection

TEST_F(MBusScanTest, SelectionIsJudgedByItsAnswer) {
    struct Case {
        const char* name;
        std::string answer;  // to every attempt
        TSelectResult result;
    };
    // A complete, valid RSP_UD, which still counts as a collision when it answers a selection.
    const std::string rspUd = sim::toHex(sim::encodeLong(0x08, 0xFD, 0x72, Bytes(12, 0)));
    const Case cases[] = {
        {"acknowledged", "E5", SELECT_ACKNOWLEDGED},
        {"acknowledged twice at once", "E5E5", SELECT_ACKNOWLEDGED},
        {"garbled by a collision", "C5", SELECT_COLLISION},
        {"a broken long frame", "680F0F68", SELECT_COLLISION},
        {"a whole long frame", rspUd, SELECT_COLLISION},
        {"no answer", "", SELECT_NO_ANSWER},
    };
    v_.s_SecondaryID = "1234FFFF";
    v_.s_SecondaryManufacturer = "FFFF";
    v_.s_SecondaryVersion = "FF";
    v_.s_SecondaryMedium = "FF";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same answer to every attempt, taken from the current case by reference.
        line().setResponder([&c](const ovtest::ScriptedWrite&) { return ovtest::hexBytes(c.answer); });
        v_.s_PrimaryAddress = 5;
        EXPECT_EQ(layer_.SelectSecondary(), c.result);
        // Selection talks to address 253 and leaves it set there, replacing the 5 set above.
        EXPECT_EQ(v_.s_PrimaryAddress, 253);
        // Whatever the answer, the extra-byte flag is clear at the end.
        EXPECT_FALSE(v_.s_ReadExtraByte);
    }
}

TEST_F(MBusScanTest, SelectedMeterAnswersAtTheSelectionAddress) {
    sim::MeterConfig config = meterAt(5, 0x12345678);
    config.fabricationNumber = 0x00004711;
    sim::SimMeter& meter = bus_.addMeter(config);
    bus_.addMeter(meterAt(6, 0x87654321));
    // F digits are wildcards: 1234FFFF matches 12345678 but not 87654321, and medium 04 must match
    // too.
    v_.s_SecondaryID = "1234FFFF";
    v_.s_SecondaryManufacturer = "0443";
    v_.s_SecondaryVersion = "FF";
    v_.s_SecondaryMedium = "04";
    ASSERT_EQ(layer_.SelectSecondary(), SELECT_ACKNOWLEDGED);
    EXPECT_TRUE(meter.selected());
    // REQ_UD2 then goes to 253, where only the selected meter answers.
    layer_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    EXPECT_EQ(v_.s_DeviceID, "12345678");

    // The fabrication number narrows the selection.
    v_.s_FabricationNumber = "00004712";
    // 00004712 differs from the meter's 00004711, so nobody answers and the earlier selection is
    // dropped.
    EXPECT_EQ(layer_.SelectSecondaryExt(), SELECT_NO_ANSWER);
    EXPECT_FALSE(meter.selected());
    // A trailing F wildcard matches 00004711 again.
    v_.s_FabricationNumber = "0000471F";
    EXPECT_EQ(layer_.SelectSecondaryExt(), SELECT_ACKNOWLEDGED);
    layer_.SendREQUD2();
    layer_.AppendScanResult();
    // The entry carries the real fabrication number read back, not the pattern.
    EXPECT_EQ(v_.s_ScanResult, "5;12345678;ABC;1;4;2400;00004711;");
}

// -------------------------------------------------- writes and baud rate

TEST_F(MBusScanTest, WritesChangeTheMeter) {
    sim::SimMeter& meter = bus_.addMeter(meterAt(5, 0x12345678));
    v_.s_PrimaryAddress = 5;

    // Fields are padded as in the frame test; the meter stores the new identification,
    // manufacturer, version and medium.
    v_.s_SecondaryID = "87654321";
    v_.s_SecondaryManufacturer = "2C2D";
    v_.s_SecondaryVersion = "2";
    v_.s_SecondaryMedium = "7";
    layer_.WriteSecondaryAddress();
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
    sim::MeterConfig now = meter.current();
    EXPECT_EQ(now.identification, 0x87654321u);
    EXPECT_EQ(now.manufacturer, 0x2C2D);
    EXPECT_EQ(now.version, 2);
    EXPECT_EQ(now.medium, 7);

    v_.s_SecondaryID = "4711";
    layer_.WriteIdentificationNumber();
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
    // The field keeps its zero-padded form.
    EXPECT_EQ(v_.s_SecondaryID, "00004711");
    EXPECT_EQ(meter.current().identification, 0x00004711u);

    layer_.SetPrimaryAddress(10);
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
    // The write leaves the address the layer talks to unchanged.
    EXPECT_EQ(v_.s_PrimaryAddress, 5);
    layer_.SendREQUD2();
    EXPECT_EQ(v_.s_ReceiveError, ERR_TIMEOUT);  // nobody at 5 any more
    v_.s_PrimaryAddress = 10;
    layer_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    EXPECT_EQ(v_.s_DeviceID, "00004711");
    EXPECT_EQ(v_.s_A_Field, 10);
}

TEST_F(MBusScanTest, WriteWithoutAnAnswerShowsTheTimeout) {
    v_.s_PrimaryAddress = 5;
    layer_.SetPrimaryAddress(10);
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
    EXPECT_EQ(v_.s_ReceiveError, ERR_TIMEOUT);
    EXPECT_EQ(writtenHex().size(), 3u);  // every attempt
}

TEST_F(MBusScanTest, AcknowledgedSwitchMovesMeterAndPort) {
    v_.s_Baudrate = 9600;
    // Port and meter both start at 9600 bit/s, so the switch request can be heard.
    ASSERT_EQ(comm_.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    sim::MeterConfig config = meterAt(5, 0x12345678);
    config.baudrate = 9600;
    sim::SimMeter& meter = bus_.addMeter(config);
    v_.s_PrimaryAddress = 5;
    v_.s_NewBaudrate = 2400;
    line().clearWrites();
    // The request goes out at 9600; on acknowledgement the layer moves its own rate and the port
    // to 2400.
    ASSERT_TRUE(layer_.SwitchBaudrate());
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
    EXPECT_EQ(meter.current().baudrate, 2400);
    EXPECT_EQ(v_.s_Baudrate, 2400);
    EXPECT_EQ(line().settings().baudrate, 2400);

    line().clearWrites();
    layer_.SendREQUD2();
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    // Reads through the shared line to see the settings each write was made at.
    const std::vector<ovtest::ScriptedWrite> writes = serial_.sharedLine()->writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].settings.baudrate, 2400);
}

TEST_F(MBusScanTest, UnansweredSwitchLeavesTheSpeed) {
    v_.s_Baudrate = 9600;
    ASSERT_EQ(comm_.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    sim::MeterConfig config = meterAt(5, 0x12345678);  // listens at 2400 bit/s: hears nothing
    sim::SimMeter& meter = bus_.addMeter(config);
    v_.s_PrimaryAddress = 5;
    v_.s_NewBaudrate = 2400;
    // Returns true once the request is sent, even though no acknowledgement came.
    EXPECT_TRUE(layer_.SwitchBaudrate());
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
    EXPECT_EQ(v_.s_ReceiveError, ERR_TIMEOUT);
    EXPECT_EQ(v_.s_Baudrate, 9600);
    EXPECT_EQ(line().settings().baudrate, 9600);
    EXPECT_EQ(meter.current().baudrate, 2400);
}

// ------------------------------------------------------------------- scans

TEST_F(MBusScanTest, NextWildcardDigitAdvancesAndCarries) {
    struct Case {
        std::string candidate;
        int depth;
        std::string next;
        int nextDepth;
    };
    // depth counts the fixed leading digits. The digit at depth − 1 steps up; at 9 it turns back
    // to F and the carry moves one digit left. So 129FFFFF at depth 3 becomes 13FFFFFF at depth 2,
    // 199FFFFF carries twice to 2FFFFFFF at depth 1, and 99999999 ends at all F with depth 0.
    const Case cases[] = {
        {"0FFFFFFF", 1, "1FFFFFFF", 1}, {"8FFFFFFF", 1, "9FFFFFFF", 1}, {"9FFFFFFF", 1, "FFFFFFFF", 0},
        {"120FFFFF", 3, "121FFFFF", 3}, {"129FFFFF", 3, "13FFFFFF", 2}, {"199FFFFF", 3, "2FFFFFFF", 1},
        {"12345670", 8, "12345671", 8}, {"12345699", 8, "123457FF", 6}, {"99999999", 8, "FFFFFFFF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidate);
        std::string candidate = c.candidate;
        int depth = c.depth;
        layer_.NextWildcardDigit(candidate, depth);
        EXPECT_EQ(candidate, c.next);
        EXPECT_EQ(depth, c.nextDepth);
    }
}

TEST_F(MBusScanTest, SecondaryScanOfAnEmptyBusSendsTenSelections) {
    // One attempt per selection; with no meter every selection is silent, so the scan never goes
    // deeper than the first digit.
    v_.s_Retries = 1;
    EXPECT_EQ(layer_.SecondaryScan(false), 1);
    EXPECT_EQ(selectionsSent(), (std::vector<std::string>{"0FFFFFFF", "1FFFFFFF", "2FFFFFFF", "3FFFFFFF",
                                                            "4FFFFFFF", "5FFFFFFF", "6FFFFFFF", "7FFFFFFF",
                                                            "8FFFFFFF", "9FFFFFFF"}));
    EXPECT_EQ(bus_.frames().size(), 10u);  // no REQ_UD2
    EXPECT_TRUE(v_.s_ScanResult.empty());
    // A secondary scan leaves the selection address 253 and its last pattern in the fields.
    EXPECT_EQ(v_.s_PrimaryAddress, 253);
    EXPECT_EQ(v_.s_SecondaryID, "9FFFFFFF");
}

TEST_F(MBusScanTest, SecondaryScanFindsMetersSharingLeadingDigits) {
    bus_.addMeter(meterAt(5, 0x12345678));
    bus_.addMeter(meterAt(6, 0x12987654));
    // A stale result, which must not appear among the entries.
    v_.s_ScanResult = "left over;";
    EXPECT_EQ(layer_.SecondaryScan(false), 1);
    EXPECT_EQ(scanEntries(), (std::vector<std::string>{"5;12345678;ABC;1;4;2400;FFFFFFFF;",
                                                        "6;12987654;ABC;1;4;2400;FFFFFFFF;"}));
    // Collisions at the shared first and second digits, both found at depth 3,
    // then the carries back to depth 2 and 1 up to "9FFFFFFF".
    std::vector<std::string> expected = {"0FFFFFFF", "1FFFFFFF", "10FFFFFF", "11FFFFFF", "12FFFFFF"};
    // After 12FFFFFF collides, the third digit runs 0 to 9, and 123 and 129 each reach one meter.
    for (char d = '0'; d <= '9'; ++d) expected.push_back(std::string("12") + d + "FFFFF");
    // Then the carries step the second digit on from 3 and the first digit on from 2.
    for (char d = '3'; d <= '9'; ++d) expected.push_back(std::string("1") + d + "FFFFFF");
    for (char d = '2'; d <= '9'; ++d) expected.push_back(std::string(1, d) + "FFFFFFF");
    // Retries repeat each selection frame, so runs of equal patterns are collapsed to one per
    // selection.
    std::vector<std::string> distinct = selectionsSent();
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());  // attempts of one selection
    EXPECT_EQ(distinct, expected);
    EXPECT_EQ(traces("9;"), (std::vector<std::string>{"1FFFFFFF", "12FFFFFF"}));
    EXPECT_EQ(traces("8;"), (std::vector<std::string>{"123FFFFF", "129FFFFF"}));
    // Both meters acknowledge two selections, and garble three attempts of each REQ_UD2 after them.
    EXPECT_EQ(bus_.collisions(), 8);
}

TEST_F(MBusScanTest, EqualSecondaryAddressesAreToldApartByFabricationNumber) {
    sim::MeterConfig first = meterAt(5, 0x12345678);
    first.fabricationNumber = 0x00001111;
    sim::MeterConfig second = meterAt(6, 0x12345678);
    second.fabricationNumber = 0x00002222;
    bus_.addMeter(first);
    bus_.addMeter(second);
    v_.s_Retries = 1;

    // Without fabrication numbers the full identification still collides, so neither meter is
    // listed and a 10; trace names it.
    EXPECT_EQ(layer_.SecondaryScan(false), 1);
    EXPECT_TRUE(v_.s_ScanResult.empty());
    EXPECT_EQ(traces("10;"), std::vector<std::string>{"12345678"});

    traces_.clear();
    // With fabrication numbers the scan goes on into the fabrication number under that
    // identification, finding each meter at a pattern with four fixed digits.
    EXPECT_EQ(layer_.SecondaryScan(true), 1);
    EXPECT_EQ(scanEntries(), (std::vector<std::string>{"5;12345678;ABC;1;4;2400;00001111;",
                                                        "6;12345678;ABC;1;4;2400;00002222;"}));
    EXPECT_EQ(traces("13;"), (std::vector<std::string>{"12345678;00001FFF", "12345678;00002FFF"}));
    EXPECT_TRUE(traces("10;").empty());
    // The fabrication pattern ends back at all wildcards.
    EXPECT_EQ(v_.s_FabricationNumber, "FFFFFFFF");
}

TEST_F(MBusScanTest, PrimaryScanFindsTheMeterAndRestoresTheAddress) {
    bus_.addMeter(meterAt(5, 0x12345678));
    // A non-default address, so the check below proves the scan restores it.
    v_.s_PrimaryAddress = 77;
    v_.s_Retries = 1;
    v_.s_ScanResult = "left over;";
    EXPECT_EQ(layer_.PrimaryScan(), 1);
    EXPECT_EQ(v_.s_ScanResult, "5;12345678;ABC;1;4;2400;FFFFFFFF;");
    EXPECT_EQ(v_.s_PrimaryAddress, 77);
    // One REQ_UD2 to each address from 0 to 250.
    const std::vector<Bytes> frames = bus_.frames();
    // Addresses 0 to 250 each get one REQ_UD2 with one attempt.
    ASSERT_EQ(frames.size(), 251u);
    for (size_t address = 0; address < frames.size(); ++address)
        EXPECT_EQ(frames[address], sim::encodeShort(0x7B, static_cast<uint8_t>(address)));
    // A 5; trace reports the found address.
    EXPECT_EQ(traces("5;"), std::vector<std::string>{"5"});
}

TEST_F(MBusScanTest, PrimaryScanPausesWhereMetersCollide) {
    bus_.addMeter(meterAt(9, 0x11111111));
    // The two meters at 9 garble each other's answer, so address 9 gets a 6; trace and no entry,
    // while the lone meter at 12 is listed.
    bus_.addMeter(meterAt(9, 0x22222222));
    bus_.addMeter(meterAt(12, 0x33333333));
    v_.s_Retries = 1;
    EXPECT_EQ(layer_.PrimaryScan(), 1);
    EXPECT_EQ(traces("6;"), std::vector<std::string>{"9"});
    EXPECT_EQ(v_.s_ScanResult, "12;33333333;ABC;1;4;2400;FFFFFFFF;");
}

TEST_F(MBusScanTest, CancelStopsAScan) {
    struct Case {
        const char* name;
        std::function<int(TBlvMBus_MBusLayer&)> scan;
        size_t framesBeforeCancel;
    };
    // Cancel is raised inside the frame of the given number; the scan returns 0 and writes nothing
    // after it.
    const Case cases[] = {
        {"primary", [](TBlvMBus_MBusLayer& m) { return m.PrimaryScan(); }, 10},
        {"secondary", [](TBlvMBus_MBusLayer& m) { return m.SecondaryScan(false); }, 3},
        {"secondary with fabrication numbers", [](TBlvMBus_MBusLayer& m) { return m.SecondaryScan(true); }, 3},
    };
    v_.s_Retries = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line().clearWrites();
        // Cleared per round, since the previous round left it set.
        v_.CancelInProgress = false;
        v_.s_PrimaryAddress = 77;
        size_t frames = 0;
        // The cancel arrives while the frame is on the line.
        line().setResponder([&](const ovtest::ScriptedWrite&) {
            if (++frames == c.framesBeforeCancel) v_.CancelInProgress = true;
            return std::vector<uint8_t>{};
        });
        EXPECT_EQ(c.scan(layer_), 0);
        EXPECT_EQ(writtenHex().size(), c.framesBeforeCancel);
    }
    // After the loop this reflects the last case, a secondary scan, which leaves 253 in place even
    // when cancelled.
    EXPECT_EQ(v_.s_PrimaryAddress, 253);
    v_.CancelInProgress = false;
}

TEST_F(MBusScanTest, CancelledPrimaryScanRestoresTheAddress) {
    v_.s_Retries = 1;
    v_.s_PrimaryAddress = 77;
    // Cancel is already raised before the scan starts.
    v_.CancelInProgress = true;
    EXPECT_EQ(layer_.PrimaryScan(), 0);
    EXPECT_TRUE(writtenHex().empty());
    // Even a scan that sends nothing restores the starting address.
    EXPECT_EQ(v_.s_PrimaryAddress, 77);
}

}  // namespace
