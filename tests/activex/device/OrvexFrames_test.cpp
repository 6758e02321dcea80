// The frame primitives against a meter that answers later than the answer
// time-out, so that each answer can arrive during the repeat of its request
// or during the next request.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "activex/device/Orvex.h"
#include "mbus/Variables.h"
#include "platform/SerialDevice.h"
#include "tests/common/ControlTrace.h"
#include "tests/common/LineRuns.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMemoryMeter.h"

namespace {

constexpr int kPort = 17;
constexpr int kSpeed = 2400;
constexpr int kAnswerTimeoutMs = 216;  // 400 bit times + 50 ms
constexpr int kRounds = 4;
// How long the meter may still be answering after the last request.
constexpr int kSettleMs = 5000;

// A pseudo-terminal of its own for each meter: frames a stopped meter did not
// take are not heard by the next one.
struct TestLine {
    TestLine() { platform::setComPortPath(kPort, pty.slavePath()); }
    ~TestLine() { platform::setComPortPath(kPort, ""); }
    ovtest::PseudoTerminal pty;
};

// A telegram of its own for each frame: value bytes of a maker record.
struct FrameTelegram {
    int32_t frame;
    const char* valueHex;
};
const FrameTelegram kTelegrams[] = {{DEFAULT_FRAME, "D2040000"}, {5, "E5050000"}, {ERRORLOG_1, "F6060000"}};

sim::Bytes records(const FrameTelegram& telegram) { return sim::fromHex(std::string("0F") + telegram.valueHex); }

// Each request succeeds only on an answer of its own kind: an acknowledgement
// for the frame select, the selected frame's telegram for REQ_UD2, each newer
// than the last one taken. A failed REQ_UD2 leaves no records to be read as
// current. The meter answers every frame it heard, the repeats too. The
// failed requests are those below two answer time-outs that failed.
ovtest::LineRun runRow(int delayMs, bool selectFirst) {
    ovtest::LineRun run;
    TestLine line;
    sim::MemoryMeterConfig config;
    config.meter.baudrate = kSpeed;
    config.meter.paced = true;
    config.meter.records = records(kTelegrams[0]);
    config.meter.faults.answerDelayMs = delayMs;
    for (const FrameTelegram& telegram : kTelegrams)
        config.telegrams[static_cast<uint8_t>(telegram.frame)] = records(telegram);
    sim::SimMemoryMeter meter(config);
    meter.start(line.pty.masterFd());
    // The control's threads keep to the line's times however busy the machine.
    sim::SimPeer::raisePriority();
    TOrvex orvex(true);
    if (orvex.MonitorPort() == 0) {
        ADD_FAILURE() << "the control has no trace monitor: its repeats can't be told";
        return run;
    }
    ovtest::ControlTrace trace(orvex.MonitorPort());
    if (orvex.CreateDirectConnection(kSpeed, kPort) != DIRECTCONNECTION_OK) {
        ADD_FAILURE() << "no connection";
        return run;
    }
    orvex.SetFrameAddress(config.meter.primaryAddress);
    const bool belowTwoTimeouts = delayMs < 2 * kAnswerTimeoutMs;

    // The telegrams the meter may be sending: a select that failed
    // may still have reached it.
    std::vector<const FrameTelegram*> selected{&kTelegrams[0]};
    int lastAccessNumber = -1;
    const auto read = [&] {
        const TOrvexReceiveError error = orvex.MBUS_REQUD2();
        if (error != ERR_NOERROR) {
            if (belowTwoTimeouts) run.failed += "REQ_UD2; ";
            EXPECT_EQ(orvex.GetDR_DataRecordNumber(), 0);
            return;
        }
        EXPECT_EQ(orvex.GetAnswerStatus(), ANSWER_DATA);
        ASSERT_EQ(orvex.GetDR_DataRecordNumber(), 1);
        const std::string value = orvex.GetDR_DataHex(0);
        const auto own = std::find_if(selected.begin(), selected.end(),
                                      [&](const FrameTelegram* telegram) { return value == telegram->valueHex; });
        ASSERT_NE(own, selected.end()) << value;
        selected = {*own};
        EXPECT_GT(orvex.GetHEADER_TransmissionCount(), lastAccessNumber);
        lastAccessNumber = orvex.GetHEADER_TransmissionCount();
    };
    const auto select = [&](const FrameTelegram& telegram) {
        const TOrvexReceiveError error = orvex.MBUS_SelectFrame(telegram.frame);
        if (error == ERR_NOERROR) {
            EXPECT_EQ(orvex.GetAnswerStatus(), ANSWER_ACK);
            selected = {&telegram};
        } else {
            if (belowTwoTimeouts) run.failed += "select " + std::to_string(telegram.frame) + "; ";
            selected.push_back(&telegram);
        }
    };
    for (int round = 0; round < kRounds; ++round) {
        const FrameTelegram& next = kTelegrams[(round + 1) % std::size(kTelegrams)];
        if (selectFirst) {
            select(next);
            read();
        } else {
            read();
            select(next);
        }
    }
    EXPECT_TRUE(orvex.TerminateDirectConnection());
    for (int waited = 0; waited < kSettleMs && meter.answersSent() < static_cast<int>(meter.receivedFrames().size());
         waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(meter.answersSent(), static_cast<int>(meter.receivedFrames().size()));
    if (delayMs > 0) {
        // The late answers came: the requests went out more than once.
        EXPECT_GT(meter.receivedFrames().size(), 2u * kRounds);
    }
    meter.stop();
    EXPECT_EQ(meter.judgeRun(trace.sends(), std::chrono::milliseconds(kAnswerTimeoutMs), run), "");
    return run;
}

// Below two answer time-outs every request succeeds.
TEST(OrvexLateAnswerTest, NoRequestSucceedsOnAnotherRequestsAnswer) {
    for (const int delayMs : {0, 300, 450}) {
        for (const bool selectFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(delayMs) + " ms, " + (selectFirst ? "select then read" : "read then select"));
            const ovtest::LineRun run = ovtest::runExcusingOnlyTheMachine([&] { return runRow(delayMs, selectFirst); });
            EXPECT_TRUE(run.kept()) << run.verdict();
        }
    }
}

}  // namespace
