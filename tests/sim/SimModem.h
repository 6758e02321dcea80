#pragma once
// A simulated AT modem on a simulated line. In command mode it echoes what it
// is sent (E1), executes lines beginning with "AT" and answers with result
// codes in words (V1, "\r\nOK\r\n") or digits (V0, "0\r"). A dial is answered
// after a delay on the platform clock with CONNECT, NO CARRIER, BUSY or not at
// all; once connected it raises the carrier and passes the bytes through to a
// simulated meter, until "+++" framed by a second of silence on each side
// brings it back to command mode. An incoming call rings and is answered after
// S0 rings when S0 is not 0 and DTR is up; else the caller gives up. The far
// end of a call is a simulated meter or a simulated product, which may be
// exchanged between calls. Paced, the modem takes a frame's wire time before
// it answers, and sends at the line's rate. Faults on call: the far end
// hangs up after a given frame or selection, its answers arrive as noise, the
// modem ignores the escape.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/SimulatedLine.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimPeer.h"

namespace sim {

class SimMeter;
class SimProductMeter;

enum class DialOutcome { Connect, NoCarrier, Busy, Silence };

struct ModemConfig {
    bool verbal = true;  // result codes in words after ATZ (V1), else digits (V0)
    bool echo = true;    // echoes commands after ATZ (E1)
    DialOutcome dialOutcome = DialOutcome::Connect;
    int dialDelayMs = 12000;  // from the dial command to its result
    int connectSpeed = 9600;  // shown in "CONNECT 9600"; 0 shows "CONNECT" alone
    int ringPeriodMs = 6000;  // between the rings of an incoming call
    int maxRings = 10;        // the caller gives up after these rings
    int answerDelayMs = 2000; // from the last ring to CONNECT
    int guardTimeMs = 1000;   // silence around the escape string (S12)
    int pacedBaud = 0;        // the line's rate in bit/s; 0 unpaced
};

class SimModem : public SimPeer, private ovtest::LinePeer {
public:
    // `meter` (not owned, may be null) answers the frames of a call.
    SimModem(ovtest::SimulatedLine& line, ModemConfig config, SimMeter* meter = nullptr);
    ~SimModem() override;

    // Serves the line on the peer thread.
    void start();

    // A call comes in: the modem rings until it answers or the call is dropped.
    void call();
    // The far end hangs up: the carrier drops and NO CARRIER is reported.
    void dropCall();
    // The calls from now come from this product (not owned; null: the meter).
    void setProduct(SimProductMeter* product);
    // The far end hangs up once the k-th frame of a call has been answered
    // (the call up now or the next one); 0 never.
    void dropCallAfterFrame(int k);
    // The same once the k-th selection (application reset) has been answered.
    void dropCallAfterSelect(int k);
    // From the k-th frame of a call (the one up now or the next one) on, the
    // far end's answers arrive as noise of their length, to the call's end;
    // 0 never.
    void garbleAnswersFrom(int k);
    // On: "+++" in a call is passed on as data, the modem stays online.
    void ignoreEscapes(bool on);

    // What the modem went through.
    std::vector<std::string> commands() const;  // command lines executed, "AT" included
    std::vector<std::string> dialled() const;   // numbers dialled
    int escapes() const;                        // returns to command mode by "+++"
    bool online() const;                        // a call is up (data or escaped)
    std::vector<Bytes> dataReceived() const;    // frames passed to the meter

protected:
    void onByte(uint8_t byte, int64_t quietMs) override;

private:
    enum class Mode { Command, Dialling, Data, OnlineCommand };
    using TimePoint = std::chrono::steady_clock::time_point;

    std::optional<TimePoint> nextMove() override;
    void move() override;

    // All below run with mutex_ held.
    void moveDue();
    void commandByte(uint8_t byte);
    void dataByte(uint8_t byte, int64_t quietMs);
    void execute(const std::string& line);
    // The commands after "AT"; false when one is unknown.
    bool runCommands(const std::string& commands);
    void reset();
    void connect();
    void hangUp();
    void result(int code, const std::string& words);
    void transmit(const std::string& text);
    void transmit(const Bytes& bytes);

    ovtest::SimulatedLine& line_;
    const ModemConfig config_;
    SimMeter* const meter_;

    mutable std::mutex mutex_;
    Mode mode_ = Mode::Command;
    bool echo_;
    bool verbal_;
    int autoAnswerRings_ = 0;  // S0
    std::string lineBuffer_;
    FrameReader frames_;
    int plusCount_ = 0;
    std::optional<TimePoint> dialAt_;
    std::optional<TimePoint> escapeAt_;
    std::optional<TimePoint> ringAt_;
    std::optional<TimePoint> answerAt_;
    int rings_ = 0;
    std::vector<std::string> commands_;
    std::vector<std::string> dialled_;
    std::vector<Bytes> data_;
    int escapes_ = 0;
    SimProductMeter* product_ = nullptr;
    int dropAfterFrame_ = 0;
    int dropAfterSelect_ = 0;
    int garbleFrom_ = 0;
    bool ignoreEscapes_ = false;
    int callFrames_ = 0;   // frames of the call up now
    int callSelects_ = 0;  // selections among them
};

}  // namespace sim
