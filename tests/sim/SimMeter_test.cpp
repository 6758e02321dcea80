// The simulated meter's codec and answers, then its line behaviour over a
// pseudo-terminal with the termios device as the far end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/PacingWitness.h"
#include "mbus/BLVMBus.h"
#include "platform/Clock.h"
#include "platform/TermiosSerialDevice.h"
#include "tests/common/ControlTrace.h"
#include "tests/common/LineRuns.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimMeterOptions.h"
#include "tests/sim/SimPeer.h"
#include "tests/sim/SimProductMeter.h"
#include "tests/sim/SimProductTelegrams.h"

namespace {

using sim::Bytes;
using sim::fromHex;
using sim::toHex;

// Header of the default meter at address 1 as it travels: identification
// 12345678, manufacturer ABC, version 1, medium 4, then access number.
const std::string kHeaderBeforeAccess = "7856341243040104";

// Expected RSP_UD of the default meter: the header up to the access number, the access byte,
// status 00 and signature 0000, then the records, framed with C 08, address 1 and CI 72. The
// address stays 1 even when the request went to 254 or 253, as the answers below show.
std::string rspUd(uint8_t access, const std::string& records = "") {
    const Bytes data = fromHex(kHeaderBeforeAccess + toHex({access}) + "000000" + records);
    return toHex(sim::encodeLong(0x08, 0x01, 0x72, data));
}

// The frame with its checksum byte inverted.
std::string withWrongChecksum(const std::string& hex) {
    Bytes bytes = fromHex(hex);
    // A long frame ends with its checksum and the stop byte 16, so the checksum is second to last;
    // XOR with FF always changes it.
    bytes[bytes.size() - 2] ^= 0xFF;
    return toHex(bytes);
}

// A short frame is 10, C, A, the checksum C + A mod 256, then 16: 7B + 05 = 80. L in a long frame
// counts C, A, CI and the data, so 73 + FE + A6 = 217 gives checksum 17 with L 03. 253 data bytes
// make L 256, too big for one byte. fromHex refuses a non-hex character and an odd length.
TEST(SimFrameTest, EncodesShortAndLongFrames) {
    EXPECT_EQ(toHex(sim::encodeShort(0x7B, 0x05)), "107B058016");
    EXPECT_EQ(toHex(sim::encodeLong(0x53, 0x05, 0x51, fromHex("017A0A"))), "68060668530551017A0A2E16");
    EXPECT_EQ(toHex(sim::encodeLong(0x73, 0xFE, 0xA6, {})), "6803036873FEA61716");
    EXPECT_THROW(sim::encodeLong(0x73, 0xFE, 0xA6, Bytes(253, 0)), std::invalid_argument);
    EXPECT_THROW(fromHex("6G"), std::invalid_argument);
    EXPECT_THROW(fromHex("ABC"), std::invalid_argument);
}

TEST(SimFrameTest, ReaderCutsStreams) {
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> frames;  // accepted, in order
        int rejected;
        int wakeUps;
    };
    // 0x55 counts as a wake-up only between frames; inside one it is data (73 + 55 + 6B = 133,
    // checksum 33). A rejected short frame costs only itself: the reader picks up the good frame
    // that follows. "L too small" has L 02, below the 3 bytes C, A and CI need.
    const Case cases[] = {
        {"short", "107BFE7916", {"107BFE7916"}, 0, 0},
        {"wake-up run then frame", "555555107BFE7916", {"107BFE7916"}, 0, 3},
        {"noise skipped", "00FF107BFE7916", {"107BFE7916"}, 0, 0},
        {"0x55 inside a frame is data", "6803036873556B3316", {"6803036873556B3316"}, 0, 0},
        {"long", "68060668530551017A0A2E16", {"68060668530551017A0A2E16"}, 0, 0},
        {"short bad checksum", "107BFE7A16107BFE7916", {"107BFE7916"}, 1, 0},
        {"short bad stop", "107BFE7917", {}, 1, 0},
        {"long bad checksum", "68060668530551017A0A2F16", {}, 1, 0},
        {"long bad stop", "68060668530551017A0A2E17", {}, 1, 0},
        {"L fields differ", "6806076853", {}, 1, 0},
        {"second start missing", "680606695305", {}, 1, 0},
        {"L too small", "6802026873FE", {}, 1, 0},
        {"two frames back to back", "1040FE3E16107BFE7916", {"1040FE3E16", "107BFE7916"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FrameReader reader;
        std::vector<std::string> frames;
        int rejected = 0;
        int wakeUps = 0;
        for (uint8_t b : fromHex(c.stream)) {
            switch (reader.feed(b)) {
            case sim::FrameReader::Event::Frame:
                // The re-encoded frame and raw() must both equal the stream's bytes, so parsing
                // and encoding round-trip.
                frames.push_back(toHex(sim::encode(reader.frame())));
                EXPECT_EQ(toHex(reader.raw()), frames.back());
                break;
            case sim::FrameReader::Event::Rejected: ++rejected; break;
            case sim::FrameReader::Event::WakeUp: ++wakeUps; break;
            default: break;
            }
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(rejected, c.rejected);
        EXPECT_EQ(wakeUps, c.wakeUps);
    }
}

// Returns the first accepted frame in the hex; a string with none, or only rejected ones, throws
// so a case cannot pass on an empty request.
sim::Frame parse(const std::string& hex) {
    sim::FrameReader reader;
    for (uint8_t b : fromHex(hex))
        if (reader.feed(b) == sim::FrameReader::Event::Frame) return reader.frame();
    throw std::invalid_argument("no frame in " + hex);
}

TEST(SimMeterTest, AnswersByAddressAndControlField) {
    struct Case {
        const char* name;
        bool selected;
        std::string request;
        std::string answer;  // empty: silent
    };
    // A fresh default meter at address 1 for each case. 253 is answered only while selected, and
    // 255 goes unanswered even when selected. REQ_UD2 is 5B or 7B alike, so the frame-count bit
    // changes nothing. The application reset is CI 50 with one data byte. An unknown control or CI
    // gets no answer.
    const Case cases[] = {
        {"SND_NKE own address", false, "1040014116", "E5"},
        {"SND_NKE 254", false, "1040FE3E16", "E5"},
        {"REQ_UD2 own address", false, "107B017C16", rspUd(0)},
        {"REQ_UD2 without frame-count bit", false, "105B015C16", rspUd(0)},
        {"REQ_UD2 254", false, "107BFE7916", rspUd(0)},
        {"other address", false, "107B027D16", ""},
        {"253 not selected", false, "107BFD7816", ""},
        {"253 selected", true, "107BFD7816", rspUd(0)},
        {"broadcast", false, "1040FF3F16", ""},
        {"broadcast while selected", true, "107BFF7A16", ""},
        {"application reset", false, sim::toHex(sim::encodeLong(0x73, 0xFE, 0x50, {0x14})), "E5"},
        {"unknown short control", false, "105A015B16", ""},
        {"unknown long frame", false, sim::toHex(sim::encodeLong(0x73, 0x01, 0xA6, {})), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new meter per case keeps the access number at 0, so every answering case expects
        // rspUd(0).
        sim::SimMeter meter(sim::MeterConfig{});
        meter.setSelected(c.selected);
        const std::optional<Bytes> answer = meter.answerTo(parse(c.request));
        EXPECT_EQ(answer ? toHex(*answer) : "", c.answer);
    }
}

// Header fields travel least significant byte first: identification 00001234 as 34120000,
// manufacturer 2C2D as 2D2C, signature BEEF as EFBE. L is 3 + 12 header bytes + 6 record bytes =
// 21 = 0x15.
TEST(SimMeterTest, UserDataCarriesHeaderRecordsAndCountsAccess) {
    sim::MeterConfig config;
    config.primaryAddress = 5;
    config.identification = 0x00001234;
    config.manufacturer = 0x2C2D;
    config.version = 0x40;
    config.medium = 0x07;
    config.accessNumber = 0xFF;
    config.status = 0x10;
    config.signature = 0xBEEF;
    config.records = fromHex("0C1378563412");
    sim::SimMeter meter(config);
    const std::string first = toHex(*meter.answerTo(parse("107BFE7916")));
    EXPECT_EQ(first, toHex(sim::encodeLong(0x08, 0x05, 0x72,
                                           fromHex("341200002D2C4007FF10EFBE0C1378563412"))));
    EXPECT_EQ(first.substr(0, 8), "68151568");
    const std::string second = toHex(*meter.answerTo(parse("107B058016")));
    // Hex character 30 is byte 15: 4 start bytes, C, A and CI, then 4 identification, 2
    // manufacturer, version and medium come before the access number. FF counts up and wraps to
    // 00.
    EXPECT_EQ(second.substr(2 * 15, 2), "00");  // access number wrapped
}

// The library's side of the line: the termios device on the slave.
class SimMeterLineTest : public ::testing::Test {
protected:
    // The test holds the slave side of the pseudo-terminal through the library's termios device;
    // the meter runs on the master side.
    void openLine(int baudrate) {
        ASSERT_TRUE(device.open(pty.slavePath()));
        setSpeed(baudrate);
        // receive() takes this read time-out as the end of an answer, so 100 ms of quiet closes
        // each exchange.
        ASSERT_TRUE(device.setReadTimeout(kQuietMs));
    }
    void setSpeed(int baudrate) {
        platform::LineSettings settings;
        settings.baudrate = baudrate;
        settings.parity = 0;  // a pseudo-terminal refuses parity bits
        ASSERT_TRUE(device.setSettings(settings));
    }
    void send(const std::string& hex) {
        const Bytes bytes = fromHex(hex);
        // A short write fails at once instead of leaving the meter a partial frame to wait on.
        ASSERT_EQ(device.write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    }
    // Everything until the line stays quiet for the read time-out; `last`
    // takes the time its last byte came.
    std::string receive(std::chrono::steady_clock::time_point* last = nullptr) {
        Bytes got;
        uint8_t buffer[512];
        // Reads until a read returns 0 on time-out, or less on an error. An answer split over
        // several reads is joined, and last moves with each chunk.
        for (int n; (n = device.read(buffer, sizeof buffer)) > 0;) {
            got.insert(got.end(), buffer, buffer + n);
            if (last != nullptr) *last = std::chrono::steady_clock::now();
        }
        return toHex(got);
    }

    static constexpr int kQuietMs = 100;
    // The quiet the meter measures before a frame follows this manual clock, which the wake-up
    // case advances. Gaps of seconds therefore cost no real time. The ScopedClock installs the
    // clock for the fixture's lifetime.
    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    ovtest::PseudoTerminal pty;
    platform::TermiosSerialDevice device;
};

TEST_F(SimMeterLineTest, ExchangesWithFaults) {
    struct Exchange {
        int64_t quietBeforeMs;  // platform clock advanced before the request
        std::string request;
        std::string answer;
    };
    struct Case {
        const char* name;
        int lineBaudrate;
        sim::MeterFaults faults;
        std::vector<Exchange> exchanges;
        int rejected;
    };
    // Both requests go to 254, which the default meter at address 1 answers.
    const std::string reqUd2 = "107BFE7916";
    const std::string nke = "1040FE3E16";
    // At 9600 the line runs off the meter's 2400, so SND_NKE goes unanswered. An echo returns even
    // a frame to address 02, which gets no answer, and a rejected one. A cut at 9 bytes gives 18
    // hex characters. With answerFromAttempt 3 the first answer still has access 0. A wake-up case
    // falls asleep after 1751 ms of quiet (over 1750) but not after 1000. The lone 55 after 1800
    // ms wakes it, so the next frame is answered without quiet, with access 1.
    const Case cases[] = {
        {"plain answers", 2400, {}, {{0, nke, "E5"}, {0, reqUd2, rspUd(0)}, {0, reqUd2, rspUd(1)}}, 0},
        {"wake-up bytes skipped", 2400, {}, {{0, "555555" + nke, "E5"}}, 0},
        {"bad checksum: silent", 2400, {}, {{0, "107BFE7A16", ""}, {0, reqUd2, rspUd(0)}}, 1},
        {"bad stop byte: silent", 2400, {}, {{0, "107BFE7917", ""}}, 1},
        {"broadcast: silent", 2400, {}, {{0, "1040FF3F16", ""}}, 0},
        {"speed differs: silent", 9600, {}, {{0, nke, ""}}, 0},
        {"echo first", 2400, {.echo = true}, {{0, reqUd2, reqUd2 + rspUd(0)}, {0, "1040024216", "1040024216"}}, 0},
        {"echo of a rejected frame", 2400, {.echo = true}, {{0, "107BFE7A16", "107BFE7A16"}}, 1},
        {"stop mid-frame", 2400, {.cutAnswerAfter = 9}, {{0, reqUd2, rspUd(0).substr(0, 18)}}, 0},
        {"corrupt checksum", 2400, {.corruptChecksum = true},
         {{0, reqUd2, withWrongChecksum(rspUd(0))}, {0, nke, "E5"}}, 0},
        {"answers from the third attempt", 2400, {.answerFromAttempt = 3},
         {{0, reqUd2, ""}, {0, reqUd2, ""}, {0, reqUd2, rspUd(0)}, {0, nke, "E5"}}, 0},
        {"needs wake-up after quiet", 2400, {.needsWakeUp = true},
         {{0, nke, ""},                    // first frame ever: asleep
          {2000, "5555" + nke, "E5"},      // woken after quiet
          {1000, reqUd2, rspUd(0)},        // still awake
          {1751, reqUd2, ""},              // asleep again
          {0, "55" + reqUd2, ""},          // a wake-up without quiet before it does not count
          {1800, "55", ""},
          {0, reqUd2, rspUd(1)}},
         0},
    };
    // Each case builds a new meter and reopens the line, so faults, attempt counts and access
    // numbers do not carry over. rejectedFrames is read after stop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MeterConfig config;
        config.faults = c.faults;
        sim::SimMeter meter(config);
        openLine(c.lineBaudrate);
        meter.start(pty.masterFd());
        for (const Exchange& e : c.exchanges) {
            SCOPED_TRACE(e.request);
            // Only the platform clock moves; the real gap between exchanges is whatever receive()
            // took.
            clock.advance(std::chrono::milliseconds(e.quietBeforeMs));
            send(e.request);
            EXPECT_EQ(receive(), e.answer);
        }
        meter.stop();
        device.close();
        EXPECT_EQ(meter.rejectedFrames(), c.rejected);
    }
}

// Both frames go out before reading: the meter heard both but answered only the REQ_UD2, since
// address 5 is not its own. The recorded frames hold no wake-up bytes.
TEST_F(SimMeterLineTest, RecordsWhatItHeard) {
    sim::SimMeter meter(sim::MeterConfig{});
    openLine(2400);
    meter.start(pty.masterFd());
    send("5555107BFE7916");
    send("1040054516");
    EXPECT_EQ(receive(), rspUd(0));
    const std::vector<Bytes> heard = meter.receivedFrames();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(toHex(heard[0]), "107BFE7916");
    EXPECT_EQ(toHex(heard[1]), "1040054516");
    EXPECT_EQ(meter.answersSent(), 1);
}

TEST_F(SimMeterLineTest, LateAnswerComesAfterTheDelay) {
    sim::MeterConfig config;
    config.faults.answerDelayMs = 400;
    sim::SimMeter meter(config);
    openLine(2400);
    meter.start(pty.masterFd());
    send("1040FE3E16");
    // A 50 ms read finds nothing while the answer is held 400 ms; the 5 s read then gets the E5.
    device.setReadTimeout(50);
    uint8_t byte = 0;
    EXPECT_EQ(device.read(&byte, 1), 0);  // the meter waits at least 400 ms
    device.setReadTimeout(5000);
    EXPECT_EQ(device.read(&byte, 1), 1);
    EXPECT_EQ(byte, 0xE5);
}

TEST_F(SimMeterLineTest, PacedAnswerTakesTheWireTime) {
    sim::MeterConfig config;
    config.paced = true;
    // Meter and line both run at 1200, so the answer is heard and its wire time is long enough to
    // measure.
    config.baudrate = 1200;
    sim::SimMeter meter(config);
    openLine(1200);
    meter.start(pty.masterFd());
    // The answer comes byte by byte over its wire time: wait longer for it than for a quiet line.
    ASSERT_TRUE(device.setReadTimeout(1000));
    // start is taken before the request is written, so the elapsed time also holds the request's
    // own time; the check is only a lower bound.
    const auto start = std::chrono::steady_clock::now();
    send("107BFE7916");
    EXPECT_EQ(receive(), rspUd(0));
    // 21 bytes of 11 bits at 1200 bit/s cannot arrive sooner than 192 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
}

// Answers every byte it hears with the same bytes, paced at `baud`.
class PacedAnswerPeer : public sim::SimPeer {
public:
    PacedAnswerPeer(Bytes answer, int baud) : answer_(std::move(answer)), baud_(baud) {}
    ~PacedAnswerPeer() override { stop(); }

protected:
    // Each byte heard starts a whole answer, so a request of n bytes gets n answers; the one-byte
    // "10" used below gets one.
    void onByte(uint8_t, int64_t) override { send(answer_, baud_); }

private:
    const Bytes answer_;
    const int baud_;
};

TEST_F(SimMeterLineTest, PacedAnswerComesAtTheLineRateWithoutGaps) {
    using Clock = std::chrono::steady_clock;
    constexpr size_t kBytes = 200;
    // Well below the 20 ms a reader waits between two bytes, besides what the
    // machine held the peer's thread past its planned wake-up.
    constexpr auto kLongestGap = std::chrono::milliseconds(10);
    Bytes answer(kBytes);
    // Bytes 0 to 199 are all distinct, so a lost, doubled or reordered byte shows in the
    // comparison below.
    for (size_t i = 0; i < kBytes; ++i) answer[i] = static_cast<uint8_t>(i);
    // At 11 bits a byte, as the paced test above counts, 200 bytes take about 917 ms at 2400 and
    // about 115 ms at 19200. Both fit the 1000 ms read time-out.
    for (const int baud : {2400, 19200}) {
        SCOPED_TRACE(baud);
        PacedAnswerPeer peer(answer, baud);
        openLine(baud);
        ASSERT_TRUE(device.setReadTimeout(1000));
        peer.start(pty.masterFd());
        Bytes got;
        std::vector<Clock::time_point> arrivals;  // one per byte
        Clock::time_point requested;
        // The reader checks that no byte comes early; the line's gaps are
        // the peer's, between its writes (a reader held by the machine sees
        // a gap the line did not have: the bytes wait for it).
        std::thread reader([&] {
            sim::SimPeer::raisePriority();
            // The peer's send begins after the request has left.
            requested = Clock::now();
            send("10");
            uint8_t buffer[512];
            // Stops at 200 bytes or on a read time-out. All bytes of one read share that read's
            // time.
            for (int n; got.size() < kBytes && (n = device.read(buffer, sizeof buffer)) > 0;) {
                got.insert(got.end(), buffer, buffer + n);
                arrivals.insert(arrivals.end(), static_cast<size_t>(n), Clock::now());
            }
        });
        reader.join();
        ASSERT_EQ(got, answer);
        // Byte i has passed the wire (i + 1) byte times after the send began, not sooner.
        size_t early = 0;
        while (early < kBytes && arrivals[early] - requested >= sim::SimPeer::wireTime(early + 1, baud)) ++early;
        EXPECT_EQ(early, kBytes) << "the first byte that came early";
        EXPECT_GE(arrivals.back() - requested, sim::SimPeer::wireTime(kBytes, baud));
        const auto gap = peer.longestPacedGap();
        const auto late = peer.longestLateWake();
        // The allowed gap grows by the longest time the peer's thread woke late. A pause the
        // machine caused therefore does not count against the peer's pacing.
        EXPECT_LE(gap, kLongestGap + late) << std::chrono::duration<double, std::milli>(gap).count()
                                           << " ms, the machine holding the peer "
                                           << std::chrono::duration<double, std::milli>(late).count() << " ms of it";
        EXPECT_EQ(peer.pacedBytes(), kBytes);
        // The peer must have paced all 200 bytes and spent at least their wire time doing it.
        EXPECT_GE(peer.pacedTime(), sim::SimPeer::wireTime(kBytes, baud));
        peer.stop();
        device.close();
    }
}

// A request written while a paced answer is on the line is a collision, one
// written after it is not; either way the peer answers both.
TEST_F(SimMeterLineTest, ARequestIntoAPacedAnswerIsACollision) {
    constexpr int kBaud = 2400;
    const Bytes answer(100, 0xA5);  // 458 ms on the wire
    // Without intoTheAnswer the whole first answer is read before the second "10". With it the
    // second "10" goes out 100 ms in, while about 358 ms of the 458 remain.
    for (const bool intoTheAnswer : {false, true}) {
        SCOPED_TRACE(intoTheAnswer);
        PacedAnswerPeer peer(answer, kBaud);
        openLine(kBaud);
        ASSERT_TRUE(device.setReadTimeout(1000));
        peer.start(pty.masterFd());
        send("10");
        if (intoTheAnswer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } else {
            uint8_t buffer[512];
            size_t got = 0;
            for (int n; got < answer.size() && (n = device.read(buffer, sizeof buffer)) > 0;)
                got += static_cast<size_t>(n);
            ASSERT_EQ(got, answer.size());
        }
        send("10");
        // Counted in hex characters. Written into the answer, receive() gets the rest of the first
        // answer and the whole second, 400 in all. Otherwise it gets only the second, 200.
        EXPECT_EQ(receive().size(), (intoTheAnswer ? 4 : 2) * answer.size());
        EXPECT_EQ(peer.collisions(), intoTheAnswer ? 1u : 0u);
        // The answer began at once: the master was still listening for it.
        EXPECT_EQ(peer.collisionsWhileListened(std::chrono::seconds(1), std::chrono::milliseconds(0)),
                  intoTheAnswer ? 1u : 0u);
        // With a zero first duration the same collision no longer counts as one during which the
        // master listened.
        EXPECT_EQ(peer.collisionsWhileListened(std::chrono::milliseconds(0), std::chrono::milliseconds(0)), 0u);
        // A collision alone is no evidence of the machine: a master that
        // writes into an answer on its own is at fault.
        EXPECT_EQ(peer.machineEvidence(std::chrono::seconds(1)), "");
        peer.stop();
        device.close();
    }
}

// The control's attempts tell its repeats from its new requests. A repeat
// that came later than the control's answer time-out, its pause of 40 bit
// times and its byte time-out allow shows the machine held the control,
// whether the meter heard it or dropped it while busy: a run in which a
// request failed is excused. A new request a busy meter dropped was written
// into its answer delay, which no machine excuses. A fake control writes the
// frames and reports its attempts on a facade's monitor.
TEST_F(SimMeterLineTest, TheControlsAttemptsTellItsRepeatsFromNewRequests) {
    // A 50 ms answer time-out makes a repeat 10 ms after its first attempt timely, and one 250 ms
    // after it late.
    const std::chrono::milliseconds answerTimeout(50);
    const std::string request = toHex(sim::encodeShort(0x7B, 1));
    const std::string nextRequest = toHex(sim::encodeShort(0x40, 1));
    // Each answer is held 400 ms and frames that come meanwhile are dropped, so a write 250 ms
    // after the first falls inside the delay.
    const sim::MeterFaults busy{.answerDelayMs = 400, .ignoresWhileBusy = true};
    struct Write {
        int afterMs;  // after the write before
        int attempt;
        std::string frame;
    };
    struct Case {
        const char* name;
        sim::MeterFaults faults;
        std::vector<Write> writes;
        bool excused;  // a run in which a request failed
        bool controlFault;
    };
    // Late repeats are excused whether heard or dropped. A new request (attempt 1 of another
    // frame) dropped in the delay is the control's fault instead, and is not excused.
    const Case cases[] = {
        {"repeat in time", {}, {{0, 1, request}, {10, 2, request}}, false, false},
        {"late repeat", {}, {{0, 1, request}, {250, 2, request}}, true, false},
        {"late repeat dropped while busy", busy, {{0, 1, request}, {250, 2, request}}, true, false},
        {"new request dropped while busy", busy, {{0, 1, request}, {250, 1, nextRequest}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MeterConfig config;
        config.faults = c.faults;
        sim::SimMeter meter(config);
        openLine(2400);
        meter.start(pty.masterFd());
        // The library object serves only for its monitor port, to which the trace connects; the
        // frames themselves go out through the test's device.
        TBLVMBus control(nullptr, true);
        ASSERT_NE(control.MonitorPort(), 0);
        ovtest::ControlTrace trace(control.MonitorPort());
        uint64_t written = 0;
        for (const Write& write : c.writes) {
            std::this_thread::sleep_for(std::chrono::milliseconds(write.afterMs));
            // An exchange reports its frame once before its attempts.
            if (write.attempt == 1) control.SendMonitorTrace("1;" + write.frame);
            // The attempt number sent before each frame lets judgeRun tell a repeat (2) from a new
            // request (1).
            control.SendMonitorTrace("0;" + std::to_string(write.attempt));
            control.SendMonitorTrace("1;" + write.frame);
            send(write.frame);
            // written counts bytes, two hex characters each, to compare with what the meter heard.
            written += write.frame.size() / 2;
        }
        // Waits up to 2 s in 10 ms steps until the meter has heard every written byte, so stop()
        // does not cut off bytes still in the pseudo-terminal.
        for (int waited = 0; meter.bytesHeard() < written && waited < 2000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        meter.stop();
        ovtest::LineRun run;
        // An empty result means the sends account for everything the meter heard.
        EXPECT_EQ(meter.judgeRun(trace.sends(), answerTimeout, run), "");
        // Marks the run as one in which a request failed, so excused() says whether the machine
        // evidence found covers it.
        run.failed = "a request; ";
        EXPECT_EQ(run.excused(), c.excused) << run.verdict();
        EXPECT_EQ(run.controlFault.empty(), !c.controlFault) << run.verdict();
        device.close();
    }
}

// The witness of a benchmark's pacing holds for a peer that sent its bytes
// paced at the benchmark's speed, not for one that sent them at once nor for
// one that sent nothing.
TEST_F(SimMeterLineTest, ThePacingWitnessHoldsForPacedBytesOnly) {
    constexpr int kBaud = 2400;
    struct Case {
        const char* name;
        int peerBaud;  // 0: unpaced
        bool asked;
        bool held;
    };
    const Case cases[] = {
        {"paced", kBaud, true, true},
        {"unpaced", 0, true, false},
        {"nothing sent", kBaud, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacedAnswerPeer peer(Bytes(20, 0xA5), c.peerBaud);
        openLine(kBaud);
        peer.start(pty.masterFd());
        const benchwire::TPacingWitness witness(peer, kBaud);
        if (c.asked) {
            send("10");
            // 40 hex characters: one answer of 20 bytes to the one-byte request.
            EXPECT_EQ(receive().size(), 40u);
        }
        EXPECT_EQ(witness.Held(c.name), c.held);
        peer.stop();
        device.close();
    }
}

// Starts and stops while the slave was never opened; a second stop must return too.
TEST_F(SimMeterLineTest, StopsWhileTheLibraryHasThePortClosed) {
    sim::SimMeter meter(sim::MeterConfig{});
    meter.start(pty.masterFd());
    EXPECT_TRUE(meter.running());
    meter.stop();
    EXPECT_FALSE(meter.running());
    meter.stop();  // harmless twice
}

}  // namespace

TEST(SimProductMeterTest, SetsAVariableByItsMapNameAndRenewsTheChecksum) {
    sim::SimProductMeter meter(sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45"));
    // Mbus_KT20: SETTABLE, offset 6; the area's checksum is its byte 21.
    ASSERT_TRUE(meter.setVariable("mbus_kt20", {0x01, 0xFF}));
    // Both the RAM and the EEPROM copies of the area must hold the new byte and a renewed
    // checksum.
    for (const bool inRam : {true, false}) {
        const auto area = inRam ? meter.ramArea("SETTABLE") : meter.eepromArea("SETTABLE");
        ASSERT_TRUE(area.has_value());
        const sim::Bytes bytes = inRam ? meter.ram(area->address, 22) : meter.eeprom(area->address, 22);
        EXPECT_EQ(bytes[6], 0x01);
        EXPECT_NE(bytes[7], 0xFF) << "only the variable's own byte is written";
        unsigned sum = 0;
        for (size_t i = 0; i < 21; ++i) sum += bytes[i];
        // The checksum is the low byte of the complemented sum of bytes 0 to 20: a sum of 0x1234
        // gives CB.
        EXPECT_EQ(bytes[21], static_cast<uint8_t>(~sum & 0xFF));
    }
    // An unknown name writes nothing and returns false.
    EXPECT_FALSE(meter.setVariable("No_Such_Variable", {1}));
}

TEST(SimProductMeterTest, ImagesStartFromTheMapDefaults) {
    for (const char* stem : {"COMPACT_19-45", "STANDARD_11-25", "ADVANCED_10-21", "INTERFACE_20-10", "KT310_10-18",
                             "WATERMETER_19-12"}) {
        SCOPED_TRACE(stem);
        sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, stem);
        config.mapDefaults = true;
        EXPECT_NO_THROW(sim::SimProductMeter{config});
    }
    sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45");
    config.mapDefaults = true;
    const sim::SimProductMeter meter(config);
    struct Expected {
        const char* name;
        std::string hex;  // as stored
    };
    const Expected expected[] = {
        {"State_LockedState", "01"},
        {"Display_ConfigL2", "C001"},                 // word 448, low byte first
        {"Volume_Fdiv", "000001"},                    // int3, high byte first
        {"Temp_Tref", "14"},                          // char 20
        {"Temp_Tvirtual1", "00002041"},               // float 10
        {"Mbus_ManufacturerNb", "3030303030303030"},  // text "00000000"
        {"Mbus_Baudrate", "01"},
        {"Peak_IntegTime", "0F00"},
        {"Calendar_DateAndTime", "00000000"},  // no default
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const auto address = meter.eepromVariable(e.name);
        ASSERT_TRUE(address.has_value());
        // Each default is compared at the variable's own place in EEPROM and again in RAM.
        EXPECT_EQ(toHex(meter.eeprom(*address, e.hex.size() / 2)), e.hex);
        EXPECT_EQ(toHex(meter.ram(*meter.ramVariable(e.name), e.hex.size() / 2)), e.hex);
    }
    // DeviceSpecific's checksum is its byte 90.
    const Bytes ds = meter.eeprom(meter.eepromArea("DS")->address, 91);
    unsigned sum = 0;
    for (size_t i = 0; i < 90; ++i) sum += ds[i];
    EXPECT_EQ(ds[90], static_cast<uint8_t>(~sum & 0xFF));
}

namespace {

// A compact sample product on the line at 2400 bit/s, address 1.
class SimProductMeterLineTest : public SimMeterLineTest {
protected:
    void startMeter(const sim::ProductMeterFaults& faults,
                    const sim::ProductMeterConfig& config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45")) {
        // Replaces any earlier meter, so each case starts from a fresh image; the compact sample
        // is used unless a test passes its own configuration.
        meter = std::make_unique<sim::SimProductMeter>(config);
        meter->setFaults(faults);
        openLine(2400);
        meter->start(pty.masterFd());
    }
    static std::string sendUserData(uint8_t ci, const std::string& data) {
        // A SND_UD (C 73) to address 1 with the given CI and hex data.
        return toHex(sim::encodeLong(0x73, 0x01, ci, fromHex(data)));
    }
    Bytes ramDeviceSpecific() const {
        // Needs the product to have a DS area in RAM (and in EEPROM below).
        const auto area = meter->ramArea("DS");
        return meter->ram(area->address, area->size);
    }
    Bytes eepromDeviceSpecific() const {
        const auto area = meter->eepromArea("DS");
        return meter->eeprom(area->address, area->size);
    }
    std::unique_ptr<sim::SimProductMeter> meter;
};

TEST_F(SimProductMeterLineTest, RestartLoadsDeviceSpecificFromTheEeprom) {
    struct Case {
        const char* name;
        sim::ProductMeterFaults faults;
        const char* restartAnswer;
        bool loaded;
    };
    const Case cases[] = {
        {"restart", {}, "E5", true},
        {"restart keeps the RAM", {.restartKeepsRam = true}, "E5", false},
        {"restart not answered", {.unansweredCommandWord = true}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMeter(c.faults);
        const Bytes ramBefore = ramDeviceSpecific();
        // State_LockedState (EEPROM line 16, byte 0) = 0, locked.
        send(sendUserData(0xA4, "01100000"));
        EXPECT_EQ(receive(), "E5");
        // CI A5 with 00020000 is the restart request these tests use.
        send(sendUserData(0xA5, "00020000"));
        EXPECT_EQ(receive(), c.restartAnswer);
        // An answered restart that does not keep the RAM copies DS from the EEPROM, so byte 0
        // reads the 0 written. Otherwise it stays the 1 it was before.
        EXPECT_EQ(toHex(ramDeviceSpecific()), toHex(c.loaded ? eepromDeviceSpecific() : ramBefore));
        EXPECT_EQ(ramDeviceSpecific()[0], c.loaded ? 0 : 1);
        // A second of quiet on the manual clock before the next frame.
        clock.advance(std::chrono::milliseconds(1000));
        send("1040014116");
        EXPECT_EQ(receive(), "E5") << "answers again once restarted";
        meter->stop();
        device.close();
    }
}

TEST_F(SimProductMeterLineTest, AFlashRefreshLoadsWhatWasWrittenToTheFlowMeterArea) {
    startMeter({});
    const size_t locked = *meter->ramVariable("Flow_LockedState");
    const size_t k = *meter->ramVariable("Flow_K");
    ASSERT_EQ(locked, 0x050Au);
    // A RAM write of the area (Flow_LockedState := 0) and a variable set reach the flash.
    send(sendUserData(0xA3, "010A0500"));
    EXPECT_EQ(receive(), "E5");
    meter->setVariable("Flow_K", {0x00, 0x00, 0xC0, 0x3F});
    // The RAM image scribbled over, then refreshed from the flash.
    meter->setRam(locked, {9});
    meter->setRam(k, {1, 2, 3, 4});
    send(sendUserData(0xA5, "00040000"));
    EXPECT_EQ(receive(), "E5");
    EXPECT_EQ(toHex(meter->ram(locked, 1)), "00");
    EXPECT_EQ(toHex(meter->ram(k, 4)), "0000C03F");
    // A write elsewhere leaves the flash as it was.
    meter->setRam(locked, {9});
    // A one-byte write at 0400 misses the flow meter area, so the refresh loads the 00 written
    // before, not the 9 now in RAM.
    send(sendUserData(0xA3, "01000400"));
    EXPECT_EQ(receive(), "E5");
    send(sendUserData(0xA5, "00040000"));
    EXPECT_EQ(receive(), "E5");
    EXPECT_EQ(toHex(meter->ram(locked, 1)), "00");
}

TEST_F(SimProductMeterLineTest, ARestartListensAtTheSpeedOfTheEepromBaudRateCode) {
    struct Case {
        uint8_t code;
        int speed;
    };
    // Each code is set in the EEPROM before the restart, paired with the speed the meter must
    // listen at afterwards. The test line stays at 2400, so only the 2400 case still gets its E5.
    for (const Case& c : {Case{0, 9600}, Case{2, 1200}, Case{3, 300}, Case{4, 19200}, Case{39, 2400}}) {
        SCOPED_TRACE(c.code);
        startMeter({});
        meter->setVariable("Mbus_Baudrate", {c.code});
        send(sendUserData(0xA5, "00020000"));
        EXPECT_EQ(receive(), "E5");
        clock.advance(std::chrono::milliseconds(1000));
        send("1040014116");
        EXPECT_EQ(receive(), c.speed == 2400 ? "E5" : "") << "at 2400 bit/s";
        EXPECT_EQ(meter->listeningSpeed(), c.speed);
        meter->stop();
        device.close();
    }
}

TEST_F(SimProductMeterLineTest, AnswersTheResetOfValuesAndFailsAreaWrites) {
    sim::SimProductMeter probe(sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45"));
    const size_t settable = probe.eepromArea("SETTABLE")->address;  // line 24
    struct Case {
        const char* name;
        sim::ProductMeterFaults faults;
        std::string request;
        const char* answer;
        int stored;  // the first byte of Settable then; -1 unchanged
    };
    const std::string write = sendUserData(0xA4, "011800AB");
    // Named faults: GCC 12 takes the std::set of faults made in the table for uninitialised.
    sim::ProductMeterFaults none, unanswered, silentWrite, silentElsewhere, storedDifferently;
    unanswered.unansweredCommand = 0x07;
    silentWrite.silentEepromWriteAt = settable;
    silentElsewhere.silentEepromWriteAt = settable + 16;
    storedDifferently.storeDifferent = true;
    // stored is Settable's first byte afterwards, with -1 for the value read before the request. A
    // silent write at Settable gets no answer and stores nothing. One 16 bytes further leaves this
    // write alone. storeDifferent stores AA for AB yet still answers E5.
    const Case cases[] = {
        {"reset of the FDR", none, sendUserData(0x51, "0F0701"), "E5", -1},
        {"reset not answered", unanswered, sendUserData(0x51, "0F0701"), "", -1},
        {"EEPROM write", none, write, "E5", 0xAB},
        {"silent EEPROM write", silentWrite, write, "", -1},
        {"silent write elsewhere", silentElsewhere, write, "E5", 0xAB},
        {"write stored differently", storedDifferently, write, "E5", 0xAA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMeter(c.faults);
        const uint8_t before = meter->eeprom(settable, 1)[0];
        send(c.request);
        EXPECT_EQ(receive(), c.answer);
        EXPECT_EQ(meter->eeprom(settable, 1)[0], c.stored < 0 ? before : c.stored);
        meter->stop();
        device.close();
    }
}


// The data records of an RSP_UD (after its 12-byte header).
Bytes recordsOf(const std::string& answer) {
    const Bytes bytes = fromHex(answer);
    if (bytes.size() < 4 + 3 + 12 + 2) return {};
    // Skips 4 start bytes, C, A and CI, and the 12-byte header, and drops checksum and stop; a
    // frame too short for these gives no records.
    return Bytes(bytes.begin() + 4 + 3 + 12, bytes.end() - 2);
}

struct Record {
    uint8_t dif;
    Bytes data;
};

// Cuts data records with fixed-length data fields (no DIFE; VIF FD with one VIFE).
std::vector<Record> cutRecords(const Bytes& records) {
    // Data-field lengths by the DIF's low nibble, per the M-Bus coding. 5 is a 4-byte real, 6 and
    // E take six bytes, 9 to C are BCD of 1 to 4 bytes. 0, 8, D and F are taken as no data.
    static const size_t lengths[16] = {0, 1, 2, 3, 4, 4, 6, 8, 0, 1, 2, 3, 4, 0, 6, 0};
    std::vector<Record> cut;
    for (size_t i = 0; i < records.size();) {
        const uint8_t dif = records[i++];
        const uint8_t vif = records[i++];
        // VIF FD is taken to carry exactly one VIFE, which is skipped; no other extension is
        // followed.
        if (vif == 0xFD) ++i;
        const size_t length = lengths[dif & 0x0F];
        cut.push_back({dif, Bytes(records.begin() + long(i), records.begin() + long(i + length))});
        i += length;
    }
    return cut;
}

TEST(SimProductTelegramsTest, FramesHoldTheirRecords) {
    const std::map<uint8_t, Bytes> telegrams = sim::productTelegrams();
    // Every frame number 0 to 23 must be present exactly once.
    for (int frame = 0; frame <= 23; ++frame) EXPECT_EQ(telegrams.count(static_cast<uint8_t>(frame)), 1u) << frame;
    const std::vector<Record> standard = cutRecords(telegrams.at(0));
    ASSERT_EQ(standard.size(), 14u);
    EXPECT_EQ(toHex(standard.back().data), "0300") << "the error word, least significant byte first";
    const std::vector<Record> kt20 = cutRecords(telegrams.at(18));
    ASSERT_EQ(kt20.size(), 9u);
    EXPECT_EQ(toHex(kt20.back().data), "8200") << "the alarm code";
    // Record counts of frames 2 and 10 to 14; frame 13 has none, and frame 19 is empty.
    const std::map<int, size_t> fdrCounts = {{2, 12}, {10, 12}, {11, 11}, {12, 3}, {13, 0}, {14, 11}};
    for (const auto& [frame, count] : fdrCounts) EXPECT_EQ(cutRecords(telegrams.at(frame)).size(), count) << frame;
    EXPECT_TRUE(telegrams.at(19).empty());
    int inError = 0;
    for (int frame = 0; frame <= 19; ++frame)
        for (const Record& record : cutRecords(telegrams.at(static_cast<uint8_t>(frame))))
            if ((record.dif & 0x30) == 0x30) ++inError;
    EXPECT_EQ(inError, 1) << "one record with function field 3";
}

TEST_F(SimProductMeterLineTest, ASelectionLastsUntilTheNextApplicationReset) {
    // Resets to sub-codes 16 and 17 go unanswered, which the loop at the end relies on.
    startMeter({.unansweredResets = {16, 17}},
               sim::withProductTelegrams(sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45")));
    const std::map<uint8_t, Bytes> telegrams = sim::productTelegrams();
    const std::string reqUd2 = "105B015C16";
    // The comma operator sends before it receives.
    EXPECT_EQ(toHex(recordsOf((send(reqUd2), receive()))), toHex(telegrams.at(0))) << "before any selection";
    for (uint8_t frame : {1, 15, 19, 13}) {
        SCOPED_TRACE(frame);
        send(sendUserData(0x50, toHex({frame})));
        EXPECT_EQ(receive(), "E5");
        // Two requests per selection show that it lasts past the first answer.
        for (int request = 0; request < 2; ++request) {
            send(reqUd2);
            EXPECT_EQ(toHex(recordsOf(receive())), toHex(telegrams.at(frame)));
        }
    }
    for (uint8_t silent : {16, 17}) {
        send(sendUserData(0x50, toHex({silent})));
        EXPECT_EQ(receive(), "") << int(silent);
    }
    send(reqUd2);
    EXPECT_EQ(toHex(recordsOf(receive())), toHex(telegrams.at(13))) << "a silent reset keeps the selection";

    // Telegrams replaced while it runs.
    meter->setTelegrams({{13, fromHex("0406010000000000")}});
    send(reqUd2);
    EXPECT_EQ(toHex(recordsOf(receive())), "0406010000000000");
    meter->stop();
}

TEST_F(SimProductMeterLineTest, TheGenerationByteComesFromTheConfiguration) {
    sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45");
    config.version = 0x1A;
    startMeter({}, config);
    const auto generation = [this] {
        send("105B015C16");
        const Bytes answer = fromHex(receive());
        // Byte 13 is the header's version: 7 bytes of frame start, then 4 of identification and 2
        // of manufacturer; -1 when the answer is too short.
        return answer.size() > 13 ? answer[7 + 6] : -1;
    };
    EXPECT_EQ(generation(), 0x1A);
    meter->setGeneration(0x02);
    EXPECT_EQ(generation(), 0x02);
    meter->stop();
}

TEST_F(SimProductMeterLineTest, KT20ModeExchangesTheDefaultAndKT20Frames) {
    startMeter({}, sim::withProductTelegrams(sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45")));
    const std::map<uint8_t, Bytes> telegrams = sim::productTelegrams();
    const auto frameAfterReset = [this](uint8_t subCode) {
        send(sendUserData(0x50, toHex({subCode})));
        EXPECT_EQ(receive(), "E5");
        send("105B015C16");
        return toHex(recordsOf(receive()));
    };
    ASSERT_TRUE(meter->setVariable("Mbus_KT20", {0}));
    EXPECT_EQ(frameAfterReset(0), toHex(telegrams.at(0)));
    EXPECT_EQ(frameAfterReset(18), toHex(telegrams.at(18)));
    ASSERT_TRUE(meter->setVariable("Mbus_KT20", {1}));
    // With Mbus_KT20 at 1, sub-codes 0 and 18 trade frames, while 15 stays its own.
    EXPECT_EQ(frameAfterReset(0), toHex(telegrams.at(18)));
    EXPECT_EQ(frameAfterReset(18), toHex(telegrams.at(0)));
    EXPECT_EQ(frameAfterReset(15), toHex(telegrams.at(15)));
    meter->stop();
}

// sim_meter's product: paced, it answers no sooner than the wire at the speed
// the line runs at now, also after a switch to a slower one; a delay holds
// each answer before it starts.
TEST_F(SimMeterLineTest, TheProductOfTheOptionsAnswersPacedAndHeld) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string switchFrame;  // sent at 2400 bit/s first; empty: none
        int speed;
        bool paced;
        int delayMs;
    };
    // CI BA with no data: the switch to 1200 bit/s. It is answered at 2400, then the test's line
    // moves to 1200.
    const std::string switchTo1200 = toHex(sim::encodeLong(0x73, 0x01, 0xBA, {}));
    const Case cases[] = {
        {"paced", {"--paced"}, "", 2400, true, 0},
        {"held", {"--delay", "300"}, "", 2400, false, 300},
        {"paced and held", {"--paced", "--delay", "300"}, "", 2400, true, 300},
        {"paced after a switch to 1200 bit/s", {"--paced"}, switchTo1200, 1200, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--product", "COMPACT_19-45"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The product is built through the program's own parsing, so the options reach it as
        // sim_meter would pass them.
        const std::unique_ptr<sim::SimPeer> meter =
            sim::makeMeter(sim::parseMeterOptions(args), sim::typeFDate(2026, 12, 12, 10, 7));
        openLine(2400);
        // Beyond the delay before an answer.
        ASSERT_TRUE(device.setReadTimeout(500));
        meter->start(pty.masterFd());
        if (!c.switchFrame.empty()) {
            send(c.switchFrame);
            EXPECT_EQ(receive(), "E5");
            setSpeed(c.speed);
        }
        for (int request = 0; request < 2; ++request) {
            const auto start = std::chrono::steady_clock::now();
            send("105B015C16");
            std::chrono::steady_clock::time_point last;
            const std::string answer = receive(&last);
            ASSERT_GT(answer.size(), 40u);
            // A paced answer needs its wire time at the current line speed on top of the delay; an
            // unpaced one only the delay.
            const auto wire = c.paced ? sim::SimPeer::wireTime(answer.size() / 2, c.speed) : milliseconds(0);
            // start comes before the request, so the elapsed time also holds the request's time,
            // and the check is a lower bound only.
            EXPECT_GE(last - start, milliseconds(c.delayMs) + wire);
        }
        meter->stop();
        device.close();
    }
}

// sim_meter refuses by name an option the meter it runs does not apply.
TEST(SimMeterOptionsTest, AnOptionTheMeterDoesNotApplyIsRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: taken
    };
    const std::string product = "COMPACT_19-45";
    // Arguments are checked in order, so "--wakeup --echo" names --wakeup, the first bare-only
    // option given.
    const Case cases[] = {
        {{"--product", product, "--baud", "1200", "--paced", "--delay", "300", "--com", "3", "--serial", "7019"}, ""},
        {{"--product", product, "--plain", "--defaults"}, ""},
        {{"--address", "5", "--id", "1", "--records", "0406", "--paced", "--echo", "--delay", "300", "--cut", "9",
          "--corrupt", "--from", "2", "--wakeup", "--com", "3"},
         ""},
        {{"--product", product, "--address", "5"}, "--address is not available with --product"},
        {{"--product", product, "--id", "1"}, "--id is not available with --product"},
        {{"--records", "0406", "--product", product}, "--records is not available with --product"},
        {{"--product", product, "--echo"}, "--echo is not available with --product"},
        {{"--product", product, "--cut", "9"}, "--cut is not available with --product"},
        {{"--product", product, "--corrupt"}, "--corrupt is not available with --product"},
        {{"--product", product, "--from", "2"}, "--from is not available with --product"},
        {{"--product", product, "--wakeup", "--echo"}, "--wakeup is not available with --product"},
        {{"--serial", "7019"}, "--serial is not available without --product"},
        {{"--plain"}, "--plain is not available without --product"},
        {{"--defaults"}, "--defaults is not available without --product"},
        {{"--product", product, "--delay"}, "--delay needs a value"},
        {{"--slow"}, "unknown option --slow"},
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            sim::parseMeterOptions(c.args);
        } catch (const std::invalid_argument& e) {
            // With no exception error stays empty, which the accepted cases expect.
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << testing::PrintToString(c.args);
    }
}

}  // namespace

namespace {

// A product of its own identity: the identification record, the M-Bus
// identification and the serial numbers of its memory agree; a board of a
// coherent interface has nothing pending and its flow meter can be configured.
TEST(SimProductMeterTest, AnIdentityOfItsOwnAgreesEverywhere) {
    for (const char* stem : {"COMPACT_19-45", "ADVANCED_10-21", "INTERFACE_20-10"}) {
        SCOPED_TRACE(stem);
        sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, stem);
        config.mapDefaults = true;
        config.serialNumber = sim::sampleSerialNumber(config);
        const sim::SimProductMeter meter(config);
        // The serial least significant byte first, as the memory holds it.
        const Bytes serial{uint8_t(*config.serialNumber), uint8_t(*config.serialNumber >> 8),
                           uint8_t(*config.serialNumber >> 16), uint8_t(*config.serialNumber >> 24)};
        EXPECT_EQ(meter.current().identification, *config.serialNumber);
        EXPECT_EQ(meter.eeprom(*meter.eepromVariable("Mbus_CustomerNumber"), 4), serial);
        // The reversed bytes as hex give the serial's digits, most significant first;
        // Mbus_ManufacturerNb holds those 8 digits as characters.
        const std::string digits = toHex({serial.rbegin(), serial.rend()});
        EXPECT_EQ(meter.eeprom(*meter.eepromVariable("Mbus_ManufacturerNb"), 8), Bytes(digits.begin(), digits.end()));
        EXPECT_EQ(meter.eeprom(meter.eepromArea("MANUFACTURING")->address, 4), serial);
        // When ramGrid() is false the RAM checks are skipped.
        if (!meter.ramGrid()) continue;
        EXPECT_EQ(meter.ram(*meter.ramVariable("STD_Status"), 2), (Bytes{0, 0}));
        EXPECT_EQ(meter.ram(*meter.ramVariable("State_current"), 1), Bytes{2});
        EXPECT_EQ(meter.ram(*meter.ramVariable("SerialNumber"), 4), serial);
    }
    // Distinct between the sample products.
    EXPECT_NE(sim::sampleSerialNumber(sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "ADVANCED_10-19")),
              sim::sampleSerialNumber(sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "ADVANCED_10-21")));
}

}  // namespace

TEST(SimWorkingProductTest, TheMakersSettingsAndResetsChangeItsMemory) {
    sim::SimProductMeter meter(
        sim::workingSampleProduct(OV_SAMPLE_PRODUCTS_DIR, "ADVANCED_10-21", sim::typeFDate(2026, 12, 12, 10, 7)));
    // A variable's bytes, from RAM when it has them, else from EEPROM.
    const auto variable = [&meter](const char* name, size_t size) {
        if (const auto ram = meter.ramVariable(name)) return toHex(meter.ram(*ram, size));
        return toHex(meter.eeprom(*meter.eepromVariable(name), size));
    };
    // 15 spaces, then the characters 0 to 9: 25 characters, 50 hex characters.
    const std::string number25 = toHex(Bytes(15, ' ')) + "30313233343536373839";
    struct Case {
        const char* name;
        std::vector<std::string> userData;
        const char* variable;
        std::string hex;
    };
    // The call-back number goes in two frames: the first carries 26 hex characters (13 bytes) of
    // it, the second the rest. The reset cases differ only in the sub-code byte after 510F07.
    const Case cases[] = {
        {"peak integration time", {"510F021E00"}, "Peak_IntegTime", "1E00"},
        {"tariff types", {"510F0304050000C03F0000C842"}, "Tariff_ThresholdType2", "05"},
        {"tariff values", {"510F0304050000C03F0000C842"}, "Tariff_ThresholdValue1", "0000C03F"},
        {"data-log selection", {"510F08230000003C00"}, "Datalog_Selection", "23000000"},
        {"data-log period", {"510F08230000003C00"}, "Datalog_Period", "3C00"},
        {"the log's last record on the new period", {"510F08230000003C00"}, "Datalog_ResetDate",
         toHex(sim::typeFDate(2026, 12, 12, 10, 0))},
        {"call-back number in two frames", {"510F05303037" + number25.substr(0, 26), "510F06" + number25.substr(26)},
         "Modem_Telephone_Number", number25},
        {"country", {"510F05303037" + number25.substr(0, 26)}, "Modem_Country_Code", "07"},
        {"alert number", {"510F0B303038" + number25}, "Alert_Telephone_Number", number25},
        {"reset of peaks", {"510F0702"}, "Peak_AvgePower", "00000000"},
        {"reset of time in alarm", {"510F0708"}, "Error_MetroTime", "000000"},
        {"reset of tariff", {"510F0710"}, "Tariff_TimeOverThreshold1", "00000000"},
        {"reset of bonus", {"510F0720"}, "Bonus_Cumulated", "00000000"},
        {"reset of the data log", {"510F0740"}, "Datalog_Number", "0000"},
        // Energy counts again from about 0 (BCD, 0.1 Wh).
        {"reset of all indexes", {"A500010000"}, "Energy_Index", "0000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& data : c.userData) {
            // Each string's first byte is the CI and the rest its data; every frame must be
            // answered E5.
            const std::optional<Bytes> answer = meter.answerFrame(parse(toHex(sim::encodeLong(
                0x73, 0x01, fromHex(data.substr(0, 2))[0], fromHex(data.substr(2))))));
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(toHex(*answer), "E5");
        }
        EXPECT_EQ(variable(c.variable, c.hex.size() / 2), c.hex);
    }
}

namespace {

// A frame sent to the meter at address 1, and its answer (empty for none).
Bytes exchange(sim::SimProductMeter& meter, uint8_t ci, const Bytes& data) {
    // A missing answer turns into empty bytes, so a silent meter never compares equal to E5.
    return meter.answerFrame(parse(toHex(sim::encodeLong(0x73, 0x01, ci, data)))).value_or(Bytes{});
}

// As Configure does it: a setting of Settable written into the EEPROM, then a
// restart; the RAM areas that the EEPROM holds too (the .map's pairs) come
// back from the EEPROM, unless the restart keeps the RAM.
TEST(SimProductMeterTest, ARestartLoadsTheSettingsWrittenToTheEepromIntoRam) {
    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    struct Setting {
        const char* stem;
        const char* variable;  // of Settable
        Bytes value;
    };
    // 60 as two bytes, low byte first.
    const Bytes sixtyMinutes{60, 0};
    const Setting settings[] = {
        {"COMPACT_19-45", "Peak_IntegTime", sixtyMinutes},  {"STANDARD_11-25", "Peak_IntegTime", sixtyMinutes},
        {"ADVANCED_10-16", "Peak_IntegTime", sixtyMinutes}, {"ADVANCED_10-19", "Peak_IntegTime", sixtyMinutes},
        {"ADVANCED_10-21", "Peak_IntegTime", sixtyMinutes}, {"KT310_10-18", "Peak_IntegTime", sixtyMinutes},
        {"WATERMETER_19-12", "Peak_IntegTime", sixtyMinutes}, {"INTERFACE_20-10", "Mbus_KT20", {1}},
    };
    const char* const pairs[] = {"DS", "SETTABLE", "VARIABLE", "MANUFACTURING"};
    for (const Setting& s : settings) {
        for (const bool keepRam : {false, true}) {
            SCOPED_TRACE(std::string(s.stem) + (keepRam ? ", the restart keeps the RAM" : ""));
            sim::ProductMeterConfig config = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, s.stem);
            config.mapDefaults = true;
            sim::SimProductMeter meter(config);
            meter.setFaults({.restartKeepsRam = keepRam});
            // The first 16 bytes of the EEPROM area with the setting, at its line or byte address.
            const sim::SimProductMeter::AreaPlace settable = *meter.eepromArea("SETTABLE");
            const size_t offset = *meter.eepromVariable(s.variable) - settable.address;
            // The setting must lie within the first 16 bytes, the one line written.
            ASSERT_LE(offset + s.value.size(), 16u);
            Bytes line = meter.eeprom(settable.address, 16);
            std::copy(s.value.begin(), s.value.end(), line.begin() + long(offset));
            const bool byteAddressed = config.productType == 2 || config.productType == 6;
            const size_t address = byteAddressed ? settable.address : settable.address / 16;
            Bytes write = line;
            // Write data is a count of 16, then the address low byte first, then the line.
            write.insert(write.begin(), {16, uint8_t(address), uint8_t(address >> 8)});
            ASSERT_EQ(toHex(exchange(meter, 0xA4, write)), "E5");
            // The RAM areas scribbled over before the restart.
            const size_t ramSetting = *meter.ramVariable(s.variable);
            const Bytes settingBefore = meter.ram(ramSetting, s.value.size());
            for (const char* key : pairs) {
                ASSERT_TRUE(meter.eepromArea(key).has_value()) << key;
                // Each paired RAM area is filled with 5A so a load from EEPROM shows. The
                // setting's own RAM bytes are then put back, so only a load of the new EEPROM
                // value changes them.
                meter.setRam(meter.ramArea(key)->address, Bytes(meter.ramArea(key)->size, 0x5A));
            }
            meter.setRam(ramSetting, settingBefore);

            ASSERT_EQ(toHex(exchange(meter, 0xA5, {0x00, 0x02, 0x00, 0x00})), "E5");
            clock.advance(std::chrono::milliseconds(1000));
            // CI A1 reads RAM: a count, then the address low byte first. The value read ends the
            // answer's records.
            const Bytes read = recordsOf(toHex(exchange(
                meter, 0xA1, {uint8_t(s.value.size()), uint8_t(ramSetting), uint8_t(ramSetting >> 8)})));
            ASSERT_GE(read.size(), s.value.size());
            EXPECT_EQ(toHex(Bytes(read.end() - long(s.value.size()), read.end())),
                      toHex(keepRam ? settingBefore : s.value));
            for (const char* key : pairs) {
                SCOPED_TRACE(key);
                const sim::SimProductMeter::AreaPlace ram = *meter.ramArea(key);
                const sim::SimProductMeter::AreaPlace eeprom = *meter.eepromArea(key);
                Bytes expected = meter.eeprom(eeprom.address, eeprom.size);
                // A kept RAM stays 5A, except the restored setting inside Settable.
                if (keepRam) {
                    expected.assign(ram.size, 0x5A);
                    if (std::string(key) == "SETTABLE")
                        std::copy(settingBefore.begin(), settingBefore.end(),
                                  expected.begin() + long(ramSetting - ram.address));
                }
                EXPECT_EQ(toHex(meter.ram(ram.address, ram.size)), toHex(expected));
            }
        }
    }
}

// The quantities of a working product's default answer and of its KT20 frame.
struct Reading {
    double energyWh = 0, volumeL = 0, powerW = 0, flowLh = 0, differenceK = 0;
};

// A BCD number, least significant byte first.
double bcdNumber(const Bytes& bytes) {
    double value = 0;
    // Walks from the most significant byte down, adding two digits per byte: bytes 34 12 give
    // 1234.
    for (size_t i = bytes.size(); i-- > 0;) value = value * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
    return value;
}

double binaryNumber(const Bytes& bytes) {
    double value = 0;
    // Same walk in base 256: bytes 34 12 give 0x1234, 4660.
    for (size_t i = bytes.size(); i-- > 0;) value = value * 256 + bytes[i];
    return value;
}

// The REQ_UD2 after the application reset to `frame`: the default layout
// (energy Wh, volume L, power 100 W, flow L/h, difference 10 mK) or the KT20
// layout (energy kWh, volume L, flow L/h, power W; temperatures in whole °C,
// the difference left 0).
Reading readFrame(sim::SimProductMeter& meter, uint8_t frame) {
    EXPECT_EQ(toHex(exchange(meter, 0x50, {frame})), "E5");
    const std::optional<Bytes> answer = meter.answerFrame(parse("105B015C16"));
    if (!answer) return {};
    const std::vector<Record> r = cutRecords(recordsOf(toHex(*answer)));
    Reading reading;
    // Frame 0: energy, volume, power, flow and difference are records 1, 2, 3, 4 and 7. Frame 18:
    // energy, volume and flow are records 1, 2 and 3, power record 6. A frame with fewer records
    // leaves every quantity at 0.
    if (frame == 0 && r.size() >= 8) {
        reading = {bcdNumber(r[1].data), bcdNumber(r[2].data), bcdNumber(r[3].data) * 100, bcdNumber(r[4].data),
                   bcdNumber(r[7].data) / 100};
    } else if (frame == 18 && r.size() >= 7) {
        reading = {binaryNumber(r[1].data) * 1000, binaryNumber(r[2].data), binaryNumber(r[6].data),
                   binaryNumber(r[3].data), 0};
    }
    return reading;
}

// The water's heat capacity by volume, kWh/(m3·K).
constexpr double kHeatCapacity = 1.163;

// Power is the heat the flow carries over the temperature difference, in the
// default and the KT20 frames alike; over a step of the clock, energy counts
// the power and volume the flow. The water meter measures no heat.
TEST(SimWorkingProductTest, PowerFollowsFlowAndTemperaturesAndEnergyCountsIt) {
    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    for (const char* stem : {"COMPACT_19-45", "STANDARD_11-25", "ADVANCED_10-21", "KT310_10-18", "WATERMETER_19-12"}) {
        SCOPED_TRACE(stem);
        sim::SimProductMeter meter(
            sim::workingSampleProduct(OV_SAMPLE_PRODUCTS_DIR, stem, sim::typeFDate(2026, 12, 12, 10, 7)));
        const bool heat = std::string(stem) != "WATERMETER_19-12";
        const Reading first = readFrame(meter, 0);
        ASSERT_GT(first.flowLh, 0);
        // For example 1000 L/h over 10 K gives 1.163 × 1000 × 10 = 11630 W.
        const double heatW = kHeatCapacity * first.flowLh * first.differenceK;  // Wh per litre and kelvin
        if (heat) {
            EXPECT_NEAR(first.powerW, heatW, 0.02 * heatW) << first.flowLh << " L/h over " << first.differenceK << " K";
            const Reading kt20 = readFrame(meter, 18);
            // The KT20 frame leaves the difference 0, so the default frame's difference is used;
            // the tolerance is 2 % of the default power.
            EXPECT_NEAR(kt20.powerW, kHeatCapacity * kt20.flowLh * first.differenceK, 0.02 * heatW);
            // KT20 energy comes in whole kWh, so it may differ from the default frame's Wh by up
            // to 1000.
            EXPECT_NEAR(kt20.energyWh, first.energyWh, 1000);
        } else {
            EXPECT_EQ(first.powerW, 0);
            EXPECT_EQ(first.energyWh, 0);
        }
        for (const int minutes : {1, 15, 60}) {
            SCOPED_TRACE(minutes);
            const Reading before = readFrame(meter, 0);
            clock.advance(std::chrono::minutes(minutes));
            const Reading after = readFrame(meter, 0);
            const double hours = minutes / 60.0;
            // Trapezoid over the step: 1000 W before and 1200 W after over 15 minutes give 1100 ×
            // 0.25 = 275 Wh. The +1 in the tolerance keeps a zero expectation (the water meter)
            // from needing exact equality.
            const double energyWh = (before.powerW + after.powerW) / 2 * hours;
            EXPECT_NEAR(after.energyWh - before.energyWh, energyWh, 0.02 * energyWh + 1);
            const double volumeL = (before.flowLh + after.flowLh) / 2 * hours;
            EXPECT_NEAR(after.volumeL - before.volumeL, volumeL, 0.02 * volumeL + 1);
        }
    }
}

}  // namespace
