#pragma once
// The serial port layer: opens, configures and closes the port held in
// TVariables::s_PortHandle, programs the per-byte read time-outs, writes frames
// given as hexadecimal text and receives answers one byte at a time. Calls
// from several threads are safe: each use of the port holds the port lock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/SerialDevice.h"

class TVariables;

// Results of OpenPort (there is no code 3).
constexpr int OPENPORT_SUCCESS = 0;
constexpr int OPENPORT_BADCOMPORT = 1;
constexpr int OPENPORT_PORT_NOT_OPEN = 2;
constexpr int OPENPORT_CLEAR_ERROR_FAILED = 4;
constexpr int OPENPORT_CLEAR_BREAK_FAILED = 5;

// Results of ConfigurePort.
constexpr int CONFIGUREPORT_SUCCESS = 0;
constexpr int CONFIGUREPORT_GETCOMMSTATE_ERROR = 1;
constexpr int CONFIGUREPORT_SETCOMMSTATE_ERROR = 2;
constexpr int CONFIGUREPORT_SETTIMEOUTS_ERROR = 3;

class TBlvMBus_CommLayer {
public:
    // Receives the trace-monitor reports ("1;" + frame sent, "2;" + frame received).
    using TMonitorSink = std::function<void(const std::string&)>;
    using TTime = std::chrono::steady_clock::time_point;

    explicit TBlvMBus_CommLayer(TVariables* variables);
    TBlvMBus_CommLayer(const TBlvMBus_CommLayer&) = delete;
    TBlvMBus_CommLayer& operator=(const TBlvMBus_CommLayer&) = delete;

    // The trace monitor; none until set.
    void SetMonitorSink(TMonitorSink sink);

    int OpenPort();
    // True when the port is closed afterwards, also when it already was; false
    // when no open was ever tried or the close failed.
    bool ClosePort();
    int ConfigurePort();

    // TimeoutType in bit times: 400 at the start of an answer, 30 between bytes.
    bool ConfigureTimeouts(float TimeoutType);
    bool ConfigureModemTimeouts();
    // Kind 0 first byte, 1 between bytes, other values a short fixed wait.
    bool ConfigureZentraleTimeouts(uint8_t kind);
    // The per-byte time-out last programmed, in ms.
    int CurrentTimeout() const;

    // One read of at most `count` bytes; `read` is 0 when nothing came.
    void ReadFileOverlapped(uint8_t* buffer, int count, int& read);
    // One write, waited for until the bytes left.
    bool WriteFileOverlapped(const uint8_t* buffer, int count, int& written);

    bool ModifyRTSState(bool on);
    bool ModifyDTRState(bool on);
    // The modem status lines (0x10 CTS, 0x20 DSR, 0x40 ring, 0x80 carrier), 0 on error.
    int GetSerialInputsState();

    // Raises EConvertError for a pair that is not hexadecimal, before writing anything.
    bool SendHex(const std::string& frameHex);
    // Drops what the port holds in both directions; false without a port.
    bool Purge();
    bool IsPortOpen() const;
    // One M-Bus answer into s_ReceivedFrameHex; an echo of `requestHex` is dropped.
    bool ReceiveAnswer(const std::string& requestHex);
    // One escape-coded concentrator answer; its code goes to s_ZentraleEndCode.
    // With `heedCancel` a cancel ends the wait within a slice of the time-out.
    bool ReceiveZEFrame(bool heedCancel = false);
    // Everything until the line falls silent, with the time-out in force, or
    // until `answered` holds for the text read so far.
    bool ReceiveModemAnswer(const std::function<bool(const std::string&)>& answered = {});
    // Everything until the line falls silent, with the concentrator time-outs.
    bool ReceiveZentraleAnswer();

    // When a byte last left or came in, on the clock of the port's waits.
    TTime LastLineActivity() const;
    // When the first byte of what s_ReceivedFrameHex holds came.
    TTime AnswerStart() const;
    // When the last SendHex dropped bytes that had come in before it; none
    // when it dropped none.
    std::optional<TTime> InputDroppedAt() const;
    // An exchange whose request went out more than once, or was not answered:
    // answers to it may still be on their way. Its first frame left at
    // `firstSend`; its own answer (of the kind expected) began at
    // `ownAnswer`, if one came; a repeat's send first dropped bytes that had
    // come in at `droppedAtRepeat`, if any.
    void ExpectLateAnswers(TTime firstSend, std::optional<TTime> ownAnswer, std::optional<TTime> droppedAtRepeat);
    // No answer of an earlier exchange can come any more: a call hung up,
    // lost or newly connected.
    void ForgetLateAnswers();
    // When late answers are expected (a cancel leaves them expected), drops
    // what the line brings until it has been quiet for the meter's answer
    // delay D plus a margin. An own answer measures D, from the first frame
    // to its first byte, with a margin of half an answer time-out (100 ms at
    // least). Unmeasured, D is one time-out, or up to the bytes a repeat's
    // send dropped, or up to the first late byte, with a margin of a whole
    // time-out. A carrier seen down on a modem line ends the wait. Reads in
    // slices that heed the cancel. Returns the bytes dropped as text.
    std::string TakeLateAnswersOff();

private:
    // What TakeLateAnswersOff waits for.
    struct TLateAnswers {
        TTime FirstSend;
        // The longest answer delay the meter may have.
        std::chrono::steady_clock::duration Delay;
        // By an own answer; otherwise the first late byte may lengthen it.
        bool DelayMeasured;
        std::chrono::milliseconds Margin;
    };

    // The time-out ConfigureTimeouts programs for TimeoutType at the line's
    // speed and at least `minimumMs`, with a modem's allowance when asked, in
    // ms; -1 without a speed.
    int TimeoutMs(float TimeoutType, bool modem, int minimumMs) const;
    // The modem status lines as the port reports them; `error` is the
    // system's error of a failed read.
    platform::LineSignal ReadModemLines(int& bits, int& error);
    // A modem line whose port reported its carrier down; a port that can't
    // report its lines tells nothing.
    bool CarrierSeenDown();
    void AnalyzeAnswerByte(const std::string& byteHex);
    void AnalyzeZEByte(uint8_t byte);
    // Programs the device's read wait; a read waits at most currentMs + 3000.
    bool ProgramReadTimeout(int programmedMs, int currentMs);
    // One byte into s_ReceivedFrameHex; false when none came.
    bool ReadByte(uint8_t& byte);
    // ReadByte with the time-out in force waited for in slices, the cancel
    // looked at between them; false when none came or the cancel came.
    bool ReadByteUnlessCancelled(uint8_t& byte);
    void SendMonitorTrace(const std::string& text);

    bool _EchoExpected = false;
    std::string _RequestHex;
    int32_t _AnswerState = 0;
    int32_t _ZEState = 0;
    int32_t _BytesExpected = 0;
    int32_t _CurrentTimeout = 0;
    // The answer (start-of-frame) time-out last programmed, in ms.
    int32_t _AnswerTimeout = 0;
    TTime _LastLineActivity{};
    TTime _AnswerStart{};
    std::optional<TTime> _InputDroppedAt;
    std::optional<TLateAnswers> _LateAnswers;
    TVariables* _Variables;
    // Set by the first open that reached the device: from then on a missing
    // port counts as closed rather than as never opened.
    bool _PortOpenTried = false;
    // Every use of the port, and its replacement, holds this: a close from
    // one thread waits for a read or write of another to leave the port.
    mutable std::recursive_mutex _PortMutex;
    TMonitorSink _MonitorSink;
};
