// The frame primitives against a meter that answers later than the answer
// time-out, so that each answer can arrive during the next request.
#include <gtest/gtest.h>

#include <string>

#include "activex/device/Orvex.h"
#include "mbus/Variables.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMeter.h"

namespace {

constexpr int kPort = 17;
constexpr int kSpeed = 2400;  // an answer time-out of about 216 ms
constexpr int kRounds = 4;

class OrvexLateAnswerTest : public testing::Test {
protected:
    OrvexLateAnswerTest() { platform::setComPortPath(kPort, pty.slavePath()); }
    ~OrvexLateAnswerTest() override { platform::setComPortPath(kPort, ""); }

    ovtest::PseudoTerminal pty;
};

// Each request succeeds only on an answer of its own kind: an acknowledgement
// for the frame select, a data frame for REQ_UD2, each newer than the last
// one taken. A failed REQ_UD2 leaves no records to be read as current.
TEST_F(OrvexLateAnswerTest, NoRequestSucceedsOnAnotherRequestsAnswer) {
    for (const int delayMs : {0, 300, 450}) {
        for (const bool selectFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(delayMs) + " ms, " + (selectFirst ? "select then read" : "read then select"));
            sim::MeterConfig config;
            config.baudrate = kSpeed;
            config.records = sim::fromHex("0406D2040000");
            config.faults.answerDelayMs = delayMs;
            sim::SimMeter meter(config);
            meter.start(pty.masterFd());
            TOrvex orvex;
            ASSERT_EQ(orvex.CreateDirectConnection(kSpeed, kPort), DIRECTCONNECTION_OK);
            orvex.SetFrameAddress(config.primaryAddress);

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
                    select();
                    read();
                } else {
                    read();
                    select();
                }
            }
            if (delayMs == 0) {
                EXPECT_EQ(reads, kRounds);
            }
            EXPECT_TRUE(orvex.TerminateDirectConnection());
            meter.stop();
        }
    }
}

}  // namespace
