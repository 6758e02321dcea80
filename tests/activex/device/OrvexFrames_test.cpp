// The frame primitives against a meter that answers later than the answer
// time-out, so that each answer can arrive during the next request.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "activex/device/Orvex.h"
#include "mbus/Variables.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMeter.h"

namespace {

constexpr int kPort = 17;
constexpr int kSpeed = 2400;  // an answer time-out of about 216 ms
constexpr int kRounds = 4;

// A pseudo-terminal of its own for each meter: frames a stopped meter did not
// take are not heard by the next one.
struct TestLine {
    TestLine() { platform::setComPortPath(kPort, pty.slavePath()); }
    ~TestLine() { platform::setComPortPath(kPort, ""); }
    ovtest::PseudoTerminal pty;
};

constexpr uint8_t kShortFrameStart = 0x10;  // REQ_UD2, answered with data

// Each request succeeds only on an answer of its own kind: an acknowledgement
// for the frame select, a data frame for REQ_UD2, each newer than the last
// one taken. A failed REQ_UD2 leaves no records to be read as current. With
// answers later than the time-out, answers of the other kind reach requests
// that wait, and are not taken.
TEST(OrvexLateAnswerTest, NoRequestSucceedsOnAnotherRequestsAnswer) {
    for (const int delayMs : {0, 300, 450}) {
        for (const bool selectFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(delayMs) + " ms, " + (selectFirst ? "select then read" : "read then select"));
            TestLine line;
            sim::MeterConfig config;
            config.baudrate = kSpeed;
            config.records = sim::fromHex("0406D2040000");
            config.faults.answerDelayMs = delayMs;
            sim::SimMeter meter(config);
            meter.start(line.pty.masterFd());
            TOrvex orvex;
            ASSERT_EQ(orvex.CreateDirectConnection(kSpeed, kPort), DIRECTCONNECTION_OK);
            orvex.SetFrameAddress(config.primaryAddress);

            // Answers the meter sent while a request waited, to frames it had
            // heard before the request began and of the other kind: the meter
            // answers every frame, in order.
            int lateAnswers = 0;
            const auto watching = [&](bool dataRequest, const auto& request) {
                const std::vector<sim::Bytes> heard = meter.receivedFrames();
                const int sentBefore = meter.answersSent();
                request();
                const int sentAfter = std::min(meter.answersSent(), static_cast<int>(heard.size()));
                for (int j = sentBefore; j < sentAfter; ++j)
                    if ((heard[static_cast<size_t>(j)].front() == kShortFrameStart) != dataRequest) ++lateAnswers;
            };

            int reads = 0;
            int lastAccessNumber = -1;
            const auto read = [&] {
                const TOrvexReceiveError error = orvex.MBUS_REQUD2();
                if (error != ERR_NOERROR) {
                    EXPECT_EQ(orvex.GetDR_DataRecordNumber(), 0);
                    return;
                }
                ++reads;
                EXPECT_EQ(orvex.GetAnswerStatus(), ANSWER_DATA);
                EXPECT_EQ(orvex.GetDR_DataRecordNumber(), 1);
                EXPECT_GT(orvex.GetHEADER_TransmissionCount(), lastAccessNumber);
                lastAccessNumber = orvex.GetHEADER_TransmissionCount();
            };
            const auto select = [&] {
                if (orvex.MBUS_SelectFrame(DEFAULT_FRAME) == ERR_NOERROR) {
                    EXPECT_EQ(orvex.GetAnswerStatus(), ANSWER_ACK);
                }
            };
            for (int round = 0; round < kRounds; ++round) {
                if (selectFirst) {
                    watching(false, select);
                    watching(true, read);
                } else {
                    watching(true, read);
                    watching(false, select);
                }
            }
            if (delayMs == 0) {
                EXPECT_EQ(reads, kRounds);
            } else {
                EXPECT_GT(lateAnswers, 0);
            }
            EXPECT_TRUE(orvex.TerminateDirectConnection());
            meter.stop();
        }
    }
}

}  // namespace
