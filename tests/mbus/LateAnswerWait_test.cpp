// The wait for late answers before an exchange, on a scripted line at 2400
// bit/s whose answers come at set times of a manual clock, on a direct line
// and with a modem's time-outs (T, the answer time-out, 216 ms and 6216 ms).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "mbus/CommLayer.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/mbus/MBusTestRig.h"

namespace {

using std::chrono::milliseconds;
using Piece = ovtest::ScriptedSerialLine::TimedPiece;

// A valid RSP_UD for address 5.
const std::string kTelegram = "680F0F6808057278563412430401072A0000000C16";
// How soon a meter that is not late answers.
constexpr int kPromptMs = 10;
// The pause of 40 bit times after each attempt.
constexpr int kPauseMs = 16;

// A manual clock that raises the cancel when it passes a set time, as the
// break thread would while the exchange waits.
class CancellingClock : public platform::ManualClock {
public:
    explicit CancellingClock(std::atomic<bool>& cancel) : cancel_(cancel) {}
    void cancelAt(std::chrono::steady_clock::time_point at) { at_ = at; }
    void sleepFor(milliseconds duration) override {
        ManualClock::sleepFor(duration);
        if (at_ && steadyNow() >= *at_) cancel_ = true;
    }

private:
    std::atomic<bool>& cancel_;
    std::optional<std::chrono::steady_clock::time_point> at_;
};

struct Line {
    bool modem;  // with a modem's time-outs
    int answerTimeoutMs;  // T
    int byteTimeoutMs;
};
const Line kLines[] = {{false, 216, 20}, {true, 6216, 2103}};

class LateAnswerWaitTest : public ovtest::MBusTestRig, public testing::WithParamInterface<Line> {
protected:
    void SetUp() override {
        MBusTestRig::SetUp();
        v_.s_PrimaryAddress = 5;
        v_.s_ModemConnected = GetParam().modem;
        line().setModemStatus(platform::kModemCarrier);
    }

    int T() const { return GetParam().answerTimeoutMs; }
    // The answer to the next frame, in pieces; an empty one answers nothing.
    void reply(const std::vector<Piece>& pieces) { line().queueTimedReply(pieces); }
    static Piece at(int afterMs, const std::string& hex) { return {afterMs, ovtest::hexBytes(hex)}; }

    // How long the exchange took on the clock.
    int timed(const std::function<void()>& exchange) {
        const auto start = clock.steadyNow();
        exchange();
        return static_cast<int>(std::chrono::duration_cast<milliseconds>(clock.steadyNow() - start).count());
    }

    CancellingClock clock{v_.CancelInProgress};
    platform::ScopedClock scopedClock{clock};
};

// A meter that ignored two frames leaves a long wait; a cancel raised 100 ms
// into the next exchange ends it at once, and nothing more is sent.
TEST_P(LateAnswerWaitTest, ACancelIsHeardInTheWait) {
    reply({});
    reply({});
    reply({at(kPromptMs, kTelegram)});
    layer_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    const size_t frames = line().writes().size();

    const auto cancel = clock.steadyNow() + milliseconds(100);
    clock.cancelAt(cancel);
    reply({at(kPromptMs, kTelegram)});
    layer_.SendREQUD2();
    EXPECT_LE(clock.steadyNow() - cancel, milliseconds(300));
    EXPECT_EQ(line().writes().size(), frames);
}

// A first frame lost to noise, its repeat answered at once: the next
// exchange costs at most two answer time-outs more than a plain one.
TEST_P(LateAnswerWaitTest, ALostFrameCostsTheNextExchangeLittle) {
    reply({});
    reply({at(kPromptMs, kTelegram)});
    layer_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);

    reply({at(kPromptMs, kTelegram)});
    const int afterTheLoss = timed([&] { layer_.SendREQUD2(); });
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    reply({at(kPromptMs, kTelegram)});
    const int plain = timed([&] { layer_.SendREQUD2(); });
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    EXPECT_LE(afterTheLoss - plain, 2 * T()) << afterTheLoss << " ms against " << plain << " ms";
}

// After a silent exchange the carrier drops: a modem line that hung up brings
// no late answer and the next exchange does not wait; a direct line, which
// has no carrier, still waits.
TEST_P(LateAnswerWaitTest, ALineThatHungUpIsNotWaitedFor) {
    reply({});
    reply({});
    reply({});
    layer_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
    line().setModemStatus(0);

    reply({at(kPromptMs, kTelegram)});
    const int afterTheSilence = timed([&] { layer_.SendREQUD2(); });
    reply({at(kPromptMs, kTelegram)});
    const int plain = timed([&] { layer_.SendREQUD2(); });
    EXPECT_EQ(afterTheSilence > plain, !GetParam().modem) << afterTheSilence << " ms against " << plain << " ms";
}

// An answer that begins just before the answer time-out ends is read: the
// frame goes out once, and no wait falls on the next exchange.
TEST_P(LateAnswerWaitTest, AnAnswerJustInTimeIsTakenWithoutARepeat) {
    reply({at(T() - 10, kTelegram)});
    layer_.SendREQUD2();
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    EXPECT_EQ(line().writes().size(), 1u);

    reply({at(kPromptMs, kTelegram)});
    const int next = timed([&] { layer_.SendREQUD2(); });
    reply({at(kPromptMs, kTelegram)});
    EXPECT_EQ(next, timed([&] { layer_.SendREQUD2(); }));
}

// A meter late by 1.4 T, whose answer to the repeat takes half a time-out
// longer: the wait's margin covers that answer too, and the next request,
// which its meter does not answer, does not take it.
TEST_P(LateAnswerWaitTest, TheMarginCoversAnAnswerSomewhatLater) {
    reply({at(7 * T() / 5, kTelegram)});
    reply({at(19 * T() / 10, kTelegram)});
    layer_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);

    reply({});
    reply({});
    reply({});
    layer_.SendREQUD2();
    EXPECT_NE(v_.s_AnswerStatus, ANSWER_DATA);
}

// An answer breaks off for longer than the byte time-out; its rest, starting
// with E5, comes during the repeat. No request takes it for an acknowledgement.
TEST_P(LateAnswerWaitTest, TheRestOfABrokenAnswerIsNoAcknowledgement) {
    const int rest = kPromptMs + GetParam().byteTimeoutMs + kPauseMs + 30;
    reply({at(kPromptMs, "680F0F68080572785634"), at(rest, "E512430401072A0000000C16")});
    reply({});
    reply({});
    layer_.BuildAndSendLongFrame("73", "5014");
    EXPECT_EQ(line().writes().size(), 3u);
    EXPECT_NE(v_.s_AnswerStatus, ANSWER_ACK);
}

// A command answered at once by a late data answer to an earlier request,
// then by its own E5s, 1.5 T after each frame: the data is no success, the
// repeat's E5 is, and the E5s still on their way do not reach the next
// command, which its meter does not answer.
TEST_P(LateAnswerWaitTest, ACommandTakesOnlyItsOwnAcknowledgement) {
    const int late = 3 * T() / 2;
    reply({at(kPromptMs, kTelegram), at(late, "E5")});
    reply({at(late, "E5")});
    reply({at(late, "E5")});
    layer_.SendNKE();
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
    EXPECT_EQ(line().writes().size(), 3u);

    reply({});
    reply({});
    reply({});
    layer_.SendNKE();
    EXPECT_NE(v_.s_AnswerStatus, ANSWER_ACK);
}

std::string lineName(const testing::TestParamInfo<Line>& info) { return info.param.modem ? "Modem" : "Direct"; }
void PrintTo(const Line& line, std::ostream* os) { *os << (line.modem ? "modem time-outs" : "direct"); }
INSTANTIATE_TEST_SUITE_P(Lines, LateAnswerWaitTest, testing::ValuesIn(kLines), lineName);

}  // namespace
