// The wait for late answers before an exchange, on a scripted line at 2400
// bit/s whose answers come at set times of a manual clock, on a direct line
// through a port and through a USB adapter, and with a modem's time-outs (T,
// the answer time-out, 216, 600 and 6216 ms);
// then against a modelled meter whose answers name the frame they answer,
// on a noisy and lossy line, and across modem calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "mbus/CommLayer.h"
#include "mbus/MBusLayer.h"
#include "mbus/ModemTapi.h"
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
    const char* name;
    bool modem;  // with a modem's time-outs
    int minimumTimeoutMs;  // 550 through a USB adapter
    int answerTimeoutMs;  // T
    int byteTimeoutMs;
};
const Line kLines[] = {{"Direct", false, kPortMinimumTimeoutMs, 216, 20},
                       {"Usb", false, 550, 600, 550},
                       {"Modem", true, kPortMinimumTimeoutMs, 6216, 2103}};

class LateAnswerWaitTest : public ovtest::MBusTestRig, public testing::WithParamInterface<Line> {
protected:
    void SetUp() override {
        MBusTestRig::SetUp();
        v_.s_PrimaryAddress = 5;
        v_.s_ModemConnected = GetParam().modem;
        v_.s_MinimumTimeout = GetParam().minimumTimeoutMs;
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

// An acknowledgement through a USB adapter, whose minimum time-out is 550 ms,
// costs what it costs on a port: the look behind the E5 keeps the line's speed.
TEST_P(LateAnswerWaitTest, AnAcknowledgementCostsTheSameThroughAUsbAdapter) {
    const auto acknowledged = [&] {
        reply({at(kPromptMs, "E5")});
        const int took = timed([&] { layer_.SendNKE(); });
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
        return took;
    };
    v_.s_MinimumTimeout = kPortMinimumTimeoutMs;
    const int onAPort = acknowledged();
    v_.s_MinimumTimeout = 550;
    const int throughUsb = acknowledged();
    EXPECT_LE(throughUsb - onAPort, 25) << throughUsb << " ms through USB against " << onAPort << " ms on a port";
}

std::string lineName(const testing::TestParamInfo<Line>& info) { return info.param.name; }
void PrintTo(const Line& line, std::ostream* os) { *os << line.name; }
INSTANTIATE_TEST_SUITE_P(Lines, LateAnswerWaitTest, testing::ValuesIn(kLines), lineName);

// ------------------------------------------------------------ modelled meter

// A meter on a line at 2400 bit/s. It takes the frames it hears one after the
// other and answers each, `delayT` answer time-outs after taking it, paced at
// the line's speed, with a telegram whose access number is the frame's number
// (every frame written counts, from 1). The line may bring a stray byte 2 ms
// after some frames.
struct MeterRow {
    const char* name;
    double delayT;
    int hearsEvery;  // hears frame n when n is a multiple of it
    std::vector<int> strayAfter;
    bool modemLines;  // whether the port reports them
};
const MeterRow kMeterRows[] = {
    {"EveryFrameHeard_14tenthsT", 1.4, 1, {}, true},
    {"EveryFrameHeard_18tenthsT", 1.8, 1, {}, true},
    {"StrayByteAfterTheFirstFrame_14tenthsT", 1.4, 1, {1}, true},
    {"StrayByteAfterTheFirstFrame_18tenthsT", 1.8, 1, {1}, true},
    {"StrayByteAfterTheSecondFrame_16tenthsT", 1.6, 1, {2}, true},
    {"HearsOnlyTheLastOfThreeFrames_16tenthsT", 1.6, 3, {}, true},
    {"HearsOnlyTheLastOfThreeFrames_18tenthsT", 1.8, 3, {}, true},
    {"HearsOnlyTheLastOfThreeFramesOnAPortWithoutModemLines_18tenthsT", 1.8, 3, {}, false},
};

// The RSP_UD of address 5 with an access number.
std::vector<uint8_t> numberedTelegram(int number) {
    std::vector<uint8_t> bytes = ovtest::hexBytes(kTelegram);
    bytes[15] = static_cast<uint8_t>(number);
    int sum = 0;
    for (size_t i = 4; i < bytes.size() - 2; ++i) sum += bytes[i];
    bytes[bytes.size() - 2] = static_cast<uint8_t>(sum);
    return bytes;
}

class ModelledMeter {
public:
    ModelledMeter(const MeterRow& row, int answerTimeoutMs) : row_(row), delay_(static_cast<int>(row.delayT * answerTimeoutMs)) {}

    std::vector<Piece> answer(const ovtest::ScriptedWrite&) {
        const int frame = ++frames_;
        std::vector<Piece> pieces;
        if (std::find(row_.strayAfter.begin(), row_.strayAfter.end(), frame) != row_.strayAfter.end())
            pieces.push_back({2, {0xFF}});
        if (frame % row_.hearsEvery != 0) return pieces;
        const auto now = platform::steadyNow();
        const auto start = std::max(now, busyUntil_) + milliseconds(delay_);
        const std::vector<uint8_t> telegram = numberedTelegram(frame);
        for (size_t i = 0; i < telegram.size(); ++i) {
            const auto due = start + std::chrono::microseconds((i + 1) * kByteMicroseconds);
            pieces.push_back({static_cast<int>(std::chrono::ceil<milliseconds>(due - now).count()), {telegram[i]}});
        }
        busyUntil_ = start + std::chrono::microseconds(telegram.size() * kByteMicroseconds);
        return pieces;
    }
    int frames() const { return frames_; }

private:
    static constexpr int64_t kByteMicroseconds = 11 * 1000000 / 2400;
    const MeterRow& row_;
    const int delay_;
    int frames_ = 0;
    std::chrono::steady_clock::time_point busyUntil_{};
};

class ModelledMeterTest : public ovtest::MBusTestRig, public testing::WithParamInterface<std::tuple<Line, MeterRow>> {
protected:
    void SetUp() override {
        MBusTestRig::SetUp();
        const auto& [lineKind, row] = GetParam();
        v_.s_PrimaryAddress = 5;
        v_.s_ModemConnected = lineKind.modem;
        v_.s_MinimumTimeout = lineKind.minimumTimeoutMs;
        line().setModemStatus(platform::kModemCarrier);
        if (!row.modemLines) line().setLineSignalResult(platform::LineSignal::NotAvailable);
        line().setTimedResponder([this](const ovtest::ScriptedWrite& write) { return meter.answer(write); });
    }

    ModelledMeter meter{std::get<1>(GetParam()), std::get<0>(GetParam()).answerTimeoutMs};
};

// A meter late by less than two time-outs: no request takes the answer to
// another request's frame.
TEST_P(ModelledMeterTest, NoRequestTakesAnotherRequestsAnswer) {
    std::string taken;
    for (int request = 1; request <= 6; ++request) {
        const int before = meter.frames();
        layer_.SendREQUD2();
        const int answered = v_.s_TransmissionCount;
        if (v_.s_AnswerStatus == ANSWER_DATA && (answered <= before || answered > meter.frames()))
            taken += "request " + std::to_string(request) + " (frames " + std::to_string(before + 1) + " to " +
                     std::to_string(meter.frames()) + ") took the answer to frame " + std::to_string(answered) + "; ";
    }
    EXPECT_EQ(taken, "");
}

std::string meterRowName(const testing::TestParamInfo<std::tuple<Line, MeterRow>>& info) {
    return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
}
void PrintTo(const MeterRow& row, std::ostream* os) { *os << row.name; }
INSTANTIATE_TEST_SUITE_P(Meters, ModelledMeterTest, testing::Combine(testing::ValuesIn(kLines), testing::ValuesIn(kMeterRows)),
                         meterRowName);

// ------------------------------------------------------------------ calls

// A modem line whose call drops, or is hung up, while its meter owes answers:
// the modem's own texts are no late answers, and nothing owed on the call
// holds the line afterwards.
class LateAnswerCallTest : public ovtest::MBusTestRig {
protected:
    void SetUp() override {
        MBusTestRig::SetUp();
        v_.s_PrimaryAddress = 5;
        v_.s_ModemConnected = true;
        line().setModemStatus(platform::kModemCarrier);
    }

    // An exchange the meter never answers: the call is going.
    void unansweredExchange() {
        for (int frame = 0; frame < 3; ++frame) line().queueTimedReply({});
        layer_.SendREQUD2();
        ASSERT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
    }
    void hangUp() {
        line().queueReply(ovtest::hexBytes("4F4B0D0A"));  // OK to the escape
        line().queueReply(ovtest::hexBytes("4F4B0D0A"));  // OK to the hang-up
        EXPECT_EQ(modem_.HangUp(false), RESULT_SUCCESS);
    }
    // A read answered at once, and how long it took.
    int timedRead() {
        line().queueTimedReply({{kPromptMs, ovtest::hexBytes(kTelegram)}});
        const auto start = clock_.steadyNow();
        layer_.SendREQUD2();
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
        return static_cast<int>(std::chrono::duration_cast<milliseconds>(clock_.steadyNow() - start).count());
    }

    TBlvMBus_ModemTapi modem_{&v_, &comm_};
};

// The meter calls again at once, after a hang-up or not: the new call's
// first frame leaves with no wait.
TEST_F(LateAnswerCallTest, ANewCallIsNotHeldByTheDroppedOnesWait) {
    for (const bool hungUp : {false, true}) {
        SCOPED_TRACE(hungUp ? "hung up" : "not hung up");
        unansweredExchange();
        line().setModemStatus(0);
        if (hungUp) hangUp();
        line().queueBytes(ovtest::hexBytes("52494E470D0A434F4E4E4543542039363030 0D0A"));  // RING, CONNECT 9600
        line().setModemStatus(platform::kModemCarrier);
        ASSERT_EQ(modem_.ModemListenLoop(), MODEM_LISTEN_CONNECTED);
        const int first = timedRead();
        EXPECT_EQ(first, timedRead());
    }
}

// A call hung up on a port that can't report its modem lines: the line, used
// directly afterwards, is not waited for.
TEST_F(LateAnswerCallTest, AHungUpCallLeavesNoWait) {
    line().setLineSignalResult(platform::LineSignal::NotAvailable);
    unansweredExchange();
    hangUp();
    const int first = timedRead();
    EXPECT_EQ(first, timedRead());
}

}  // namespace
