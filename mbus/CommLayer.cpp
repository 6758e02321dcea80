#include "mbus/CommLayer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <exception>
#include <memory>

#include "mbus/AdvLogging.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"

namespace {

// Pause that lets the driver settle between port calls.
constexpr int kSettleMs = 100;
// The read of a byte waits at most this much beyond the per-byte time-out.
constexpr int kReadGraceMs = 3000;
// Reading until silence stops after this many bytes even if the line babbles on.
constexpr size_t kMaxAnswerBytes = 65536;
// An M-Bus answer is at most one long frame (L = 255: 261 bytes); a line that
// brings more than twice that is not answering.
constexpr size_t kMaxMBusAnswerBytes = 2 * 261;
// Late answers of one exchange (attempts at most 255, a few in practice): a
// line that brings more is babbling, and is left to the next exchange.
constexpr size_t kMaxLateAnswerBytes = 8 * kMaxMBusAnswerBytes;
// A read that heeds the cancel looks at it at least this often.
constexpr int kCancelLookMs = 200;
// The least margin of the late-answer wait: a busy machine was seen to hold
// a meter's or the control's thread up to about this long.
constexpr int kLateAnswerMarginMs = 100;

std::string floatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

TBlvMBus_CommLayer::TBlvMBus_CommLayer(TVariables* variables) : _Variables(variables) {}

void TBlvMBus_CommLayer::SetMonitorSink(TMonitorSink sink) { _MonitorSink = std::move(sink); }

void TBlvMBus_CommLayer::SendMonitorTrace(const std::string& text) {
    if (_MonitorSink) _MonitorSink(text);
}

int TBlvMBus_CommLayer::OpenPort() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "OpenPort");
    if (_Variables->s_COMPort <= 0) {
        Log(logger, LogCategory::Functions, "--> OpenPort returns OPENPORT_BADCOMPORT");
        return OPENPORT_BADCOMPORT;
    }
    try {
        const std::lock_guard port(_PortMutex);
        // A port still held is let go first, so the new open can't fail on it.
        if (_Variables->s_PortHandle) ClosePort();
        _LateAnswers.reset();
        Log(logger, LogCategory::Processing, "COMPort = " + std::to_string(_Variables->s_COMPort));
        const std::string path = platform::comPortPath(_Variables->s_COMPort);
        Log(logger, LogCategory::Processing, "COMPort = " + path);
        _PortOpenTried = true;
        std::unique_ptr<platform::SerialDevice> device = platform::createSerialDevice();
        if (!device->open(path)) {
            Log(logger, LogCategory::Functions, "--> OpenPort returns OPENPORT_PORT_NOT_OPEN");
            return OPENPORT_PORT_NOT_OPEN;
        }
        _Variables->s_PortHandle = std::move(device);
        Log(logger, LogCategory::Processing, "Port open successfully");
        // Settling time around the driver's queue set-up, which termios does without.
        platform::sleepMs(2 * kSettleMs);
        if (!_Variables->s_PortHandle->clearErrors()) {
            Log(logger, LogCategory::Functions, "--> OpenPort returns OPENPORT_CLEAR_ERROR_FAILED");
            return OPENPORT_CLEAR_ERROR_FAILED;
        }
        platform::sleepMs(kSettleMs);
        if (!_Variables->s_PortHandle->clearBreak()) {
            Log(logger, LogCategory::Functions, "--> OpenPort returns OPENPORT_CLEAR_BREAK_FAILED");
            return OPENPORT_CLEAR_BREAK_FAILED;
        }
        _Variables->s_ModemConnected = false;
        _Variables->s_ConnectionKind = CONNECTION_DIRECT;
        Log(logger, LogCategory::Functions, "--> OpenPort returns OPENPORT_SUCCESS");
        return OPENPORT_SUCCESS;
    } catch (const std::exception& e) {
        Log(logger, LogCategory::Functions, "[EXCEPTION] in OpenPort");
        Log(logger, LogCategory::Functions, e.what());
        Log(logger, LogCategory::Functions, "--> OpenPort returns OPENPORT_PORT_NOT_OPEN");
        return OPENPORT_PORT_NOT_OPEN;
    }
}

bool TBlvMBus_CommLayer::ClosePort() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "TBlvMBus_CommLayer::ClosePort()");
    try {
        const std::lock_guard port(_PortMutex);
        _LateAnswers.reset();
        if (!_Variables->s_PortHandle) {
            // Already closed (or a failed open): nothing to do. Never opened: nothing to close.
            _Variables->s_ConnectionKind = CONNECTION_NONE;
            return _PortOpenTried;
        }
        _Variables->s_PortHandle->close();
        _Variables->s_PortHandle.reset();
        return true;
    } catch (const std::exception& e) {
        Log(logger, LogCategory::Functions, "[EXCEPTION] in ClosePort");
        Log(logger, LogCategory::Functions, e.what());
        Log(logger, LogCategory::Functions, "TBlvMBus_CommLayer::ClosePort() returns false");
        return false;
    }
}

int TBlvMBus_CommLayer::ConfigurePort() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "ConfigurePort");
    Log(logger, LogCategory::Functions, std::to_string(_Variables->s_Baudrate));
    try {
        const std::lock_guard lock(_PortMutex);
        platform::SerialDevice* port = _Variables->s_PortHandle.get();
        platform::LineSettings settings;
        if (port == nullptr || !port->getSettings(settings)) {
            Log(logger, LogCategory::Functions, "ConfigurePort returns CONFIGUREPORT_GETCOMMSTATE_ERROR");
            return CONFIGUREPORT_GETCOMMSTATE_ERROR;
        }
        platform::sleepMs(kSettleMs);
        settings.baudrate = _Variables->s_Baudrate;
        settings.dataBits = _Variables->s_DataBits & 0xFF;
        settings.parity = _Variables->s_Parity & 0xFF;
        settings.stopBits = _Variables->s_StopBits & 0xFF;
        settings.dtr = _Variables->s_DTRState != 0;
        settings.rts = _Variables->s_RTSState != 0;
        if (settings.baudrate <= 0 || !port->setSettings(settings)) {
            Log(logger, LogCategory::Functions, "--> ConfigurePort returns CONFIGUREPORT_SETCOMMSTATE_ERROR");
            return CONFIGUREPORT_SETCOMMSTATE_ERROR;
        }
        platform::sleepMs(kSettleMs);
        if (!ConfigureTimeouts(400)) {
            Log(logger, LogCategory::Functions, "--> ConfigurePort returns CONFIGUREPORT_SETTIMEOUTS_ERROR");
            return CONFIGUREPORT_SETTIMEOUTS_ERROR;
        }
        Log(logger, LogCategory::Functions, "--> ConfigurePort returns CONFIGUREPORT_SUCCESS");
        return CONFIGUREPORT_SUCCESS;
    } catch (const std::exception& e) {
        Log(logger, LogCategory::Functions, "[EXCEPTION] in ConfigurePort");
        Log(logger, LogCategory::Functions, e.what());
        Log(logger, LogCategory::Functions, "--> ConfigurePort returns CONFIGUREPORT_GETCOMMSTATE_ERROR");
        return CONFIGUREPORT_GETCOMMSTATE_ERROR;
    }
}

bool TBlvMBus_CommLayer::ProgramReadTimeout(int programmedMs, int currentMs) {
    const std::lock_guard lock(_PortMutex);
    _CurrentTimeout = currentMs;
    platform::SerialDevice* port = _Variables->s_PortHandle.get();
    return port != nullptr && port->setReadTimeout(std::min(programmedMs, currentMs + kReadGraceMs));
}

int TBlvMBus_CommLayer::CurrentTimeout() const {
    const std::lock_guard lock(_PortMutex);
    return _CurrentTimeout;
}

int TBlvMBus_CommLayer::TimeoutMs(float TimeoutType, bool modem, int minimumMs) const {
    const int baudrate = _Variables->s_Baudrate;
    if (baudrate <= 0) return -1;
    const float bitTime = 1.0f / static_cast<float>(baudrate);
    int timeout = static_cast<int>(static_cast<double>(TimeoutType) * bitTime * 1000.0);
    if (timeout < minimumMs) timeout = minimumMs;
    if (TimeoutType == 400) timeout += 50;
    if (modem) {
        if (TimeoutType == 400)
            timeout += 6000;
        else
            timeout = static_cast<int>(timeout + 5000.0 * 1000.0 / baudrate);
    }
    return timeout;
}

bool TBlvMBus_CommLayer::ConfigureTimeouts(float TimeoutType) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "TBlvMBus_CommLayer::ConfigureTimeouts, TimeoutType=" + floatText(TimeoutType));
    try {
        const int timeout = TimeoutMs(TimeoutType, _Variables->s_ModemConnected, _Variables->s_MinimumTimeout);
        if (timeout < 0) {
            Log(logger, LogCategory::Functions, "--> TBlvMBus_CommLayer::ConfigureTimeouts returns false");
            return false;
        }
        LogInt(logger, LogCategory::Functions, "Programmed timeout", timeout);
        if (TimeoutType == 400) {
            const std::lock_guard lock(_PortMutex);
            _AnswerTimeout = timeout;
        }
        return ProgramReadTimeout(timeout, timeout);
    } catch (const std::exception& e) {
        Log(logger, LogCategory::Functions, "[EXCEPTION] in ConfigureTimeouts");
        Log(logger, LogCategory::Functions, e.what());
        Log(logger, LogCategory::Functions, "--> TBlvMBus_CommLayer::ConfigureTimeouts returns false");
        return false;
    }
}

bool TBlvMBus_CommLayer::ConfigureModemTimeouts() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "TBlvMBus_CommLayer::ConfigureModemTimeouts()");
    // 6000 ms programmed, but each read waits at most 1000 + 3000 ms.
    const bool ok = ProgramReadTimeout(6000, 1000);
    Log(logger, LogCategory::Functions,
        ok ? "--> TBlvMBus_CommLayer::ConfigureModemTimeouts returns true"
           : "--> TBlvMBus_CommLayer::ConfigureModemTimeouts returns false");
    return ok;
}

bool TBlvMBus_CommLayer::ConfigureZentraleTimeouts(uint8_t kind) {
    const bool modem = _Variables->s_ModemConnected;
    int timeout;
    if (kind == 0)
        timeout = (_Variables->s_ZentraleLongTimeout ? 20000 : 5000) + (modem ? 5000 : 0);
    else if (kind == 1)
        timeout = modem ? 2000 : 300;
    else
        timeout = 100;
    Log(_Variables->s_Logger, LogCategory::Zentrale, "Programmed timeout = " + std::to_string(timeout));
    return ProgramReadTimeout(timeout, timeout);
}

void TBlvMBus_CommLayer::ReadFileOverlapped(uint8_t* buffer, int count, int& read) {
    read = 0;
    try {
        const auto start = platform::steadyNow();
        int n = 0;
        int timeoutMs = 0;
        {
            const std::lock_guard lock(_PortMutex);
            platform::SerialDevice* port = _Variables->s_PortHandle.get();
            if (port == nullptr) return;
            n = port->read(buffer, count);
            timeoutMs = _CurrentTimeout;
        }
        if (n > 0) {
            read = n;
            return;
        }
        // A hung-up line answers at once: wait out the byte time-out, so that
        // the loops over reads wait rather than spin.
        const auto due = start + std::chrono::milliseconds(timeoutMs);
        const auto now = platform::steadyNow();
        if (now < due)
            platform::sleepMs(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
    } catch (const std::exception& e) {
        Log(_Variables->s_Logger, LogCategory::Functions, "[EXCEPTION] in ReadFileOverlapped");
        Log(_Variables->s_Logger, LogCategory::Functions, e.what());
    }
}

bool TBlvMBus_CommLayer::WriteFileOverlapped(const uint8_t* buffer, int count, int& written) {
    TAdvLogging* logger = _Variables->s_Logger;
    written = 0;
    try {
        const std::lock_guard lock(_PortMutex);
        platform::SerialDevice* port = _Variables->s_PortHandle.get();
        errno = 0;
        const int n = port != nullptr ? port->write(buffer, count) : -1;
        if (n < 0) {
            // The device's write waits for the bytes itself: only a failed one is not done at once.
            Log(logger, LogCategory::Functions, "WriteFileOverlapped : event sent");
            const int error = port != nullptr ? errno : EBADF;
            Log(logger, LogCategory::Functions,
                "[ERROR] WriteFileOverlapped : I/O not pending, last_error=" + std::to_string(error));
            Log(logger, LogCategory::Functions, GetSystemErrorText(error));
            return false;
        }
        written = n;
        return true;
    } catch (const std::exception& e) {
        Log(logger, LogCategory::Functions, "[EXCEPTION] in WriteFileOverlapped");
        Log(logger, LogCategory::Functions, e.what());
        return false;
    }
}

bool TBlvMBus_CommLayer::ModifyRTSState(bool on) {
    const std::lock_guard lock(_PortMutex);
    platform::SerialDevice* port = _Variables->s_PortHandle.get();
    // A line without modem signals (a pseudo-terminal) keeps the state for the next configure.
    if (port == nullptr || port->setRts(on) == platform::LineSignal::Failed) return false;
    _Variables->s_RTSState = on ? 1 : 0;
    return true;
}

bool TBlvMBus_CommLayer::ModifyDTRState(bool on) {
    const std::lock_guard lock(_PortMutex);
    platform::SerialDevice* port = _Variables->s_PortHandle.get();
    if (port == nullptr || port->setDtr(on) == platform::LineSignal::Failed) return false;
    _Variables->s_DTRState = on ? 1 : 0;
    return true;
}

int TBlvMBus_CommLayer::GetSerialInputsState() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "TBlvMBus_CommLayer::GetSerialInputsState");
    int bits = 0;
    int error = 0;
    const platform::LineSignal result = ReadModemLines(bits, error);
    if (result == platform::LineSignal::Failed) {
        Log(logger, LogCategory::Functions, "Error on GetCommModemStatus, returning 0");
        Log(logger, LogCategory::Processing, GetSystemErrorText(error));
        return 0;
    }
    // Without modem lines no status line is up.
    if (result == platform::LineSignal::NotAvailable) bits = 0;
    Log(logger, LogCategory::Processing, std::to_string(bits));
    return bits;
}

platform::LineSignal TBlvMBus_CommLayer::ReadModemLines(int& bits, int& error) {
    bits = 0;
    error = EBADF;
    const std::lock_guard lock(_PortMutex);
    platform::SerialDevice* port = _Variables->s_PortHandle.get();
    if (port == nullptr) return platform::LineSignal::Failed;
    errno = 0;
    const platform::LineSignal result = port->modemStatus(bits);
    error = errno;
    return result;
}

bool TBlvMBus_CommLayer::CarrierSeenDown() {
    int bits = 0;
    int error = 0;
    return _Variables->s_ModemConnected && ReadModemLines(bits, error) == platform::LineSignal::Done &&
           (bits & platform::kModemCarrier) == 0;
}

bool TBlvMBus_CommLayer::SendHex(const std::string& frameHex) {
    TAdvLogging* logger = _Variables->s_Logger;
    LogValue(logger, LogCategory::SendReceive, "SendHex", frameHex);
    LogValue(logger, LogCategory::Functions, "SendHex trame_hexa=", frameHex);
    SendMonitorTrace("1;" + frameHex);
    const std::string bytes = HexToBytes(frameHex);  // raises EConvertError before anything is written
    // Purge and write in one hold of the port.
    const std::lock_guard lock(_PortMutex);
    // Bytes that came in since the last read: part of an answer that came late.
    const int dropped = _Variables->s_PortHandle ? _Variables->s_PortHandle->inputWaiting() : 0;
    _InputDroppedAt.reset();
    if (dropped > 0) {
        _InputDroppedAt = platform::steadyNow();
        _LastLineActivity = *_InputDroppedAt;
        LogInt(logger, LogCategory::Processing, "SendHex drops the bytes received before it", dropped);
    }
    if (!Purge()) {
        Log(logger, LogCategory::Zentrale, "PurgeComm returned false");
        return false;
    }
    int written = 0;
    if (!WriteFileOverlapped(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                             written)) {
        Log(logger, LogCategory::Zentrale, "WriteFileOverlapped returned false");
        return false;
    }
    // The device's write already waited until the bytes left.
    _LastLineActivity = platform::steadyNow();
    Log(logger, LogCategory::Zentrale, "SendHex returning true");
    return true;
}

bool TBlvMBus_CommLayer::Purge() {
    const std::lock_guard lock(_PortMutex);
    platform::SerialDevice* port = _Variables->s_PortHandle.get();
    return port != nullptr && port->purge();
}

bool TBlvMBus_CommLayer::IsPortOpen() const {
    const std::lock_guard lock(_PortMutex);
    return _Variables->s_PortHandle != nullptr;
}

bool TBlvMBus_CommLayer::ReadByte(uint8_t& byte) {
    int read = 0;
    ReadFileOverlapped(&byte, 1, read);
    if (read == 0) return false;
    const TTime now = platform::steadyNow();
    {
        const std::lock_guard lock(_PortMutex);
        _LastLineActivity = now;
        if (_Variables->s_ReceivedFrameHex.empty()) _AnswerStart = now;
    }
    _Variables->s_ReceivedFrameHex += ByteToHex(byte);
    return true;
}

TBlvMBus_CommLayer::TTime TBlvMBus_CommLayer::LastLineActivity() const {
    const std::lock_guard lock(_PortMutex);
    return _LastLineActivity;
}

TBlvMBus_CommLayer::TTime TBlvMBus_CommLayer::AnswerStart() const {
    const std::lock_guard lock(_PortMutex);
    return _AnswerStart;
}

std::optional<TBlvMBus_CommLayer::TTime> TBlvMBus_CommLayer::InputDroppedAt() const {
    const std::lock_guard lock(_PortMutex);
    return _InputDroppedAt;
}

void TBlvMBus_CommLayer::ExpectLateAnswers(TTime firstSend, std::optional<TTime> ownAnswer,
                                           std::optional<TTime> droppedAtRepeat) {
    const std::lock_guard lock(_PortMutex);
    const std::chrono::milliseconds timeout(_AnswerTimeout);
    const std::chrono::milliseconds leastMargin(kLateAnswerMarginMs);
    if (ownAnswer) {
        _LateAnswers = TLateAnswers{firstSend, *ownAnswer - firstSend, true, std::max(timeout / 2, leastMargin)};
        return;
    }
    // Unmeasured: the reach of two time-outs, longer when bytes a repeat's
    // send dropped came later than one.
    std::chrono::steady_clock::duration delay = timeout;
    if (droppedAtRepeat) delay = std::max(delay, *droppedAtRepeat - firstSend);
    _LateAnswers = TLateAnswers{firstSend, delay, false, std::max<std::chrono::milliseconds>(timeout, leastMargin)};
}

void TBlvMBus_CommLayer::ForgetLateAnswers() {
    const std::lock_guard lock(_PortMutex);
    _LateAnswers.reset();
}

std::string TBlvMBus_CommLayer::TakeLateAnswersOff() {
    std::string dropped;
    while (dropped.size() < 2 * kMaxLateAnswerBytes) {
        {
            const std::lock_guard lock(_PortMutex);
            if (!_LateAnswers || _Variables->CancelInProgress) break;
            // A modem line seen to lose its carrier brings no late answer.
            if (CarrierSeenDown()) {
                _LateAnswers.reset();
                break;
            }
            // An answer still owed follows the last one, or the last frame,
            // by the meter's delay at most.
            const TTime quietAt = _LastLineActivity + _LateAnswers->Delay + _LateAnswers->Margin;
            const TTime now = platform::steadyNow();
            const int waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(quietAt - now).count());
            // Short reads: the port is free between them and a cancel is seen.
            const int sliceMs = std::min(waitMs, kCancelLookMs);
            if (now >= quietAt || !ProgramReadTimeout(sliceMs, sliceMs)) {
                _LateAnswers.reset();
                break;
            }
        }
        uint8_t byte = 0;
        int read = 0;
        ReadFileOverlapped(&byte, 1, read);
        if (read == 0) continue;
        const TTime now = platform::steadyNow();
        {
            const std::lock_guard lock(_PortMutex);
            _LastLineActivity = now;
            // The first late byte answers the first frame at the latest.
            if (_LateAnswers && !_LateAnswers->DelayMeasured) {
                _LateAnswers->Delay = std::max(_LateAnswers->Delay, now - _LateAnswers->FirstSend);
                _LateAnswers->DelayMeasured = true;
            }
        }
        dropped += ByteToHex(byte);
    }
    return dropped;
}

bool TBlvMBus_CommLayer::ReceiveAnswer(const std::string& requestHex) {
    TAdvLogging* logger = _Variables->s_Logger;
    LogValue(logger, LogCategory::Functions, "ReceiveAnswer, request = ", requestHex);
    _Variables->s_ReceivedFrameHex.clear();
    _EchoExpected = false;
    _RequestHex = requestHex;
    Log(logger, LogCategory::Functions, "Configuration des timeout d\xE9" "but de trame");
    if (!ConfigureTimeouts(400)) return false;
    Log(logger, LogCategory::Functions, "  Done");
    _AnswerState = 7;
    uint8_t byte = 0;
    while (_AnswerState != 0) {
        // A cancel ends the answer within one byte time-out.
        if (_Variables->CancelInProgress || _Variables->s_ReceivedFrameHex.size() >= 2 * kMaxMBusAnswerBytes ||
            !ReadByte(byte)) {
            _AnswerState = 0;
            break;
        }
        AnalyzeAnswerByte(ByteToHex(byte));
    }
    if (_Variables->s_ReadExtraByte) ReadByte(byte);
    // The byte time-out in force again after the shorter look behind an E5.
    else if (Copy(_Variables->s_ReceivedFrameHex, 1, 2) == "E5") ConfigureTimeouts(30);
    SendMonitorTrace("2;" + _Variables->s_ReceivedFrameHex);
    LogValue(logger, LogCategory::SendReceive, "Received frame", _Variables->s_ReceivedFrameHex);
    return true;
}

void TBlvMBus_CommLayer::AnalyzeAnswerByte(const std::string& byteHex) {
    TAdvLogging* logger = _Variables->s_Logger;
    switch (_AnswerState) {
    case 7:  // start of the exchange
    case 1:  // start after a dropped echo
        ConfigureTimeouts(30);
        if (byteHex == "E5") {
            // A selection reads its one extra byte after the E5 itself.
            _AnswerState = _Variables->s_ReadExtraByte ? 0 : 9;
            // Bytes right behind it, at the line's speed, make it a piece of
            // something else; neither a modem's longer gaps nor a USB
            // adapter's minimum are waited for.
            const int look = TimeoutMs(30, false, kPortMinimumTimeoutMs);
            if (_AnswerState == 9) ProgramReadTimeout(look, look);
        } else if (byteHex == "68") {
            if (_AnswerState == 7) _EchoExpected = true;
            _AnswerState = 2;
        } else if (byteHex == "10" && _AnswerState == 7) {
            _BytesExpected = 4;
            _AnswerState = 8;
        } else {
            _AnswerState = 6;
        }
        break;
    case 2:  // L field
        _BytesExpected = HexToByte(byteHex);
        _AnswerState = 3;
        break;
    case 3:  // repeated L field
        if (HexToByte(byteHex) == _BytesExpected) {
            _BytesExpected += 2;
            _AnswerState = 4;
        } else {
            _AnswerState = 6;
        }
        break;
    case 4:  // second start byte
        if (byteHex == "68") {
            _AnswerState = 5;
            LogInt(logger, LogCategory::Processing, "Waiting for characters", _BytesExpected);
        } else {
            _AnswerState = 6;
        }
        break;
    case 5:  // body of a long frame, up to the stop byte
        if (--_BytesExpected > 0) break;
        if (!_EchoExpected) {
            _AnswerState = 0;
            break;
        }
        Log(logger, LogCategory::Processing, "Testing if long frame is echo");
        if (_Variables->s_ReceivedFrameHex == _RequestHex) {
            Log(logger, LogCategory::Processing, "ECHO");
            _Variables->s_ReceivedFrameHex.clear();
            _AnswerState = 1;
            ConfigureTimeouts(400);
            _EchoExpected = false;
        } else {
            Log(logger, LogCategory::Processing, "NO ECHO");
            _AnswerState = 0;
        }
        break;
    case 8:  // rest of a short frame: the echo of a short request
        if (--_BytesExpected > 0) break;
        _Variables->s_ReceivedFrameHex.clear();
        _AnswerState = 1;
        ConfigureTimeouts(400);
        break;
    case 9:  // after an E5: another E5 (a late meter's acknowledgements of repeats) or no acknowledgement
        if (byteHex != "E5") _AnswerState = 6;
        break;
    default:  // 6: not a frame (read until the line falls silent), 0: finished
        break;
    }
}

bool TBlvMBus_CommLayer::ReadByteUnlessCancelled(uint8_t& byte) {
    const int timeoutMs = CurrentTimeout();
    bool got = false;
    for (int waited = 0; !got && waited < timeoutMs && !_Variables->CancelInProgress; waited += kCancelLookMs) {
        const int slice = std::min(kCancelLookMs, timeoutMs - waited);
        if (!ProgramReadTimeout(slice, slice)) return false;
        got = ReadByte(byte);
    }
    ProgramReadTimeout(timeoutMs, timeoutMs);
    return got;
}

bool TBlvMBus_CommLayer::ReceiveZEFrame(bool heedCancel) {
    if (!ConfigureZentraleTimeouts(0)) return false;
    _Variables->s_ZentraleEndCode = 0;
    const auto deadline = platform::steadyNow() + std::chrono::seconds(4);
    // The long wait is the one for the start of a frame: that one heeds the cancel.
    const auto read = [&](uint8_t& byte) {
        return heedCancel && _Variables->s_ReceivedFrameHex.empty() ? ReadByteUnlessCancelled(byte) : ReadByte(byte);
    };
    while (_Variables->s_ZentraleEndCode == 0 && platform::steadyNow() < deadline &&
           !(heedCancel && _Variables->CancelInProgress)) {
        _Variables->s_ReceivedFrameHex.clear();
        _ZEState = 1;
        uint8_t byte = 0;
        while (_Variables->s_ReceivedFrameHex.size() < 2 * kMaxAnswerBytes && read(byte)) AnalyzeZEByte(byte);
    }
    LogValue(_Variables->s_Logger, LogCategory::SendReceive, "Received ZE frame", _Variables->s_ReceivedFrameHex);
    SendMonitorTrace("2;" + _Variables->s_ReceivedFrameHex);
    return true;
}

void TBlvMBus_CommLayer::AnalyzeZEByte(uint8_t byte) {
    constexpr uint8_t kEsc = 0x1B;
    const bool esc = byte == kEsc;
    switch (_ZEState) {
    case 1:  // first byte
        if (esc) {
            _ZEState = 2;
        } else {
            ConfigureZentraleTimeouts(1);
            _ZEState = 4;
        }
        break;
    case 2:  // one ESC
        _ZEState = esc ? 3 : 4;
        break;
    case 3:  // two ESC
        if (esc) _ZEState = 5;
        break;
    case 4:  // data
        if (esc) _ZEState = 2;
        break;
    case 5:  // three ESC: this byte is the code
        ConfigureZentraleTimeouts(1);
        _Variables->s_ZentraleEndCode = byte;
        _ZEState = esc ? 2 : 4;
        break;
    default:
        break;
    }
}

bool TBlvMBus_CommLayer::ReceiveModemAnswer(const std::function<bool(const std::string&)>& answered) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "ReceiveModemAnswer");
    Log(logger, LogCategory::Tapi, "ReceiveModemAnswer");
    _Variables->s_ReceivedFrameHex.clear();
    std::string text;
    uint8_t byte = 0;
    while (_Variables->s_ReceivedFrameHex.size() < 2 * kMaxAnswerBytes && ReadByte(byte)) {
        text += static_cast<char>(byte);
        if (answered && answered(text)) break;
    }
    LogValue(logger, LogCategory::Tapi, "s_ReceivedFrameHex", _Variables->s_ReceivedFrameHex);
    Log(logger, LogCategory::Functions, "ReceiveModemAnswer returns true");
    return true;
}

bool TBlvMBus_CommLayer::ReceiveZentraleAnswer() {
    _Variables->s_ReceivedFrameHex.clear();
    if (!ConfigureZentraleTimeouts(0)) return false;
    uint8_t byte = 0;
    bool first = true;
    while (_Variables->s_ReceivedFrameHex.size() < 2 * kMaxAnswerBytes && ReadByte(byte)) {
        if (first && !ConfigureZentraleTimeouts(1)) return false;
        first = false;
    }
    SendMonitorTrace("2;" + _Variables->s_ReceivedFrameHex);
    return true;
}
