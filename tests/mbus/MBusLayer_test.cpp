/*
 * Exercises the M-Bus layer on a scripted serial line with the test rig's manual clock. It covers
 * frame building and refusal, answer analysis, the retry loop and the optical wake-up. The fixture
 * adds a BLV layer over the same variables and layer. It also adds a responder that answers each
 * frame from a list and logs the answer status seen at that moment. Most tests set fields of the
 * shared variables, call one layer method, then check the bytes written, the counters and the
 * verdict fields left behind. Timing checks read the manual clock, so pauses and time-outs are
 * asserted to the millisecond.
 */
#include "mbus/MBusLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "activex/OrvexTypes.h"
#include "mbus/BlvLayer.h"
#include "mbus/CommLayer.h"
#include "mbus/DataRecord.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/mbus/MBusTestRig.h"
#include "tests/sim/SimFrame.h"

namespace {

using std::chrono::milliseconds;

// The valid RSP_UD of the analysis examples: C 08, A 5, CI 72, identification
// 12345678, manufacturer 0443, version 1, medium 7, access number 42.
const std::string kValidAnswer = "680F0F6808057278563412430401072A0000000C16";

// An RSP_UD built by the simulator's own codec: the header above (with another
// identification when asked) and the data records given.
std::string rspUd(const sim::Bytes& records, uint32_t identification = 0x12345678) {
    sim::Bytes data;
    data.reserve(12 + records.size());
    // Least significant byte first, so 0x12345678 goes out as 78 56 34 12, the order kValidAnswer
    // shows.
    for (int shift : {0, 8, 16, 24}) data.push_back(static_cast<uint8_t>(identification >> shift));
    // Manufacturer 0443 low byte first, version 1, medium 7, access number 2A (42), status 00 and
    // signature 0000, which are the fields ValidAnswerFillsTheHeader expects.
    for (uint8_t byte : {0x43, 0x04, 0x01, 0x07, 0x2A, 0x00, 0x00, 0x00}) data.push_back(byte);
    for (uint8_t byte : records) data.push_back(byte);
    // C 08, A 05 and CI 72 as in kValidAnswer; encodeLong supplies start, length, checksum and
    // stop bytes around them.
    return sim::toHex(sim::encodeLong(0x08, 0x05, 0x72, data));
}

// A layer on a scripted line at 2400 bit/s, with a manual clock.
class MBusLayerTest : public ovtest::MBusTestRig {
protected:
    // Answers every frame (not the wake-up bytes) with the next text of
    // `answers`, then stays silent; records the answer status seen at each frame.
    void answerFrames(std::vector<std::string> answers) {
        // Replaces any earlier script and restarts at its first text, so a test can call this
        // again between cases.
        answers_ = std::move(answers);
        nextAnswer_ = 0;
        // Installed on the shared line, so every frame the layer writes, from any attempt, passes
        // through here.
        line().setResponder([this](const ovtest::ScriptedWrite& write) {
            // Single 0x55 bytes are wake-up traffic: they get no answer and use up no entry of the
            // list.
            if (write.bytes == std::vector<uint8_t>{0x55}) return std::vector<uint8_t>{};
            // Recorded before the answer is handed back, so it shows the status while the exchange
            // is still running; tests use it to prove the status is published only after the last
            // attempt.
            statusAtFrame_.push_back(v_.s_AnswerStatus);
            // Once the list is used up, every further frame meets silence; an empty string in the
            // list also gives silence for that one frame.
            return nextAnswer_ < answers_.size() ? ovtest::hexBytes(answers_[nextAnswer_++]) : std::vector<uint8_t>{};
        });
    }

    // Declared in the derived fixture, so the rig's variables and layer already exist when it
    // takes their addresses; BLV requests go out through that same layer and line.
    TBlvMBus_BlvLayer blv_{&v_, &layer_};
    std::vector<std::string> answers_;
    size_t nextAnswer_ = 0;
    // One entry per frame the responder saw, answered or not, in order.
    std::vector<int32_t> statusAtFrame_;
};

// ------------------------------------------------------------------ frames

TEST_F(MBusLayerTest, ExampleFramesGoOutByteForByte) {
    struct Case {
        const char* name;
        int address;
        std::function<void(TBlvMBus_MBusLayer&, TBlvMBus_BlvLayer&)> send;
        std::string frame;
    };
    // Two checksums traced: 7B + 05 = 80 in the REQ_UD2 frame, and 73 + FE + A1 + 10 + 20 + 01 =
    // 0x243 in the RAM read, kept as 43. The RAM read carries the length 16 as 10 and the address
    // 0120 as 20 01, low byte first.
    const std::vector<Case> cases = {
        {"REQ_UD2 short frame", 5, [](auto& m, auto&) { m.SendREQUD2(); }, "107B058016"},
        {"SND_NKE short frame", 5, [](auto& m, auto&) { m.SendNKE(); }, "1040054516"},
        {"primary address write", 5, [](auto& m, auto&) { m.BuildAndSendLongFrame("53", "51017A0A"); },
         "68060668530551017A0A2E16"},
        {"RAM read of 16 bytes at 0120", 254, [](auto&, auto& b) { b.ReadRAM(16, 0x0120); },
         "6806066873FEA11020014316"},
        {"EEPROM write of 0A0B at 0100", 254, [](auto&, auto& b) { b.WriteEEPROM(0x0100, "0A0B"); },
         "6808086873FEA40200010A0B2D16"},
        {"information frame", 254, [](auto&, auto& b) { b.BlvInformationFrame(); }, "6803036873FEA61716"},
        {"application reset ERRORLOG_1", 254, [](auto&, auto& b) { b.ApplicationReset(ERRORLOG_1); },
         "6804046873FE5014D516"},
    };
    // One attempt per request, so each case writes exactly one frame even though nobody answers.
    v_.s_Retries = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case makes writtenHex hold only this case's frame.
        line().clearWrites();
        v_.s_PrimaryAddress = c.address;
        c.send(layer_, blv_);
        EXPECT_EQ(writtenHex(), std::vector<std::string>{c.frame});
    }
}

TEST_F(MBusLayerTest, BuildersGiveTheFrameText) {
    v_.s_PrimaryAddress = 5;
    // Short frame layout is 10, C, A, checksum of C and A, 16; here 7B + 05 = 80.
    EXPECT_EQ(layer_.BuildShortFrame("7B"), "107B058016");
    // L is 6 for C, A and four bytes; 53 + 05 + 51 + 01 + 7A + 0A = 0x12E, of which 2E is kept.
    EXPECT_EQ(layer_.BuildLongFrame("53", "51017A0A"), "68060668530551017A0A2E16");
    // Lower-case input still gives upper-case frames.
    EXPECT_EQ(layer_.BuildLongFrame("53", "51017a0a"), "68060668530551017A0A2E16");
    // The largest body: C, A and 253 bytes of CI and data.
    const std::string full = layer_.BuildLongFrame("73", std::string(506, '0'));
    // 253 bytes plus C and A give L = 255, written FF twice.
    EXPECT_EQ(full.substr(0, 8), "68FFFF68");
    // 522 hex characters: four header bytes, 255 body bytes, checksum and stop byte.
    EXPECT_EQ(full.size(), 2u * (4 + 255 + 2));
}

TEST_F(MBusLayerTest, InvalidFrameBodiesAreRefusedAndNothingIsSent) {
    struct Case {
        const char* name;
        int address;
        std::string c;
        std::string data;
    };
    // The body limit is 255 bytes: 508 digits are 254 bytes, which with C and A make 256;
    // addresses must lie in 0 to 255.
    const std::vector<Case> cases = {
        {"C of one digit", 5, "7", "51"},
        {"C not hexadecimal", 5, "ZZ", "51"},
        {"data of odd length", 5, "53", "51017"},
        {"data not hexadecimal", 5, "53", "51G1"},
        {"body of 256 bytes", 5, "73", std::string(508, '0')},
        {"address 256", 256, "53", "51"},
        {"address -1", -1, "53", "51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v_.s_PrimaryAddress = c.address;
        EXPECT_EQ(layer_.BuildLongFrame(c.c, c.data), "");
        // Set to pending first, so the check below proves a refused send resets it to none.
        v_.s_AnswerStatus = ANSWER_PENDING;
        const int32_t frames = v_.s_FrameCount;
        // The send path applies the same checks as the builder before anything reaches the line.
        layer_.BuildAndSendLongFrame(c.c, c.data);
        EXPECT_TRUE(writtenHex().empty());
        // A refused frame is not counted as an attempt.
        EXPECT_EQ(v_.s_FrameCount, frames);
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
        EXPECT_EQ(v_.s_ReceiveError, ERR_INTERNAL_ERROR);
    }
    v_.s_PrimaryAddress = 5;
    // Three digits are not a whole byte, so no short frame is built.
    EXPECT_EQ(layer_.BuildShortFrame("7BB"), "");
    // The short-frame send refuses a non-hex C field the same way, reporting an internal error.
    layer_.SendShortFrame("G0");
    EXPECT_TRUE(writtenHex().empty());
    EXPECT_EQ(v_.s_ReceiveError, ERR_INTERNAL_ERROR);
}

TEST_F(MBusLayerTest, ChecksumReversalAndManufacturerLetters) {
    // The checksum is the byte sum modulo 256, zero for no bytes: FF + FF = 0x1FE keeps FE, and 01
    // + 02 gives 3.
    EXPECT_EQ(layer_.ProcessChecksum(""), 0);
    EXPECT_EQ(layer_.ProcessChecksum("FFFF"), 0xFE);
    EXPECT_EQ(layer_.ProcessChecksum("0102F"), 3);  // an odd last digit is ignored
    EXPECT_EQ(layer_.ReverseFourBytes("12345678"), "78563412");
    EXPECT_EQ(layer_.ReverseTwoBytes("1234"), "3412");
    // The 15 low bits are three 5-bit letters plus 64: 0x0443 splits into 1, 2, 3, giving ABC,
    // while 7FFF gives 31 three times, which is '_'.
    EXPECT_EQ(layer_.ManufacturerToLetters("0443"), "ABC");
    EXPECT_EQ(layer_.ManufacturerToLetters("8443"), "ABC");  // bit 15 is ignored
    EXPECT_EQ(layer_.ManufacturerToLetters("7FFF"), "___");
}

// ---------------------------------------------------------------- analysis

TEST_F(MBusLayerTest, AnalysisVerdicts) {
    struct Case {
        const char* name;
        std::string answer;
        int32_t verdict;
        int32_t error;
    };
    // CI 76 is accepted once the checksum grows by the same 4 (0C to 10). A second L byte unlike
    // the first, a fourth byte other than 68, C 48 and CI 78 are frame errors. kValidAnswer is 21
    // bytes (L = 0F: 4 + 15 + 2), so 40 characters are one byte short.
    const std::vector<Case> cases = {
        {"acknowledgement", "E5", ANSWER_ACK, ERR_NOERROR},
        {"E5 followed by more", "E5AB", ANSWER_NONE, ERR_FRAME},
        {"acknowledgements of repeats", "E5E5", ANSWER_ACK, ERR_NOERROR},
        {"nothing", "", ANSWER_NONE, ERR_TIMEOUT},
        {"fewer than 8 characters", "680F0F", ANSWER_NONE, ERR_FRAME},
        {"short frame", "107B058016", ANSWER_NONE, ERR_STARTSIGN},
        {"valid RSP_UD", kValidAnswer, ANSWER_DATA, ERR_NOERROR},
        {"CI 76", "680F0F6808057678563412430401072A0000001016", ANSWER_DATA, ERR_NOERROR},
        {"checksum 0D", "680F0F6808057278563412430401072A0000000D16", ANSWER_NONE, ERR_CHECKSUM},
        {"stop byte 17", "680F0F6808057278563412430401072A0000000C17", ANSWER_NONE, ERR_STOPSIGN},
        {"byte 3 changed", "680F0E6808057278563412430401072A0000000C16", ANSWER_NONE, ERR_FRAME},
        {"byte 4 not 68", "680F0F6908057278563412430401072A0000000C16", ANSWER_NONE, ERR_FRAME},
        {"C 48", "680F0F6848057278563412430401072A0000000C16", ANSWER_NONE, ERR_FRAME},
        {"CI 78", "680F0F6808057878563412430401072A0000000C16", ANSWER_NONE, ERR_FRAME},
        {"cut after 40 characters", kValidAnswer.substr(0, 40), ANSWER_NONE, ERR_LENGTH},
        {"L of 3, header missing", "680303680805727F16", ANSWER_NONE, ERR_LENGTH},
        {"not hexadecimal", "680F0F6808057278ZZ3412430401072A0000000C16", ANSWER_NONE, ERR_FRAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v_.s_ReceivedFrameHex = c.answer;
        // AnalyzeAnswer returns true exactly for an acknowledgement or data verdict, and
        // AnswerVerdict reports the verdict it stored.
        EXPECT_EQ(layer_.AnalyzeAnswer(), c.verdict != ANSWER_NONE);
        EXPECT_EQ(layer_.AnswerVerdict(), c.verdict);
        EXPECT_EQ(v_.s_ReceiveError, c.error);
    }
}

TEST_F(MBusLayerTest, ValidAnswerFillsTheHeader) {
    // Two characters beyond the length that L gives.
    v_.s_ReceivedFrameHex = kValidAnswer + "AB";
    ASSERT_TRUE(layer_.AnalyzeAnswer());
    EXPECT_EQ(v_.s_ReceivedFrameHex, kValidAnswer);  // the extra byte is dropped
    EXPECT_EQ(v_.s_C_Field_Hex, "08");
    EXPECT_EQ(v_.s_A_Field, 5);
    EXPECT_EQ(v_.s_CI_Field_Hex, "72");
    EXPECT_EQ(v_.s_DeviceID, "12345678");
    EXPECT_EQ(v_.s_ManufacturerID_Hex, "0443");
    EXPECT_EQ(v_.s_ManufacturerName, "ABC");
    EXPECT_EQ(v_.s_Generation, 1);
    EXPECT_EQ(v_.s_Medium, 7);
    EXPECT_EQ(v_.s_MediumName, "Water");
    EXPECT_EQ(v_.s_TransmissionCount, 42);
    EXPECT_EQ(v_.s_Status, "00");
    EXPECT_EQ(v_.s_Signature, "0000");
    // kValidAnswer ends right after the 12 header bytes, so no data records are decoded.
    EXPECT_EQ(v_.s_DataRecordNumber, 0);
}

TEST_F(MBusLayerTest, RejectedAnswerKeepsItsHeaderFieldsAndTheOldRecords) {
    // A DIF 0C record with four data bytes, 78563412, parsed from the accepted frame.
    v_.s_ReceivedFrameHex = rspUd({0x0C, 0x13, 0x78, 0x56, 0x34, 0x12});
    ASSERT_TRUE(layer_.AnalyzeAnswer());
    ASSERT_EQ(v_.s_DataRecordNumber, 1);
    ASSERT_EQ(v_.s_DataRecords.size(), 1u);

    // A different record and identification, so a leak of either into the shared fields would
    // show.
    std::string broken = rspUd({0x02, 0x13, 0x01, 0x00}, 0x87654321);
    // Flips the high digit of the checksum, just before the stop byte 16, between 0 and 1, so only
    // the checksum check can fail.
    broken[broken.size() - 4] = broken[broken.size() - 4] == '0' ? '1' : '0';  // checksum
    v_.s_ReceivedFrameHex = broken;
    EXPECT_FALSE(layer_.AnalyzeAnswer());
    EXPECT_EQ(v_.s_ReceiveError, ERR_CHECKSUM);
    // Header fields are already filled from the frame when the checksum check rejects it.
    EXPECT_EQ(v_.s_DeviceID, "87654321");
    EXPECT_EQ(v_.s_ReceivedFrameHex, broken);
    // The records of the earlier good answer survive the rejected one.
    ASSERT_EQ(v_.s_DataRecords.size(), 1u);
    EXPECT_EQ(v_.s_DataRecords[0]->DIFHex, "0C");
    EXPECT_EQ(v_.s_DataRecords[0]->DataHex, "78563412");
}

TEST_F(MBusLayerTest, AnalysisLeavesTheAnswerStatusToThePublication) {
    // Pending is set first to show that AnalyzeAnswer alone never touches the answer status.
    v_.s_AnswerStatus = ANSWER_PENDING;
    v_.s_ReceivedFrameHex = kValidAnswer;
    ASSERT_TRUE(layer_.AnalyzeAnswer());
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_PENDING);
    layer_.PublishAnswerStatus();
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
}

// --------------------------------------------------------------- exchanges

TEST_F(MBusLayerTest, SilentMeterIsAskedRetriesTimesAndOnlyTheLastSilenceIsAnalysed) {
    v_.s_PrimaryAddress = 5;
    v_.s_AnswerStatus = ANSWER_PENDING;
    // An empty list: every frame meets silence.
    answerFrames({});
    layer_.SendREQUD2();
    // The test expects three attempts from the retry count the rig starts with, each the same
    // short frame.
    EXPECT_EQ(writtenHex(), std::vector<std::string>(3, "107B058016"));
    EXPECT_EQ(v_.s_FrameCount, 3);
    // Each unanswered attempt counts as a repeat.
    EXPECT_EQ(v_.s_RepeatCount, 3);
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
    EXPECT_EQ(v_.s_ReceiveError, ERR_TIMEOUT);
    // Published once, at the end.
    EXPECT_EQ(statusAtFrame_, std::vector<int32_t>(3, ANSWER_PENDING));
}

TEST_F(MBusLayerTest, AnswerAtTheSecondAttemptSucceeds) {
    const std::string answer = rspUd({0x0C, 0x13, 0x78, 0x56, 0x34, 0x12});
    // Silence and a truncated frame are both failed first attempts.
    for (const std::string first : {"", "6803"}) {
        SCOPED_TRACE("first answer '" + first + "'");
        // Counters, status and recordings are reset because fixture state carries over between
        // loop rounds.
        v_.s_FrameCount = 0;
        v_.s_RepeatCount = 0;
        v_.s_AnswerStatus = ANSWER_PENDING;
        statusAtFrame_.clear();
        line().clearWrites();
        answerFrames({first, answer});
        layer_.SendREQUD2();
        EXPECT_EQ(writtenHex().size(), 2u);
        EXPECT_EQ(v_.s_FrameCount, 2);
        // Only the failed first attempt counts as a repeat.
        EXPECT_EQ(v_.s_RepeatCount, 1);
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
        EXPECT_EQ(v_.s_ReceiveError, ERR_NOERROR);
        EXPECT_EQ(v_.s_ReceivedFrameHex, answer);
        ASSERT_EQ(v_.s_DataRecords.size(), 1u);
        EXPECT_EQ(v_.s_DataRecords[0]->DataHex, "78563412");
        // The verdict of a garbled first answer is never published.
        EXPECT_EQ(statusAtFrame_, std::vector<int32_t>(2, ANSWER_PENDING));
    }
}

TEST_F(MBusLayerTest, BroadcastIsSentOnceWithoutWaitingForAnAnswer) {
    // Address 255 is the broadcast; its checksum is 40 + FF = 0x13F, kept as 3F.
    v_.s_PrimaryAddress = 255;
    v_.s_AnswerStatus = ANSWER_PENDING;
    v_.s_ReceiveError = ERR_NOERROR;
    layer_.SendNKE();
    EXPECT_EQ(writtenHex(), std::vector<std::string>{"1040FF3F16"});
    // No read at all is made on the line.
    EXPECT_EQ(line().counters().reads, 0);
    EXPECT_EQ(v_.s_FrameCount, 1);
    // With no answer due, nothing counts as a repeat, and the status ends at none rather than
    // pending.
    EXPECT_EQ(v_.s_RepeatCount, 0);
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
    EXPECT_EQ(v_.s_ReceiveError, ERR_NOERROR);  // no answer is due: no time-out
}

TEST_F(MBusLayerTest, ExchangesWithoutAnalysisEndWithoutPending) {
    struct Case {
        const char* name;
        int retries;
        bool writeFails;
        int frames;
        int32_t error;
    };
    // Retries of zero or below send nothing but still end with a time-out. Failing writes count as
    // attempts and repeats but report an internal error.
    const std::vector<Case> cases = {
        {"no attempt permitted", 0, false, 0, ERR_TIMEOUT},
        {"negative retries", -2, false, 0, ERR_TIMEOUT},
        {"every write fails", 3, true, 3, ERR_INTERNAL_ERROR},
    };
    v_.s_PrimaryAddress = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v_.s_FrameCount = 0;
        v_.s_RepeatCount = 0;
        v_.s_Retries = c.retries;
        v_.s_AnswerStatus = ANSWER_PENDING;
        // Set every round, so each case decides for itself whether writes fail.
        line().setWriteFails(c.writeFails);
        layer_.SendREQUD2();
        EXPECT_EQ(v_.s_FrameCount, c.frames);
        EXPECT_EQ(v_.s_RepeatCount, c.frames);
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
        EXPECT_EQ(v_.s_ReceiveError, c.error);
    }
}

TEST_F(MBusLayerTest, AttemptsStopAt255) {
    v_.s_PrimaryAddress = 5;
    // More than the cap: the loop stops after 255 frames.
    v_.s_Retries = 300;
    layer_.SendREQUD2();
    EXPECT_EQ(v_.s_FrameCount, 255);
    EXPECT_EQ(v_.s_ReceiveError, ERR_TIMEOUT);
}

TEST_F(MBusLayerTest, CancelDuringTheThirdAttemptEndsTheLoop) {
    v_.s_PrimaryAddress = 5;
    v_.s_Retries = 5;
    int frames = 0;
    line().setResponder([&](const ovtest::ScriptedWrite&) {
        // Raised from inside the third write, while that attempt is on the line.
        if (++frames == 3) v_.CancelInProgress = true;
        return std::vector<uint8_t>{};
    });
    layer_.SendREQUD2();
    // No fourth attempt goes out, though five are permitted.
    EXPECT_EQ(writtenHex().size(), 3u);
    EXPECT_EQ(v_.s_FrameCount, 3);
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
    EXPECT_EQ(v_.s_ReceiveError, ERR_TIMEOUT);
}

TEST_F(MBusLayerTest, AnsweredExchangePausesFortyBitTimesTwice) {
    // With the byte time-out after the E5, in which no more bytes came.
    const std::vector<std::tuple<int, int, int>> cases = {{300, 133, 100}, {2400, 16, 20}, {9600, 4, 20}, {19200, 2, 20}};
    v_.s_PrimaryAddress = 5;
    for (const auto& [baud, pause, byteTimeout] : cases) {
        SCOPED_TRACE(baud);
        v_.s_Baudrate = baud;
        // The port is reconfigured so the layer uses the new rate for its pauses and time-outs.
        ASSERT_EQ(comm_.ConfigurePort(), CONFIGUREPORT_SUCCESS);
        answerFrames({"E5"});
        const auto start = platform::steadyNow();
        layer_.SendNKE();
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
        // At 2400 bit/s this is 2 × 16 + 20 = 52 ms on the manual clock.
        EXPECT_EQ(platform::steadyNow() - start, milliseconds(2 * pause + byteTimeout));
    }
}

TEST_F(MBusLayerTest, MonitorTracesOfAnExchange) {
    std::vector<std::string> traces;
    layer_.SetMonitorSink([&](const std::string& text) { traces.push_back(text); });
    v_.s_PrimaryAddress = 5;
    v_.s_Retries = 2;
    // Optical and silent: the wake-up comes first, then two unanswered attempts.
    v_.s_Optical = true;
    answerFrames({});
    layer_.SendNKE();
    // The frame is traced once; each of the two attempts then adds a numbered trace followed by a
    // "3" trace.
    EXPECT_EQ(traces, (std::vector<std::string>{"1;1040054516", "0;1", "3", "0;2", "3"}));
}

// ---------------------------------------------------------------- wake-up

struct WakeUpCount {
    size_t wakeUps = 0;       // 0x55 bytes written at no parity
    size_t otherWakeUps = 0;  // 0x55 bytes written at another parity
};

// Counts only single-byte 0x55 writes, split by the parity the line had when each was written.
WakeUpCount countWakeUps(const std::vector<ovtest::ScriptedWrite>& writes) {
    WakeUpCount count;
    for (const ovtest::ScriptedWrite& write : writes) {
        if (write.bytes != std::vector<uint8_t>{0x55}) continue;
        ++(write.settings.parity == 0 ? count.wakeUps : count.otherWakeUps);
    }
    return count;
}

TEST_F(MBusLayerTest, OpticalWakeUpCountsByRate) {
    // Each count is the rate times 0.022, for example 2400 × 0.022 = 528; at 4800 and 600 bit/s no
    // wake-up is sent.
    const std::vector<std::pair<int, size_t>> cases = {{300, 66},   {1200, 264},   {2400, 528}, {9600, 2112},
                                                       {19200, 4224}, {4800, 0}, {600, 0}};
    v_.s_Optical = true;
    v_.s_PrimaryAddress = 5;
    for (const auto& [baud, expected] : cases) {
        SCOPED_TRACE(baud);
        // A new layer per rate has heard no earlier answer, so its first frame is always due for a
        // wake-up.
        TBlvMBus_MBusLayer fresh(&v_, &comm_);
        v_.s_Baudrate = baud;
        ASSERT_EQ(comm_.ConfigurePort(), CONFIGUREPORT_SUCCESS);
        line().clearWrites();
        // Taken before the exchange, to prove below that a rate without wake-up never changes the
        // line settings.
        const int settingsChanges = line().counters().settingsChanges;
        answerFrames({"E5"});
        fresh.SendNKE();
        const std::vector<ovtest::ScriptedWrite> writes = line().writes();
        const WakeUpCount count = countWakeUps(writes);
        EXPECT_EQ(count.wakeUps, expected);
        EXPECT_EQ(count.otherWakeUps, 0u);
        // The frame goes out at even parity again; without wake-up the line is untouched.
        EXPECT_EQ(writes.back().hex(), "1040054516");
        EXPECT_EQ(writes.back().settings.parity, 2);
        EXPECT_EQ(v_.s_Parity, 2);
        if (expected == 0) {
            EXPECT_EQ(line().counters().settingsChanges, settingsChanges);
        }
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
    }
}

TEST_F(MBusLayerTest, WakeUpSettlesBeforeTheFrame) {
    v_.s_Optical = true;
    v_.s_PrimaryAddress = 5;
    std::vector<std::chrono::steady_clock::time_point> wakeUpTimes;
    std::chrono::steady_clock::time_point frameTime;
    // Times each wake-up byte and the frame; the frame gets an acknowledgement.
    line().setResponder([&](const ovtest::ScriptedWrite& write) {
        if (write.bytes == std::vector<uint8_t>{0x55}) {
            wakeUpTimes.push_back(platform::steadyNow());
            return std::vector<uint8_t>{};
        }
        frameTime = platform::steadyNow();
        return std::vector<uint8_t>{0xE5};
    });
    layer_.SendNKE();
    // With no rate set, the count matches the 2400 bit/s row of the table above.
    ASSERT_EQ(wakeUpTimes.size(), 528u);
    // At least 150 ms pass on the manual clock between the last wake-up byte and the frame.
    EXPECT_GE(frameTime - wakeUpTimes.back(), milliseconds(150));
}

TEST_F(MBusLayerTest, ACancelDuringTheWakeUpEndsItAndSendsNoFrame) {
    v_.s_Optical = true;
    v_.s_PrimaryAddress = 5;
    v_.s_Baudrate = 19200;
    ASSERT_EQ(comm_.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    line().clearWrites();
    size_t wakeUps = 0;
    line().setResponder([&](const ovtest::ScriptedWrite& write) {
        // Cancel is raised during the tenth wake-up byte at 19200 bit/s, well before the 4224 of a
        // full wake-up.
        if (write.bytes == std::vector<uint8_t>{0x55} && ++wakeUps == 10) v_.CancelInProgress = true;
        return std::vector<uint8_t>{};
    });
    layer_.SendNKE();
    EXPECT_EQ(wakeUps, 10u);
    // The last write is a wake-up byte, so the frame itself never went out.
    EXPECT_EQ(line().writes().back().hex(), "55");
    // The line is back at its parity.
    EXPECT_EQ(v_.s_Parity, 2);
    // No frame was sent, so no acknowledgement can have arrived.
    EXPECT_NE(v_.s_AnswerStatus, ANSWER_ACK);
    v_.CancelInProgress = false;
}

TEST_F(MBusLayerTest, WakeUpOnlyAfterMoreThan1750msOfQuiet) {
    // After the answer the exchange pauses twice 16 ms (40 bit times at 2400 bit/s).
    const int pauses = 32;
    // Quiet time is the wait plus the 32 ms of pauses: 1000 and 1750 ms bring no wake-up, 1751 ms
    // does.
    const std::vector<std::pair<int, size_t>> cases = {
        {1000 - pauses, 0}, {1750 - pauses, 0}, {1751 - pauses, 528}, {5000, 528}};
    v_.s_Optical = true;
    v_.s_PrimaryAddress = 5;
    for (const auto& [wait, expected] : cases) {
        SCOPED_TRACE(wait);
        TBlvMBus_MBusLayer fresh(&v_, &comm_);
        // Two acknowledgements, one for each NKE.
        answerFrames({"E5", "E5"});
        fresh.SendNKE();
        ASSERT_EQ(countWakeUps(line().writes()).wakeUps, 528u);  // the first frame is always woken
        line().clearWrites();
        // Only the manual clock moves, so the quiet time is exact.
        clock_.advance(milliseconds(wait));
        fresh.SendNKE();
        EXPECT_EQ(countWakeUps(line().writes()).wakeUps, expected);
        line().clearWrites();
    }
}

TEST_F(MBusLayerTest, SilenceDoesNotCountAsAnAnswerForTheWakeUp) {
    v_.s_Optical = true;
    v_.s_PrimaryAddress = 5;
    // One silent attempt; the next NKE still gets the full 528-byte wake-up because no answer was
    // ever heard.
    v_.s_Retries = 1;
    answerFrames({});
    layer_.SendNKE();
    line().clearWrites();
    layer_.SendNKE();
    EXPECT_EQ(countWakeUps(line().writes()).wakeUps, 528u);
}

TEST_F(MBusLayerTest, NoWakeUpWithoutOpticalHead) {
    v_.s_PrimaryAddress = 5;
    answerFrames({"E5"});
    layer_.SendNKE();
    // Without the optical flag, the only write is the frame.
    EXPECT_EQ(writtenHex(), std::vector<std::string>{"1040054516"});
}

}  // namespace
