// Sequences of requests against a paced meter that answers after the answer
// time-out (T, 400 bit times + 50 ms): by 1.4 T its answer comes during the
// repeat, by 2.5 T during the third attempt, and every frame it read is
// answered in order, the repeats too, unless it ignores what comes while it
// is busy. No request may succeed on another request's answer; below 2 T
// every request succeeds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "activex/device/Memory.h"
#include "activex/device/Orvex.h"
#include "activex/device/OrvexVariables.h"
#include "mbus/Variables.h"
#include "platform/SerialDevice.h"
#include "tests/common/ControlTrace.h"
#include "tests/common/LineRuns.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMemoryMeter.h"

namespace {

constexpr int kPort = 23;
constexpr int kRounds = 3;
constexpr int kMemoryBytes = 0x100;
constexpr uint8_t kDataSend = 0x51;  // the CI of the command the meter does not know
// How long the meter may still be answering after the last request.
constexpr int kSettleMs = 5000;

// The answer time-out at a speed: 400 bit times, at least 20 ms, plus 50 ms.
int answerTimeoutMs(int speed) { return std::max(400 * 1000 / speed, 20) + 50; }

// A frame and its telegram: a maker record whose four value bytes look like
// the answer to a one-byte read from a meter leading with zero bytes.
struct Telegram {
    int32_t frame;
    std::string valueHex;
};
const Telegram kDefaultTelegram{DEFAULT_FRAME, "000000D1"};
const Telegram kFrameTelegrams[] = {{DEFAULT_FRAME, "000000A0"}, {5, "000000A5"}};

sim::Bytes telegramRecords(const Telegram& telegram) {
    return sim::fromHex("0F" + telegram.valueHex);
}

// A pseudo-terminal of its own for each meter: frames a stopped meter did not
// take are not heard by the next one.
struct TestLine {
    TestLine() { platform::setComPortPath(kPort, pty.slavePath()); }
    ~TestLine() { platform::setComPortPath(kPort, ""); }
    ovtest::PseudoTerminal pty;
};

// The control connected to a meter with distinct RAM and EEPROM bytes.
class LateMeter {
public:
    LateMeter(int speed, int delayMs, bool ignoresWhileBusy, std::optional<sim::Bytes> readLead) {
        sim::MemoryMeterConfig config;
        config.meter.baudrate = speed;
        config.meter.paced = true;
        config.meter.faults.answerDelayMs = delayMs;
        config.meter.faults.ignoresWhileBusy = ignoresWhileBusy;
        config.meter.records = telegramRecords(kDefaultTelegram);
        config.readAnswerLead = std::move(readLead);
        for (int i = 0; i < kMemoryBytes; ++i) {
            config.ram.push_back(static_cast<uint8_t>(i));
            config.eeprom.push_back(static_cast<uint8_t>(0xFF - i));
        }
        for (const Telegram& telegram : kFrameTelegrams)
            config.telegrams[static_cast<uint8_t>(telegram.frame)] = telegramRecords(telegram);
        meter = std::make_unique<sim::SimMemoryMeter>(config);
        meter->start(line.pty.masterFd());
        if (orvex.MonitorPort() != 0) trace.emplace(orvex.MonitorPort());
        connected = orvex.CreateDirectConnection(speed, kPort) == DIRECTCONNECTION_OK;
        orvex.SetFrameAddress(config.meter.primaryAddress);
        context.Bus = &orvex;
    }
    ~LateMeter() {
        orvex.TerminateDirectConnection();
        meter->stop();
    }

    TestLine line;
    std::unique_ptr<sim::SimMemoryMeter> meter;
    TOrvex orvex{true};
    std::optional<ovtest::ControlTrace> trace;  // none without a monitor
    TOrvexVariables context;
    TRAM ram{"00", "00", 0, "", false, &context};
    TEEPROM eeprom{"00", "00", 0, "", false, &context};
    bool connected = false;
};

// The frame the meter heard as decoded by its own codec.
sim::Frame decoded(const sim::Bytes& raw) {
    sim::FrameReader reader;
    for (const uint8_t byte : raw) reader.feed(byte);
    return reader.frame();
}

// Whether the answer a request that succeeded took was the meter's answer to
// one of the request's own frames: the last answer the meter finished before
// the request returned answered a frame heard from `firstFrame` on that
// `isOwn` recognises.
bool tookItsOwnAnswer(const sim::SimMeter& meter, size_t firstFrame, const std::function<bool(const sim::Frame&)>& isOwn) {
    const auto returned = std::chrono::steady_clock::now();
    const std::vector<sim::Bytes> heard = meter.receivedFrames();
    std::optional<size_t> answered;
    for (const sim::SimMeter::SentAnswer& answer : meter.answerLog())
        if (answer.end <= returned) answered = answer.frame;
    return answered && *answered >= firstFrame && isOwn(decoded(heard[*answered]));
}

// What one request did: whether it succeeded and whether what it got is its own.
struct Outcome {
    bool succeeded;
    bool own;  // meaningful when it succeeded
    std::string detail;
};

Outcome readMemory(LateMeter& m, bool ram, int address, int count) {
    const std::string data = ram ? m.ram.Read(address, count) : m.eeprom.Read(address, count);
    const sim::Bytes expected = ram ? m.meter->ram(static_cast<size_t>(address), static_cast<size_t>(count))
                                    : m.meter->eeprom(static_cast<size_t>(address), static_cast<size_t>(count));
    return {!data.empty(), data == sim::toHex(expected),
            std::string(ram ? "RAM" : "EEPROM") + " read at " + std::to_string(address) + ": " + data};
}

Outcome readTelegram(LateMeter& m, const Telegram& selected) {
    const TOrvexReceiveError error = m.orvex.MBUS_REQUD2();
    const std::string records = m.orvex.GetDR_DataRecordNumber() > 0 ? m.orvex.GetDR_DataHex(0) : "";
    return {error == ERR_NOERROR,
            m.orvex.GetAnswerStatus() == ANSWER_DATA && m.orvex.GetDR_DataRecordNumber() == 1 &&
                records == selected.valueHex,
            "REQ_UD2: " + records};
}

constexpr uint8_t kApplicationReset = 0x50;
constexpr uint8_t kRamWrite = 0xA3;

Outcome selectFrame(LateMeter& m, const Telegram& telegram) {
    const size_t first = m.meter->receivedFrames().size();
    const TOrvexReceiveError error = m.orvex.MBUS_SelectFrame(telegram.frame);
    const bool own = tookItsOwnAnswer(*m.meter, first, [&](const sim::Frame& frame) {
        return frame.ci == kApplicationReset && frame.data == sim::Bytes{static_cast<uint8_t>(telegram.frame)};
    });
    return {error == ERR_NOERROR, m.orvex.GetAnswerStatus() == ANSWER_ACK && own,
            "select frame " + std::to_string(telegram.frame)};
}

Outcome writeRam(LateMeter& m, int address, const std::string& data) {
    const size_t first = m.meter->receivedFrames().size();
    const bool acknowledged = m.ram.Write(address, data);
    const bool own = tookItsOwnAnswer(*m.meter, first, [&](const sim::Frame& frame) {
        return frame.ci == kRamWrite && sim::toHex(frame.data).ends_with(data);
    });
    return {acknowledged, own && sim::toHex(m.meter->ram(static_cast<size_t>(address), data.size() / 2)) == data,
            "RAM write at " + std::to_string(address)};
}

// A data send the meter does not know: it never answers it.
Outcome unansweredCommand(LateMeter& m) {
    return {m.orvex.ResetValues(0x3C), false, "command the meter does not answer"};
}

struct Sequence {
    const char* name;
    std::optional<sim::Bytes> readLead;  // none: the read's count and address
    // The requests of one round; `round` varies addresses and data.
    std::function<std::vector<Outcome>(LateMeter&, int round)> run;
};

const sim::Bytes kZeroLead{0x00, 0x00, 0x00};

const Sequence kSequences[] = {
    {"SameSizeRamReadsZeroLead", kZeroLead,
     [](LateMeter& m, int round) {
         return std::vector<Outcome>{readMemory(m, true, 0x10 + 0x30 * round, 4),
                                     readMemory(m, true, 0x20 + 0x30 * round, 4)};
     }},
    {"RamThenEepromReadEcho", std::nullopt,
     [](LateMeter& m, int round) {
         return std::vector<Outcome>{readMemory(m, true, 0x40 + round, 6), readMemory(m, false, 0x40 + round, 6)};
     }},
    {"MemoryReadThenReqUd2", kZeroLead,
     [](LateMeter& m, int round) {
         return std::vector<Outcome>{readMemory(m, true, 0x60 + round, 4), readTelegram(m, kDefaultTelegram)};
     }},
    {"FrameSelectThenReqUd2", kZeroLead,
     [](LateMeter& m, int round) {
         const Telegram& telegram = kFrameTelegrams[(round + 1) % 2];
         return std::vector<Outcome>{selectFrame(m, telegram), readTelegram(m, telegram)};
     }},
    {"ReqUd2ThenOneByteRead", kZeroLead,
     [](LateMeter& m, int round) {
         return std::vector<Outcome>{readTelegram(m, kDefaultTelegram), readMemory(m, true, 0x80 + round, 1)};
     }},
    {"MemoryWriteThenUnansweredCommand", kZeroLead,
     [](LateMeter& m, int round) {
         const std::string data = round % 2 == 0 ? "A1B2" : "C3D4";
         return std::vector<Outcome>{writeRam(m, 0x90 + round, data), unansweredCommand(m)};
     }},
};

struct Row {
    const Sequence* sequence;
    int speed;
    double lateness;  // the answer delay in answer time-outs
    bool ignoresWhileBusy;
};

std::vector<Row> rows() {
    std::vector<Row> all;
    for (const Sequence& sequence : kSequences)
        for (const int speed : {2400, 19200})
            for (const double lateness : {0.0, 1.4, 2.5})
                for (const bool busy : {false, true})
                    if (lateness > 0 || !busy) all.push_back({&sequence, speed, lateness, busy});
    return all;
}

// One run of a row on a meter of its own; the failed requests are those below
// two time-outs that failed.
ovtest::LineRun runRow(const Row& row) {
    ovtest::LineRun run;
    const int delayMs = static_cast<int>(row.lateness * answerTimeoutMs(row.speed));
    // The control's threads, made after this, keep to the line's times
    // however busy the machine, as the meter's does.
    sim::SimPeer::raisePriority();
    LateMeter m(row.speed, delayMs, row.ignoresWhileBusy, row.sequence->readLead);
    if (!m.trace) {
        ADD_FAILURE() << "the control has no trace monitor: its repeats can't be told";
        return run;
    }
    if (!m.connected) {
        ADD_FAILURE() << "no connection";
        return run;
    }
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<Outcome> outcomes = row.sequence->run(m, round);
        // No request succeeds on another's answer, and the command the meter
        // never answers never does; below two time-outs every other succeeds.
        const bool unanswered = std::string(row.sequence->name) == "MemoryWriteThenUnansweredCommand";
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const Outcome& outcome = outcomes[i];
            SCOPED_TRACE("round " + std::to_string(round) + ", " + outcome.detail);
            if (outcome.succeeded) {
                EXPECT_TRUE(outcome.own) << "succeeded on another request's answer";
            }
            if (unanswered && i == 1) {
                EXPECT_FALSE(outcome.succeeded) << "reported acknowledged";
            } else if (row.lateness < 2 && !outcome.succeeded) {
                run.failed += "round " + std::to_string(round) + ", " + outcome.detail + "; ";
            }
        }
    }
    // The meter answers every frame it heard but the command, the late ones
    // after the test's last request too.
    if (!row.ignoresWhileBusy) {
        const auto answerableHeard = [&] {
            int unanswered = 0;
            const std::vector<sim::Bytes> heard = m.meter->receivedFrames();
            for (const sim::Bytes& frame : heard) unanswered += frame.size() > 6 && frame[6] == kDataSend ? 1 : 0;
            return static_cast<int>(heard.size()) - unanswered;
        };
        for (int waited = 0; waited < kSettleMs && m.meter->answersSent() < answerableHeard(); waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(m.meter->answersSent(), answerableHeard());
    }
    EXPECT_EQ(m.meter->judgeRun(m.trace->sends(), std::chrono::milliseconds(answerTimeoutMs(row.speed)), run), "");
    return run;
}

class LateAnswerTest : public testing::TestWithParam<Row> {};

TEST_P(LateAnswerTest, NoRequestSucceedsOnAnotherRequestsAnswer) {
    const ovtest::LineRun run = ovtest::runExcusingOnlyTheMachine([&] { return runRow(GetParam()); });
    EXPECT_TRUE(run.kept()) << run.verdict();
}

std::string describe(const Row& row) {
    return std::string(row.sequence->name) + "_" + std::to_string(row.speed) + "_" +
           std::to_string(static_cast<int>(row.lateness * 10)) + "tenthsT" + (row.ignoresWhileBusy ? "_busy" : "");
}
void PrintTo(const Row& row, std::ostream* os) { *os << describe(row); }
std::string rowName(const testing::TestParamInfo<Row>& info) { return describe(info.param); }

INSTANTIATE_TEST_SUITE_P(Sequences, LateAnswerTest, testing::ValuesIn(rows()), rowName);

}  // namespace
