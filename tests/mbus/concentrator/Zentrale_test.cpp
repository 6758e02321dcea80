/*
 * Exercises the concentrator protocol object through a rig that holds its variables, the object
 * itself and the monitor traces. The rig runs either against a scripted serial line that answers
 * each write from a queue, or against a simulated concentrator. Table-driven cases check the exact
 * hex written, the returned codes and how the frame and repeat counters grow. Other tests cover
 * slave search and slave-list parsing, settings reads and writes, and the clock and schedule
 * texts. Each case builds a fresh rig and opens it before setting variables, except record
 * parsing, which reuses one rig that is never opened.
 */
#include "mbus/concentrator/Zentrale.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/FormatSettings.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "mbus/concentrator/YModem.h"
#include "platform/Clock.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/mbus/concentrator/ConcentratorRig.h"
#include "tests/sim/SimConcentrator.h"

namespace {

using ovtest::ConcentratorRig;
using ovtest::ScopedScriptedSerial;
using ovtest::SimConcentratorLine;
using sim::ConcentratorSlave;
using sim::SearchStep;
using sim::SimConcentrator;

// Collects each write the scripted line saw, as hex and in order, so one equality compares the
// whole transmission.
std::vector<std::string> writtenHex(const ovtest::ScriptedSerialLine& line) {
    std::vector<std::string> hex;
    for (const ovtest::ScriptedWrite& w : line.writes()) hex.push_back(w.hex());
    return hex;
}

// Two overloads give one spelling for the hex of a text and of raw simulator bytes.
std::string hexOf(const std::string& text) { return AsciiToHexa(text); }
std::string hexOf(const sim::Bytes& bytes) { return sim::toHex(bytes); }

const ConcentratorSlave kSlaveA{"1", "12345678", "ABC", "01", "04", '3'};
const ConcentratorSlave kSlaveB{"254", "87654321", "XYZ", "0102", "07", '5'};
// Expected list fields are address, identification, manufacturer, version and medium, then the
// baud code turned into a rate ('3' gives 2400, '5' gives 9600), then a constant FFFFFFFF. Each
// field ends with a semicolon.
const std::string kFieldsA = "1;12345678;ABC;01;04;2400;FFFFFFFF;";
const std::string kFieldsB = "254;87654321;XYZ;0102;07;9600;FFFFFFFF;";

// ------------------------------------------------------------- frame layer

struct WireCase {
    const char* name;
    std::function<void(TVariables&)> setup;
    // Returns the call's result as an int, so the codes of different commands fit one table.
    std::function<int(TBlvMBus_Zentrale&)> run;
    std::vector<std::string> replies;  // one per write; "" answers nothing
    std::vector<std::string> writes;
    int result;
    int frames;   // growth of s_FrameCount
    int repeats;  // growth of s_RepeatCount
};

// Each case runs on a fresh line and rig. The default retry count is three: the unanswered open
// shows three identical writes and two repeats.
TEST(ZentraleFrames, WireBytesCountersAndResults) {
    const std::string login42 = "1B1B1B0234320D";
    // 30 hex digits between the two markers make 17 bytes. The forward writes these as the length
    // byte 11 (0x11 = 17) in front of the frame.
    const std::string frame17 = "68" + std::string(30, 'A') + "16";  // 17 bytes
    // Login sends the password digits as ASCII hex (42 becomes 3432); an empty password sends
    // nothing between command and end. A password with a non-digit is refused before any write.
    // With 300 retries all 300 tries are written and repeats reach 299, so the count is not held
    // in 8 bits. Primary address 255 allows a single try.
    const std::vector<WireCase> cases = {
        {"open", nullptr, [](auto& z) { return z.zentrale_Open(); }, {"1B1B1B010D"}, {"1B1B1B01"}, 0, 1, 0},
        {"open, no answer", nullptr, [](auto& z) { return z.zentrale_Open(); }, {"", "", ""},
         {"1B1B1B01", "1B1B1B01", "1B1B1B01"}, 0, 3, 2},
        {"close acknowledged", nullptr, [](auto& z) { return z.Zentrale_Close(); }, {"1B1B1B030D"}, {"1B1B1B030D"}, 1, 1, 0},
        {"close, other code", nullptr, [](auto& z) { return z.Zentrale_Close(); }, {"1B1B1B040D"}, {"1B1B1B030D"}, 0, 1, 0},
        {"login, empty password", nullptr, [](auto& z) { return z.zentrale_Login(); }, {"1B1B1B020D"}, {"1B1B1B020D"}, 0, 1, 0},
        {"login refused", [](TVariables& v) { v.s_LoginPassword = "42"; }, [](auto& z) { return z.zentrale_Login(); },
         {"1B1B1BF20D"}, {login42}, 1, 1, 0},
        {"login, other answer", [](TVariables& v) { v.s_LoginPassword = "42"; }, [](auto& z) { return z.zentrale_Login(); },
         {"1B1B1B990D"}, {login42}, 3, 1, 0},
        {"login, no answer", [](TVariables& v) { v.s_LoginPassword = "42"; }, [](auto& z) { return z.zentrale_Login(); },
         {"", "", ""}, {login42, login42, login42}, 2, 3, 2},
        {"login, answer on the second try", [](TVariables& v) { v.s_LoginPassword = "42"; },
         [](auto& z) { return z.zentrale_Login(); }, {"", "1B1B1B020D"}, {login42, login42}, 0, 2, 1},
        {"login, not digits", [](TVariables& v) { v.s_LoginPassword = "4x"; }, [](auto& z) { return z.zentrale_Login(); },
         {}, {}, 1, 0, 0},
        {"address 255 tries once", [](TVariables& v) { v.s_PrimaryAddress = 255; },
         [](auto& z) { return z.zentrale_Login(); }, {""}, {"1B1B1B020D"}, 2, 1, 0},
        {"300 tries, no 8-bit wrap", [](TVariables& v) { v.s_Retries = 300; },
         [](auto& z) { return z.zentrale_Open(); }, std::vector<std::string>(299, ""), std::vector<std::string>(300, "1B1B1B01"),
         0, 300, 299},
        {"forward of 17 bytes", [&](TVariables& v) { v.s_ZentraleFrame = frame17; v.s_Retries = 1; },
         [](auto& z) { return z.zentrale_SendData(); }, {""}, {"1B1B1B1611" + frame17 + "0D"}, 2, 1, 0},
        {"forward over 255 bytes refused", [](TVariables& v) { v.s_ZentraleFrame = std::string(512, '0'); },
         [](auto& z) { return z.zentrale_SendData(); }, {}, {}, 1, 0, 0},
        {"secondary read pads the identification", [](TVariables& v) { v.s_SecondaryID = "1234"; },
         [](auto& z) { return z.zentrale_ReadSecondary(); }, {"1B1B1B990D"},
         {"1B1B1B1530303030313233340D"}, 0, 1, 0},
        {"primary read answered for another address", [](TVariables& v) { v.s_PrimaryAddress = 5; },
         [](auto& z) { return z.zentrale_ReadPrimary(); }, {"1B1B1B1406" + std::string(10, '0') + "0D"},
         {"1B1B1B14050D"}, 0, 1, 0},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedSerial serial;
        ConcentratorRig rig;
        rig.open();
        if (c.setup) c.setup(rig.v);
        // Replies are queued before the call, one per expected write; an empty reply leaves that
        // try unanswered.
        for (const std::string& reply : c.replies) serial.line().queueReplyHex(reply);
        // Counters are read after setup, and only their growth during the call is compared.
        const int frames = rig.v.s_FrameCount;
        const int repeats = rig.v.s_RepeatCount;
        EXPECT_EQ(c.run(rig.z), c.result);
        EXPECT_EQ(writtenHex(serial.line()), c.writes);
        EXPECT_EQ(rig.v.s_FrameCount - frames, c.frames);
        EXPECT_EQ(rig.v.s_RepeatCount - repeats, c.repeats);
    }
}

// A close answered with any code other than the acknowledgement leaves the link direct; only the
// acknowledged close sets it to none.
TEST(ZentraleFrames, SideEffectsOfTheConnectionCommands) {
    ScopedScriptedSerial serial;
    ConcentratorRig rig;
    rig.open();
    ASSERT_EQ(rig.v.s_ConnectionKind, CONNECTION_DIRECT);
    serial.line().queueReplyHex("1B1B1B040D");
    EXPECT_EQ(rig.z.Zentrale_Close(), 0);
    EXPECT_EQ(rig.v.s_ConnectionKind, CONNECTION_DIRECT);
    serial.line().queueReplyHex("1B1B1B030D");
    EXPECT_EQ(rig.z.Zentrale_Close(), 1);
    EXPECT_EQ(rig.v.s_ConnectionKind, CONNECTION_NONE);

    // The secondary read pads the identification to eight digits in the variable itself. With
    // nothing queued, the answer status stays none.
    rig.v.s_SecondaryID = "1234";
    rig.z.zentrale_ReadSecondary();
    EXPECT_EQ(rig.v.s_SecondaryID, "00001234");
    EXPECT_EQ(rig.v.s_AnswerStatus.load(), ANSWER_NONE);

    // The last try's silent receive still counts as a concentrator answer;
    // each try reports its number to the monitor.
    rig.traces.clear();
    rig.v.s_AnswerStatus = ANSWER_NONE;
    // The three traces match the three tries of the default retry count; login's code for silence
    // is 2.
    EXPECT_EQ(rig.z.zentrale_Login(), 2);
    EXPECT_EQ(rig.v.s_AnswerStatus.load(), ANSWER_ZENTRALE);
    EXPECT_EQ(rig.traces, (std::vector<std::string>{"0;1", "0;2", "0;3"}));
}

// With zero retries the send reports success without writing, and the last received frame is not
// cleared.
TEST(ZentraleFrames, NoRetriesSendsNothingAndKeepsTheAnswer) {
    ScopedScriptedSerial serial;
    ConcentratorRig rig;
    rig.open();
    rig.v.s_Retries = 0;
    rig.v.s_ReceivedFrameHex = "AABB";
    EXPECT_TRUE(rig.z.SendZEFrame("1B1B1B01"));
    EXPECT_TRUE(serial.line().writes().empty());
    EXPECT_EQ(rig.v.s_ReceivedFrameHex, "AABB");
}

// Odd length, non-hex text and a 262-byte frame are refused before writing. With cancel set, the
// send and every command return their failure value and nothing reaches the line.
TEST(ZentraleFrames, CancelAndBadFramesSendNothing) {
    ScopedScriptedSerial serial;
    ConcentratorRig rig;
    rig.open();
    EXPECT_FALSE(rig.z.SendZEFrame("1B1B1B0"));   // half a byte
    EXPECT_FALSE(rig.z.SendZEFrame("1B1B1BZZ"));  // not hex
    EXPECT_FALSE(rig.z.SendZEFrame(std::string(2 * 262, '0')));
    rig.v.CancelInProgress = true;
    EXPECT_FALSE(rig.z.SendZEFrame("1B1B1B01"));
    EXPECT_EQ(rig.z.zentrale_Open(), ZE_OPEN_KO);
    EXPECT_EQ(rig.z.zentrale_Login(), 1);
    EXPECT_EQ(rig.z.zentrale_SendData(), 1);
    EXPECT_EQ(rig.z.zentrale_ReadPrimary(), ZE_READPRIMARY_READ_ERROR);
    EXPECT_TRUE(serial.line().writes().empty());
}

// On one open link, a wrong password gives 1 and the matching one gives 0.
TEST(ZentraleFrames, LoginAgainstTheSimulatedConcentrator) {
    auto sim = std::make_shared<SimConcentrator>();
    sim->setPassword("4711");
    SimConcentratorLine line(sim);
    ConcentratorRig rig;
    rig.open();
    EXPECT_EQ(rig.z.zentrale_Open(), 0);
    rig.v.s_LoginPassword = "4712";
    EXPECT_EQ(rig.z.zentrale_Login(), 1);
    rig.v.s_LoginPassword = "4711";
    EXPECT_EQ(rig.z.zentrale_Login(), 0);
}

TEST(ZentraleFrames, MeterBehindTheConcentrator) {
    sim::MeterConfig meter;
    meter.primaryAddress = 7;
    meter.identification = 0x12345678;
    auto sim = std::make_shared<SimConcentrator>(meter);
    SimConcentratorLine line(sim);
    ConcentratorRig rig;
    rig.open();
    rig.v.s_PrimaryAddress = 7;

    // NKE is acknowledged, and REQ_UD2 returns data whose identification 0x12345678 appears as the
    // device ID text 12345678.
    EXPECT_EQ(rig.z.zentrale_NKE(), 0);
    EXPECT_EQ(rig.v.s_AnswerStatus.load(), ANSWER_ACK);
    EXPECT_EQ(rig.z.zentrale_REQUD2(), 0);
    EXPECT_EQ(rig.v.s_AnswerStatus.load(), ANSWER_DATA);
    EXPECT_EQ(rig.v.s_DeviceID, "12345678");
    EXPECT_EQ(rig.z.zentrale_ReadPrimary(), ZE_READPRIMARY_OK);
    EXPECT_EQ(rig.v.s_AnswerStatus.load(), ANSWER_DATA);

    rig.v.s_SecondaryID = "12345678";
    EXPECT_EQ(rig.z.zentrale_ReadSecondary(), ZE_READSECONDARY_OK);
    // The secondary select runs with primary address 253 and the manufacturer, version and medium
    // set below, and the meter acknowledges it.
    rig.v.s_PrimaryAddress = 253;
    rig.v.s_SecondaryManufacturer = "0443";
    rig.v.s_SecondaryVersion = "01";
    rig.v.s_SecondaryMedium = "04";
    EXPECT_EQ(rig.z.zentrale_SelectSecondary(), 0);
    EXPECT_EQ(rig.v.s_AnswerStatus.load(), ANSWER_ACK);

    // Nobody at address 9: the concentrator answers nothing.
    rig.v.s_PrimaryAddress = 9;
    // For an absent address, REQ_UD2 returns 2 and leaves the answer status at none.
    EXPECT_EQ(rig.z.zentrale_REQUD2(), 2);
    EXPECT_EQ(rig.v.s_AnswerStatus.load(), ANSWER_NONE);
    EXPECT_EQ(rig.z.zentrale_ReadPrimary(), ZE_READPRIMARY_READ_ERROR);
}

// --------------------------------------------------- slave search and list

struct SearchCase {
    const char* name;
    std::vector<SearchStep> script;
    int result;
    // The search state expected after the call; stopSent says whether exactly one stop command
    // must appear among the commands the simulator heard.
    uint8_t state;
    std::string slaves;
    bool stopSent;
};

// Each script step holds bytes the simulator sends, optionally after a silence in milliseconds. A
// gap of exactly 60000 ms is still waited out, while 60001 ends the search as silent with result 2
// and one stop. An unknown frame, or a found frame with a non-digit baud code, gives 3 and also
// sends a stop.
TEST(ZentraleSlaves, ScriptedSearches) {
    // Concatenates frames so that one answer can carry several of them.
    auto join = [](std::initializer_list<sim::Bytes> parts) {
        sim::Bytes all;
        for (const sim::Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Expected frames are built by the simulator itself, so the cases follow its encoding.
    const sim::Bytes busy = SimConcentrator::busyFrame();
    const sim::Bytes foundA = SimConcentrator::foundFrame(kSlaveA);
    const sim::Bytes foundB = SimConcentrator::foundFrame(kSlaveB);
    const sim::Bytes end = SimConcentrator::endFrame();
    const std::vector<SearchCase> cases = {
        {"busy, slaves, end", {{busy}, {join({busy, foundA})}, {busy}, {foundB}, {end}}, 1, ZE_SEARCH_ENDED,
         kFieldsA + kFieldsB, false},
        {"two slaves and the end in one answer", {{join({foundA, foundB, end})}}, 1, ZE_SEARCH_ENDED, kFieldsA + kFieldsB,
         false},
        {"silent for exactly 60000 ms", {{foundA}, {{}, 60000}, {end}}, 1, ZE_SEARCH_ENDED, kFieldsA, false},
        {"silent for more than 60000 ms", {{foundA}, {{}, 60001}}, 2, ZE_SEARCH_SILENT, kFieldsA, true},
        {"unknown frame", {{foundA}, {SimConcentrator::frame(0x99, "")}}, 3, ZE_SEARCH_UNKNOWN_FRAME, kFieldsA, true},
        {"found frame with a bad baud code", {{SimConcentrator::foundFrame({"1", "1", "A", "1", "1", 'x'})}}, 3,
         ZE_SEARCH_UNKNOWN_FRAME, "", true},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = std::make_shared<SimConcentrator>();
        sim->setSearchScript(c.script);
        SimConcentratorLine line(sim);
        ConcentratorRig rig;
        rig.open();
        // The stale entry shows whether the search replaced the list instead of appending to it.
        rig.v.s_FoundSlaves = "old;";
        EXPECT_EQ(rig.z.zentrale_SlaveSearch(), c.result);
        EXPECT_EQ(rig.z.SlaveSearchState(), c.state);
        EXPECT_EQ(rig.v.s_FoundSlaves, c.slaves);
        const std::vector<std::string> commands = sim->commands();
        // The stop command is counted exactly, so a search that ended normally must send none.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "1B1B1B10030D"), c.stopSent ? 1 : 0);
    }
}

// Traces starting with 0; are try numbers and are dropped. A busy frame traces 24; a found slave
// traces 23 followed by its fields, without the baud rate.
TEST(ZentraleSlaves, SearchTracesSlavesAndBusyFrames) {
    auto sim = std::make_shared<SimConcentrator>();
    sim->setSearchScript({{SimConcentrator::busyFrame()}, {SimConcentrator::foundFrame(kSlaveB)}, {SimConcentrator::endFrame()}});
    SimConcentratorLine line(sim);
    ConcentratorRig rig;
    rig.open();
    rig.z.zentrale_SlaveSearch();
    std::vector<std::string> search;
    for (const std::string& t : rig.traces)
        if (t.rfind("0;", 0) != 0) search.push_back(t);
    EXPECT_EQ(search, (std::vector<std::string>{"24", "23;254;87654321;XYZ;0102;07"}));
}

// An answer other than the start echo returns 0, keeps the previous list and leaves the state
// idle.
TEST(ZentraleSlaves, SearchNotStartedWithoutTheEcho) {
    ScopedScriptedSerial serial;
    ConcentratorRig rig;
    rig.open();
    rig.v.s_FoundSlaves = "kept;";
    serial.line().queueReplyHex("1B1B1B990D");
    EXPECT_EQ(rig.z.zentrale_SlaveSearch(), 0);
    EXPECT_EQ(rig.v.s_FoundSlaves, "kept;");
    EXPECT_EQ(rig.z.SlaveSearchState(), ZE_SEARCH_IDLE);
}

// With cancel set, a single step ends cancelled although an end frame is waiting, and no stop is
// sent.
TEST(ZentraleSlaves, CancelEndsTheStepWithoutAStop) {
    ScopedScriptedSerial serial;
    ConcentratorRig rig;
    rig.open();
    rig.v.CancelInProgress = true;
    rig.v.s_ReceivedFrameHex = hexOf(SimConcentrator::endFrame());
    rig.z.StepSlaveSearch();
    EXPECT_EQ(rig.z.SlaveSearchState(), ZE_SEARCH_CANCELLED);
    EXPECT_TRUE(serial.line().writes().empty());
}

// When stops go unanswered, the stop is sent ZE_STOP_SEARCH_SENDS times per retry, then returns 0.
TEST(ZentraleSlaves, StopIsBounded) {
    auto sim = std::make_shared<SimConcentrator>();
    sim->setAnswersStop(false);
    SimConcentratorLine line(sim);
    ConcentratorRig rig;
    rig.open();
    EXPECT_EQ(rig.z.zentrale_StopSlaveSearch(), 0);
    EXPECT_EQ(sim->commands().size(), static_cast<size_t>(ZE_STOP_SEARCH_SENDS * rig.v.s_Retries));

    // A search that falls silent keeps its own result when the stop goes unanswered.
    sim->setSearchScript({{SimConcentrator::foundFrame(kSlaveA)}, {{}, 70000}});
    // 70000 ms of silence exceeds the 60000 ms limit, so the search returns 2 and keeps the slave
    // it found earlier.
    EXPECT_EQ(rig.z.zentrale_SlaveSearch(), 2);
    EXPECT_EQ(rig.v.s_FoundSlaves, kFieldsA);

    // With cancel set, the stop returns 0 without sending anything.
    rig.v.CancelInProgress = true;
    const size_t sent = sim->commands().size();
    EXPECT_EQ(rig.z.zentrale_StopSlaveSearch(), 0);
    EXPECT_EQ(sim->commands().size(), sent);

    rig.v.CancelInProgress = false;
    sim->setAnswersStop(true);
    // Once stops are answered, the stop returns 1.
    EXPECT_EQ(rig.z.zentrale_StopSlaveSearch(), 1);
}

// HandleFoundSlave parses a record's first 46 hex digits and appends its fields. Baud codes 0, 3
// and 5 become 300, 2400 and 9600, and code 7 is kept as the digit. Leading spaces in the address
// are dropped ('  3' gives 3). A non-digit code, 44 digits or non-hex text return false and append
// nothing.
TEST(ZentraleSlaves, FoundSlaveRecords) {
    struct Case {
        const char* name;
        std::string record;
        bool ok;
        std::string fields;
    };
    auto record = [](const ConcentratorSlave& s) { return hexOf(SimConcentrator::slaveRecord(s)).substr(0, 46); };
    const std::vector<Case> cases = {
        {"baud code 0", record({"  3", "1", "AB", "1", "2", '0'}), true, "3;1;AB;1;2;300;FFFFFFFF;"},
        {"baud code 3", record({"1", "12345678", "ABC", "01", "04", '3'}), true, kFieldsA},
        {"baud code 5", record(kSlaveB), true, kFieldsB},
        {"baud code 7 stays", record({"12", "1", "A", "1", "1", '7'}), true, "12;1;A;1;1;7;FFFFFFFF;"},
        {"baud code not a digit", record({"12", "1", "A", "1", "1", 'x'}), false, ""},
        {"shorter than 46 digits", record(kSlaveA).substr(0, 44), false, ""},
        {"not hex", std::string(46, 'G'), false, ""},
    };
    // One rig serves every case, with the list cleared before each; it is never opened because
    // parsing sends nothing.
    ScopedScriptedSerial serial;
    ConcentratorRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.v.s_FoundSlaves.clear();
        EXPECT_EQ(rig.z.HandleFoundSlave(c.record), c.ok);
        EXPECT_EQ(rig.v.s_FoundSlaves, c.fields);
    }
}

struct ListCase {
    const char* name;
    std::vector<ConcentratorSlave> slaves;
    std::vector<size_t> chunks;
    bool endInOwnAnswer;
    int result;
    std::string found;
};

// Chunks give how many records each answer carries. The end frame either rides with the last
// records or, with endInOwnAnswer, arrives alone. An empty simulated list still returns 1 and
// empties the list.
TEST(ZentraleSlaves, SlaveListInOneAndSeveralPieces) {
    const std::vector<ListCase> cases = {
        {"two records and the end in one answer", {kSlaveA, kSlaveB}, {}, false, 1, kFieldsA + kFieldsB},
        {"one record an answer, end on its own", {kSlaveA, kSlaveB, kSlaveA}, {1, 1, 1}, true, 1,
         kFieldsA + kFieldsB + kFieldsA},
        {"two, then one with the end", {kSlaveA, kSlaveB, kSlaveB}, {2}, false, 1, kFieldsA + kFieldsB + kFieldsB},
        {"no list available", {}, {}, false, 1, ""},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = std::make_shared<SimConcentrator>();
        sim->setSlaves(c.slaves);
        sim->setListChunks(c.chunks, c.endInOwnAnswer);
        SimConcentratorLine line(sim);
        ConcentratorRig rig;
        rig.open();
        rig.v.s_FoundSlaves = "old;";
        EXPECT_EQ(rig.z.zentrale_GetSlaveList(), c.result);
        EXPECT_EQ(rig.v.s_FoundSlaves, c.found);
    }
}

TEST(ZentraleSlaves, SlaveListFaults) {
    // A record answer is the 1B1B1B20 prefix followed by the record bytes.
    const std::string recordA = "1B1B1B20" + hexOf(SimConcentrator::slaveRecord(kSlaveA));
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        int result;
        std::string found;
    };
    // No answer and a list cut off before its end both return 0; the cut-off list keeps the
    // records parsed so far. An unknown frame after a record, or a truncated record, returns 2.
    const std::vector<Case> cases = {
        {"no answer", {"", "", ""}, 0, ""},
        {"cut short before the end", {recordA}, 0, kFieldsA},
        {"unexpected frame after a record", {recordA + "1B1B1B990D"}, 2, kFieldsA},
        {"record shorter than 60 digits", {recordA.substr(0, 60)}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedSerial serial;
        ConcentratorRig rig;
        rig.open();
        for (const std::string& a : c.answers) serial.line().queueReplyHex(a);
        EXPECT_EQ(rig.z.zentrale_GetSlaveList(), c.result);
        EXPECT_EQ(rig.v.s_FoundSlaves, c.found);
    }
}

// Deleting returns 2, and the list read afterwards is empty yet still returns 1.
TEST(ZentraleSlaves, DeleteSlaveList) {
    auto sim = std::make_shared<SimConcentrator>();
    sim->setSlaves({kSlaveA});
    SimConcentratorLine line(sim);
    ConcentratorRig rig;
    rig.open();
    EXPECT_EQ(rig.z.zentrale_DeleteSlaveList(), 2);
    EXPECT_TRUE(sim->slavesDeleted());
    EXPECT_EQ(rig.z.zentrale_GetSlaveList(), 1);
    EXPECT_EQ(rig.v.s_FoundSlaves, "");
}

// ---------------------------------------------------------------- settings

// A moment of the local clock.
std::chrono::system_clock::time_point localTime(int y, int mo, int d, int h, int mi, int s) {
    // tm_isdst set to -1 lets mktime decide daylight saving, so the result is the given wall-clock
    // time in the local zone.
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Formats to the second, so failed date comparisons show readable text.
std::string dateText(TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", value); }

struct SettingCase {
    const char* name;
    std::function<void(TVariables&)> setup;
    std::function<int(TBlvMBus_Zentrale&)> run;
    std::string reply;
    std::string write;
    int result;
};

// The schedule payload reads hh:nn:ss dd.mm.w;p. Weekly fills only the weekday slot, monthly the
// day, and yearly the day and month; period 6 sends only the time and period 7 sends no payload at
// all. Texts over 255 characters return 1 with nothing written. The reader password goes out with
// a length byte before its characters (abc gives 03 616263).
TEST(ZentraleSettings, WireBytesAndResults) {
    const auto at = [](int y, int mo, int d, int h, int mi, int s) { return EncodeDateTime(y, mo, d, h, mi, s); };
    // Baud reads return the answered digit, 6 for a wrong command or a non-digit, and 7 for
    // silence. Setting returns 8 on the echo and sends the value as one byte (13 becomes 0D);
    // values over 255 give 7. Clock writes use hh:nn:ss%dd.mm.yy%w with two-digit years and Sunday
    // as weekday 1 (2007-03-04, a Sunday, gives 1; 1999-12-31, a Friday, gives 6).
    const std::vector<SettingCase> cases = {
        {"baud rate 5", nullptr, [](auto& z) { return z.zentrale_GetMBusBaudrate(); }, "1B1B1B21350D", "1B1B1B210D", 5},
        {"baud rate, other frame", nullptr, [](auto& z) { return z.zentrale_GetMBusBaudrate(); }, "1B1B1B22350D",
         "1B1B1B210D", 6},
        {"baud rate, not a digit", nullptr, [](auto& z) { return z.zentrale_GetMBusBaudrate(); }, "1B1B1B213A0D",
         "1B1B1B210D", 6},
        {"baud rate, no answer", nullptr, [](auto& z) { return z.zentrale_GetMBusBaudrate(); }, "", "1B1B1B210D", 7},
        {"set baud rate", [](TVariables& v) { v.s_NewBaudrate = 2; }, [](auto& z) { return z.zentrale_SetMBusBaudrate(); },
         "1B1B1B310D", "1B1B1B31020D", 8},
        {"set baud rate, longer answer", [](TVariables& v) { v.s_NewBaudrate = 13; },
         [](auto& z) { return z.zentrale_SetMBusBaudrate(); }, "1B1B1B310D00", "1B1B1B310D0D", 6},
        {"set baud rate, value over 255", [](TVariables& v) { v.s_NewBaudrate = 300; },
         [](auto& z) { return z.zentrale_SetMBusBaudrate(); }, "", "", 7},
        {"clock 1999-12-31", [&](TVariables& v) { v.s_ZentraleDateTime = at(1999, 12, 31, 23, 59, 58); },
         [](auto& z) { return z.zentrale_SetDateAndTime(); }, "1B1B1B330D",
         "1B1B1B33" + hexOf("23:59:58%31.12.99%6") + "0D", 2},
        {"clock 2007-03-04", [&](TVariables& v) { v.s_ZentraleDateTime = at(2007, 3, 4, 5, 6, 7); },
         [](auto& z) { return z.zentrale_SetDateAndTime(); }, "1B1B1B340D",
         "1B1B1B33" + hexOf("05:06:07%04.03.07%1") + "0D", 0},
        {"clock 2100 keeps two digits", [&](TVariables& v) { v.s_ZentraleDateTime = at(2100, 1, 1, 0, 0, 0); },
         [](auto& z) { return z.zentrale_SetDateAndTime(); }, "", "1B1B1B33" + hexOf("00:00:00%01.01.00%6") + "0D", 1},
        {"schedule period 7 is empty", [](TVariables& v) { v.s_ReadOutPeriod = 7; },
         [](auto& z) { return z.zentrale_SetReadOutTime(); }, "1B1B1B350D", "1B1B1B350D", 2},
        {"schedule period 0", [](TVariables& v) { v.s_ReadOutPeriod = 0; },
         [](auto& z) { return z.zentrale_SetReadOutTime(); }, "1B1B1B350D", "1B1B1B35" + hexOf("00:00:00 00.00.0;0") + "0D", 2},
        {"schedule weekly", [&](TVariables& v) { v.s_ReadOutPeriod = 3; v.s_ReadOutWeekday = 2; v.s_ReadOutTime = at(2026, 5, 6, 8, 9, 10); },
         [](auto& z) { return z.zentrale_SetReadOutTime(); }, "1B1B1B350D", "1B1B1B35" + hexOf("08:09:10 00.00.2;3") + "0D", 2},
        {"schedule monthly", [&](TVariables& v) { v.s_ReadOutPeriod = 4; v.s_ReadOutTime = at(2026, 5, 6, 8, 9, 10); },
         [](auto& z) { return z.zentrale_SetReadOutTime(); }, "1B1B1B350D", "1B1B1B35" + hexOf("08:09:10 06.00.0;4") + "0D", 2},
        {"schedule yearly", [&](TVariables& v) { v.s_ReadOutPeriod = 5; v.s_ReadOutTime = at(2026, 5, 6, 8, 9, 10); },
         [](auto& z) { return z.zentrale_SetReadOutTime(); }, "1B1B1B350D", "1B1B1B35" + hexOf("08:09:10 06.05.0;5") + "0D", 2},
        {"schedule every 6 hours", [&](TVariables& v) { v.s_ReadOutPeriod = 6; v.s_ReadOutTime = at(2026, 5, 6, 8, 9, 10); },
         [](auto& z) { return z.zentrale_SetReadOutTime(); }, "1B1B1B350D", "1B1B1B35" + hexOf("08:09:10 00.00.0;6") + "0D", 2},
        {"options", [](TVariables& v) { v.s_ZentraleOptions = "AB"; }, [](auto& z) { return z.zentrale_SetOptions(); },
         "1B1B1B360D", "1B1B1B3641420D", 2},
        {"options over 255 characters", [](TVariables& v) { v.s_ZentraleOptions = std::string(300, 'O'); },
         [](auto& z) { return z.zentrale_SetOptions(); }, "", "", 1},
        {"reader password", [](TVariables& v) { v.s_ReaderPassword = "abc"; },
         [](auto& z) { return z.zentrale_SetReaderPassword(); }, "1B1B1B370D", "1BB5EB67AF109180FB", 2},
        {"reader password over 255 characters", [](TVariables& v) { v.s_ReaderPassword = std::string(256, 'p'); },
         [](auto& z) { return z.zentrale_SetReaderPassword(); }, "", "", 1},
        {"delete all saved", nullptr, [](auto& z) { return z.zentrale_DeleteAllSaved(); }, "1B1B1B410D",
         "1B1B1B41" + hexOf("864K") + "0D", 2},
        {"delete all saved, other answer", nullptr, [](auto& z) { return z.zentrale_DeleteAllSaved(); }, "1B1B1B400D",
         "1B1B1B41" + hexOf("864K") + "0D", 0},
        {"delete slave list", nullptr, [](auto& z) { return z.zentrale_DeleteSlaveList(); }, "1B1B1B400D", "1B1B1B400D", 2},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedSerial serial;
        ConcentratorRig rig;
        rig.open();
        // One try per call keeps each case to a single write and a single reply.
        rig.v.s_Retries = 1;
        if (c.setup) c.setup(rig.v);
        serial.line().queueReplyHex(c.reply);
        EXPECT_EQ(c.run(rig.z), c.result);
        // An empty expected write means nothing at all may reach the line.
        EXPECT_EQ(writtenHex(serial.line()), c.write.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.write});
    }
}

// Two-digit years up to 50 read as 20xx and from 51 as 19xx. Non-digits, an impossible date such
// as 30 February, hour 25 or a cut-off text return 0 and leave the stored date as it was.
TEST(ZentraleSettings, ClockTexts) {
    struct Case {
        std::string text;
        int result;
        std::string date;  // empty: unchanged
    };
    const std::vector<Case> cases = {
        {"12:34:56%07.08.50%3", 2, "2050-08-07 12:34:56"},
        {"12:34:56%07.08.51%3", 2, "1951-08-07 12:34:56"},
        {"23:59:58%31.12.99%6", 2, "1999-12-31 23:59:58"},
        {"1x:34:56%07.08.09%3", 0, ""},
        {"12:34:56%30.02.09%3", 0, ""},
        {"25:00:00%01.01.09%3", 0, ""},
        {"12:34", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto sim = std::make_shared<SimConcentrator>();
        sim->setClockText(c.text);
        SimConcentratorLine line(sim);
        ConcentratorRig rig;
        rig.open();
        // The stored value is preset to a marker, so a failed read can be shown to leave it
        // unchanged.
        rig.v.s_ZentraleDateTime = 1.5;
        EXPECT_EQ(rig.z.zentrale_GetDateAndTime(), c.result);
        EXPECT_EQ(dateText(rig.v.s_ZentraleDateTime), c.date.empty() ? dateText(1.5) : c.date);
    }
}

// The next read-out moment is computed from an injected now. Hourly and every-2-hours times
// already past move to the next day; weekly, monthly and yearly ones move on by a week, month or
// year. A monthly day beyond the month is clamped (31 becomes 28 February). The weekday is stored
// from Sunday 1 to Saturday 7. Phrases match case-insensitively at fixed columns.
TEST(ZentraleSettings, ScheduleTextsWithAnInjectedNow) {
    // Pads the phrase with spaces up to the column where the time text starts.
    const auto pad = [](const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); };
    struct Case {
        const char* name;
        std::chrono::system_clock::time_point now;
        std::string text;
        int result;
        int period;
        std::string next;  // empty: unchanged
        int weekday;
    };
    // Wednesday 7 January 2026, 10:00 local time, is the now for most cases.
    const auto wednesday = localTime(2026, 1, 7, 10, 0, 0);
    const std::vector<Case> cases = {
        {"hourly, time still ahead", wednesday, pad("EVERY HOUR", 20) + "11:15:00", 2, 1, "2026-01-07 11:15:00", 0},
        {"hourly, time past", wednesday, pad("every hour", 20) + "09:15:00", 2, 1, "2026-01-08 09:15:00", 0},
        {"daily", wednesday, pad("EVERY DAY", 19) + "10:05:00", 2, 2, "2026-01-07 10:05:00", 0},
        {"weekly Monday read on a Wednesday", wednesday, pad("EVERY WEEK", 20) + "08:00:00 MONDAY", 2, 3,
         "2026-01-12 08:00:00", 2},
        {"weekly Monday read on Monday before", localTime(2026, 1, 5, 7, 0, 0), pad("EVERY WEEK", 20) + "08:00:00 MONDAY",
         2, 3, "2026-01-05 08:00:00", 2},
        {"weekly Monday read on Monday after", localTime(2026, 1, 5, 9, 0, 0), pad("EVERY WEEK", 20) + "08:00:00 MONDAY",
         2, 3, "2026-01-12 08:00:00", 2},
        {"weekly Saturday read on a Wednesday", wednesday, pad("EVERY WEEK", 20) + "08:00:00 SATURDAY", 2, 3,
         "2026-01-10 08:00:00", 7},
        {"monthly, day clamped", localTime(2026, 1, 31, 12, 0, 0), pad("EVERY MONTH", 21) + "31    08:00:00", 2, 4,
         "2026-02-28 08:00:00", 0},
        {"monthly, this month", wednesday, pad("EVERY MONTH", 21) + "20    08:00:00", 2, 4, "2026-01-20 08:00:00", 0},
        {"yearly, past this year", wednesday, pad("EVERY YEAR", 20) + "01.01    08:00:00", 2, 5, "2027-01-01 08:00:00", 0},
        {"yearly, ahead", wednesday, pad("EVERY YEAR", 20) + "24.12    08:00:00", 2, 5, "2026-12-24 08:00:00", 0},
        {"every 2 hours", wednesday, pad("EVERY 2 HOURS", 22) + "09:30:00", 2, 6, "2026-01-08 09:30:00", 0},
        {"no known phrase", wednesday, "NOTHING PLANNED", 2, 0, "", 0},
        {"bad digits", wednesday, pad("EVERY DAY", 19) + "1x:00:00", 0, 9, "", 0},
        {"weekly without a day", wednesday, pad("EVERY WEEK", 20) + "08:00:00", 0, 9, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = std::make_shared<SimConcentrator>();
        sim->setScheduleText(c.text);
        SimConcentratorLine line(sim);
        ConcentratorRig rig;
        // The system now is set before open and before the read that uses it.
        rig.clock.setSystemNow(c.now);
        rig.open();
        // Period 9, time 1.5 and weekday 0 are markers. An unknown phrase still returns 2 and sets
        // period 0 but keeps the time. Bad digits, or a weekly text without a day, return 0 and
        // keep period 9.
        rig.v.s_ReadOutPeriod = 9;
        rig.v.s_ReadOutTime = 1.5;
        rig.v.s_ReadOutWeekday = 0;
        EXPECT_EQ(rig.z.zentrale_GetReadOutTime(), c.result);
        EXPECT_EQ(rig.v.s_ReadOutPeriod, c.period);
        EXPECT_EQ(dateText(rig.v.s_ReadOutTime), c.next.empty() ? dateText(1.5) : c.next);
        EXPECT_EQ(rig.v.s_ReadOutWeekday, c.weekday);
    }
}

// Values held by the simulator are read into the variables. Sets are checked on the simulator's
// side and, for the reader password, also by reading it back.
TEST(ZentraleSettings, TextsReadFromTheSimulatedConcentrator) {
    auto sim = std::make_shared<SimConcentrator>();
    sim->setBaudCode('4');
    sim->setParams("FIRST", "SECOND TEXT");
    sim->setOptions("OPT=1");
    sim->setReaderPassword("secret");
    SimConcentratorLine line(sim);
    ConcentratorRig rig;
    rig.open();
    EXPECT_EQ(rig.z.zentrale_GetMBusBaudrate(), 4);
    EXPECT_EQ(rig.z.zentrale_GetParams(), 2);
    EXPECT_EQ(rig.v.s_ZentraleParam1, "FIRST");
    EXPECT_EQ(rig.v.s_ZentraleParam2, "SECOND TEXT");
    EXPECT_EQ(rig.z.zentrale_GetOptions(), 2);
    EXPECT_EQ(rig.v.s_ZentraleOptions, "OPT=1");
    EXPECT_EQ(rig.z.zentrale_GetReaderPassword(), 2);
    EXPECT_EQ(rig.v.s_ReaderPassword, "secret");

    rig.v.s_NewBaudrate = 3;
    EXPECT_EQ(rig.z.zentrale_SetMBusBaudrate(), 8);
    EXPECT_EQ(sim->newBaudrate(), 3);
    rig.v.s_ZentraleOptions = "OPT=2";
    EXPECT_EQ(rig.z.zentrale_SetOptions(), 2);
    EXPECT_EQ(sim->lastPayloadText(0x36), "OPT=2");
    rig.v.s_ReaderPassword = "new";
    EXPECT_EQ(rig.z.zentrale_SetReaderPassword(), 2);
    EXPECT_EQ(rig.z.zentrale_GetReaderPassword(), 2);
    EXPECT_EQ(rig.v.s_ReaderPassword, "new");
    EXPECT_EQ(rig.z.zentrale_DeleteAllSaved(), 2);
    EXPECT_TRUE(sim->allDeleted());

    struct InfoCase {
        std::string text, first, second;
    };
    // The first field is the text before the first underscore, and the second field is the text
    // between the first and second underscores. Without a second underscore the second field stays
    // empty; without any underscore both fields are empty.
    for (const InfoCase& c : std::vector<InfoCase>{{"MODEL_V2.1_1234", "MODEL", "V2.1"},
                                                   {"MODEL_V2.1", "MODEL", ""},
                                                   {"NOSEPARATOR", "", ""}}) {
        SCOPED_TRACE(c.text);
        sim->setInfo(c.text);
        EXPECT_EQ(rig.z.zentrale_GetInfo(), 2);
        EXPECT_EQ(rig.v.s_ZentraleInfo1, c.first);
        EXPECT_EQ(rig.v.s_ZentraleInfo2, c.second);
    }

    // A clock set is what the concentrator then reads back.
    rig.v.s_ZentraleDateTime = EncodeDateTime(2024, 2, 29, 13, 14, 15);
    // A leap day checks that 29 February survives the set and read round trip.
    EXPECT_EQ(rig.z.zentrale_SetDateAndTime(), 2);
    // Zeroing the value first proves that the read sets it instead of leaving the earlier value.
    rig.v.s_ZentraleDateTime = 0;
    EXPECT_EQ(rig.z.zentrale_GetDateAndTime(), 2);
    EXPECT_EQ(dateText(rig.v.s_ZentraleDateTime), "2024-02-29 13:14:15");
}

}  // namespace
