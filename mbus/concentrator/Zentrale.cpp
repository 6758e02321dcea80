/*
 * Drives a concentrator over the serial layer. Each command is hex text: 1B1B1B, a two-digit code,
 * and usually 0D. SendFrame sends it with retries, and the answer is read as hex text from
 * TVariables::s_ReceivedFrameHex. Public operations take the recursive _Mutex and then nest
 * through SendZECode, SendTextCommand and SendZEFrame, which lock it again. Each returns a small
 * per-method integer code. Forwarded meter answers are unwrapped for the M-Bus layer. A running
 * slave search holds the line, so stops reach it through _SearchMutex flags. Memory transfers pair
 * the slave-list file helpers with YModem.
 */
#include "mbus/concentrator/Zentrale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/FormatSettings.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "mbus/concentrator/HexText.h"
#include "mbus/concentrator/SlaveListFiles.h"
#include "mbus/concentrator/YModem.h"
#include "platform/Clock.h"

namespace {

using namespace std::chrono;


// Every command and answer begins with these three escape bytes. The search and list constants
// below are whole frames or frame prefixes matched against answers.
const std::string kEscapes = "1B1B1B";
const std::string kSearchBegin = "1B1B1B10010D";
const std::string kSearchBusy = "1B1B1B10000D";
const std::string kSearchFound = "1B1B1B1002";
const std::string kSearchEnd = "1B1B1B1003";
const std::string kSearchStop = "1B1B1B10030D";
const std::string kListRecord = "1B1B1B20";
const std::string kListEnd = "1B1B1B20456E64206F66206C6973740D";  // "End of list"
const std::string kNoList = "No list available";
const std::string kDeleteAllConfirmation = "864K";

// Answers are hex text with two characters per byte. The header is 8 characters, and a list record
// is 30 bytes, of which HandleFoundSlave reads the first 23.
constexpr size_t kHeaderChars = 8;        // "1B1B1B" and the code
constexpr size_t kListRecordChars = 60;   // one slave of the list, as hex
constexpr size_t kSlaveRecordChars = 46;  // the part of a record that is used

// A moment of the local clock as a naive time point (no time zone).
using LocalMoment = sys_time<milliseconds>;

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The two decimal digits at the 1-based position of a text.
std::optional<int> twoDigitsAt(const std::string& text, size_t position) {
    // position is 1-based, and both digits must exist. For "12:34:56", position 4 gives 34, while
    // position 8 fails because there is no ninth character.
    if (position < 1 || text.size() < position + 1) return std::nullopt;
    const char high = text[position - 1];
    const char low = text[position];
    if (!std::isdigit(static_cast<unsigned char>(high)) || !std::isdigit(static_cast<unsigned char>(low)))
        return std::nullopt;
    return (high - '0') * 10 + (low - '0');
}

// A time of day read at three 1-based positions, when it exists.
std::optional<milliseconds> timeOfDayAt(const std::string& text, size_t hour, size_t minute, size_t second) {
    const std::optional<int> h = twoDigitsAt(text, hour);
    const std::optional<int> m = twoDigitsAt(text, minute);
    const std::optional<int> s = twoDigitsAt(text, second);
    // Each part must be two digits in range. A value such as 24:00:00, or a missing digit, makes
    // the whole time absent.
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    return hours(*h) + minutes(*m) + seconds(*s);
}

LocalMoment localNow() {
    const TDateTimeParts p = DecodeDateTime(CurrentDateTime());
    // Built from the clock's calendar parts, so comparisons with times read from the concentrator
    // use the local wall clock with no time-zone conversion.
    const sys_days day{year{p.Year} / month{static_cast<unsigned>(p.Month)} / std::chrono::day{static_cast<unsigned>(p.Day)}};
    return day + hours(p.Hour) + minutes(p.Minute) + seconds(p.Second) + milliseconds(p.Millisecond);
}

// Only hour, minute and second reach EncodeDateTime, so the moment's milliseconds are dropped.
TDateTime toDateTime(LocalMoment moment) {
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{moment - day};
    return EncodeDateTime(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                          static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
                          static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
}

// The day of a month, limited to the month's length.
sys_days clampedDay(year_month ym, unsigned dayOfMonth) {
    // Day 31 in a 30-day month becomes the 30th, and in a non-leap February the 28th.
    const unsigned last = static_cast<unsigned>(year_month_day_last{ym.year(), month_day_last{ym.month()}}.day());
    return sys_days{ym / day{std::min(dayOfMonth, last)}};
}

// 1 Sunday to 7 Saturday.
int weekdayNumber(sys_days day) { return static_cast<int>(weekday{day}.c_encoding()) + 1; }

// An empty text is true as well, since it has no character to fail.
bool allDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Only spaces are trimmed, and a text of spaces alone becomes empty.
std::string trimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The answer of a forward or read without its concentrator framing.
std::string withoutTerminator(const std::string& hex) {
    // Removes one trailing 0D pair when present and passes any other text unchanged.
    return hex.size() >= 2 && hex.compare(hex.size() - 2, 2, "0D") == 0 ? hex.substr(0, hex.size() - 2) : hex;
}

// How often a stop looks again whether a search took the line or left it free.
constexpr int64_t kStopHandOverPollMs = 5;

}  // namespace

TBlvMBus_Zentrale::TBlvMBus_Zentrale(TVariables* variables, TBlvMBus_CommLayer* commLayer,
                                     TBlvMBus_MBusLayer* mbusLayer, TBlvMBus_YModem* yModem)
    : _Variables(variables), _CommLayer(commLayer), _MBusLayer(mbusLayer), _YModem(yModem) {
    // Login, close and forwarding results are decided by comparing s_ZentraleEndCode. It starts
    // here at 0, which none of them accept.
    _Variables->s_ZentraleEndCode = 0;
}

void TBlvMBus_Zentrale::SetMonitorSink(TMonitorSink sink) {
    std::lock_guard lock(_Mutex);
    _MonitorSink = std::move(sink);
}

// Every caller shown here already holds _Mutex, and SetMonitorSink takes it to replace the sink,
// so the sink is not swapped while it runs.
void TBlvMBus_Zentrale::SendMonitorTrace(const std::string& text) {
    if (_MonitorSink) _MonitorSink(text);
}

void TBlvMBus_Zentrale::LogName(const std::string& name) {
    Log(_Variables->s_Logger, LogCategory::Functions, name);
    Log(_Variables->s_Logger, LogCategory::Zentrale, name);
}

uint8_t TBlvMBus_Zentrale::SlaveSearchState() const {
    std::lock_guard lock(_Mutex);
    return _SlaveSearchState;
}

steady_clock::time_point TBlvMBus_Zentrale::LastActivityTime() const {
    std::lock_guard lock(_Mutex);
    return _LastActivityTime;
}

// Cuts off the 8-character header and the final byte, then turns the rest into characters. An
// answer under 10 characters gives an empty text.
std::string TBlvMBus_Zentrale::AnswerPayloadText() const {
    const std::string& answer = _Variables->s_ReceivedFrameHex;
    if (answer.size() < kHeaderChars + 2) return {};
    return HexaToAscii(answer.substr(kHeaderChars, answer.size() - kHeaderChars - 2));
}

// ------------------------------------------------------------- frame layer

bool TBlvMBus_Zentrale::SendZEFrame(const std::string& frame) { return SendFrame(frame, true); }

// heedCancel false lets a stop frame go out while a cancel is in progress.
bool TBlvMBus_Zentrale::SendFrame(const std::string& frame, bool heedCancel) {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    Log(v.s_Logger, LogCategory::Functions, "SendZEFrame frame=" + frame);
    Log(v.s_Logger, LogCategory::Zentrale, "SendZEFrame frame=" + frame);
    // Text that is not hex, has an odd length or exceeds ZE_MAX_FRAME_BYTES bytes is refused
    // before anything is sent.
    const bool hex = std::all_of(frame.begin(), frame.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!hex || frame.size() % 2 != 0 || frame.size() / 2 > ZE_MAX_FRAME_BYTES) {
        Log(v.s_Logger, LogCategory::Zentrale, "SendZEFrame refused: not a frame of at most 261 bytes");
        return false;
    }
    int tries = 0;
    bool goOn = true;
    const auto cancelled = [&] { return heedCancel && v.CancelInProgress; };
    // Makes at most s_Retries tries, and none if it is 0 or less. A try succeeds when a frame
    // arrives that is non-empty, or on the last try even if empty. The method returns false only
    // when refused or cancelled. Callers therefore detect no answer through an empty
    // s_ReceivedFrameHex, not through the result.
    while (goOn && tries < v.s_Retries && !cancelled()) {
        ++tries;
        ++v.s_FrameCount;
        SendMonitorTrace("0;" + std::to_string(tries));
        Log(v.s_Logger, LogCategory::Zentrale, "try #" + std::to_string(tries));
        if (_CommLayer->SendHex(frame)) {
            Log(v.s_Logger, LogCategory::Zentrale, "Frame sent, waiting answer");
            if (_CommLayer->ReceiveZEFrame(heedCancel) && (!v.s_ReceivedFrameHex.empty() || tries == v.s_Retries)) {
                v.s_AnswerStatus = ANSWER_ZENTRALE;
                return true;
            }
        }
        // With primary address 255 the frame goes out once only. s_RepeatCount counts the tries
        // that follow a failed one.
        if (v.s_PrimaryAddress == 255) goOn = false;
        if (goOn) ++v.s_RepeatCount;
    }
    return !cancelled();
}

bool TBlvMBus_Zentrale::SendZECode(const std::string& code, bool terminated) {
    std::lock_guard lock(_Mutex);
    Log(_Variables->s_Logger, LogCategory::Functions, "SendZECode, code=" + code);
    Log(_Variables->s_Logger, LogCategory::Zentrale, "SendZECode, code=" + code);
    // Code 20 terminated becomes 1B1B1B200D. Unterminated, as the open command uses it, the frame
    // ends with the code.
    return SendZEFrame(kEscapes + code + (terminated ? "0D" : ""));
}

bool TBlvMBus_Zentrale::SendTextCommand(const std::string& code, const std::string& text) {
    // The limit counts characters before hex conversion. Each character becomes two hex digits,
    // and 0D closes the frame.
    if (text.size() > ZE_MAX_PAYLOAD_BYTES) {
        Log(_Variables->s_Logger, LogCategory::Zentrale, "text longer than 255 characters refused");
        return false;
    }
    return SendZEFrame(kEscapes + code + AsciiToHexa(text) + "0D");
}

// Returns 1 when the send failed or nothing came back, 2 when the acknowledgement appears anywhere
// in the answer, and 0 for any other answer.
int TBlvMBus_Zentrale::SendCommandExpecting(const std::string& frame, const std::string& acknowledgement) {
    if (!SendZEFrame(frame) || _Variables->s_ReceivedFrameHex.empty()) return 1;
    return ContainsHexBytes(_Variables->s_ReceivedFrameHex, acknowledgement) ? 2 : 0;
}

// -------------------------------------------------------------- connection

int TBlvMBus_Zentrale::zentrale_Open() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_Open");
    _Variables->s_ZentraleLongTimeout = false;
    Log(_Variables->s_Logger, LogCategory::Zentrale, "Sending 01");
    // Counts as open whenever SendZECode returns true, which includes an empty answer after all
    // retries.
    if (!SendZECode("01", false)) {
        Log(_Variables->s_Logger, LogCategory::Zentrale, "SendZECode(\"01\") failed. Returning ZE_OPEN_KO.");
        return ZE_OPEN_KO;
    }
    Log(_Variables->s_Logger, LogCategory::Zentrale, "Something received from zentrale : " + _Variables->s_ReceivedFrameHex);
    return ZE_OPEN_OK;
}

int TBlvMBus_Zentrale::zentrale_Login() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_Login");
    // An empty password passes these checks and is sent with no digits.
    if (!allDigits(v.s_LoginPassword) || v.s_LoginPassword.size() > ZE_MAX_PAYLOAD_BYTES) {
        Log(v.s_Logger, LogCategory::Zentrale, "zentrale_Login: the password must be at most 255 digits");
        return 1;
    }
    std::string frame = kEscapes + "02";
    // Each digit goes as its ASCII code in hex, so password 1234 becomes 31323334.
    for (char c : v.s_LoginPassword) frame += std::string("3") + c;
    frame += "0D";
    v.s_ZentraleLongTimeout = false;
    if (!SendZEFrame(frame)) return 1;
    // Returns 0 for end code 0x02. Returns 1 for 0xF2, a failed send or a cancel, 2 for no answer,
    // and 3 for any other answer.
    if (v.s_ZentraleEndCode == 0x02) return 0;
    if (v.s_ZentraleEndCode == 0xF2) return 1;
    if (v.CancelInProgress) return 1;
    return v.s_ReceivedFrameHex.empty() ? 2 : 3;
}

int TBlvMBus_Zentrale::Zentrale_Close() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("Zentrale_Close");
    v.s_ZentraleLongTimeout = false;
    Log(v.s_Logger, LogCategory::Zentrale, "SendZECode 03");
    if (!SendZECode("03", true)) return 0;
    Log(v.s_Logger, LogCategory::Zentrale, "Close done");
    // Only end code 0x03 counts as closed, and only then is the connection kind reset.
    if (v.s_ZentraleEndCode != 0x03) return 0;
    v.s_ConnectionKind = CONNECTION_NONE;
    return 1;
}

int TBlvMBus_Zentrale::zentrale_SendRawFrame() {
    std::lock_guard lock(_Mutex);
    return SendZEFrame(_Variables->s_RawFrameHex) ? 1 : 0;
}

// -------------------------------------------------------------- forwarding

bool TBlvMBus_Zentrale::AnalyzeForwardedAnswer(const std::string& meterAnswer) {
    // The M-Bus layer reads s_ReceivedFrameHex, so the concentrator's answer is first replaced by
    // the bare meter frame. The answer status is published even when analysis fails.
    _Variables->s_ReceivedFrameHex = meterAnswer;
    const bool ok = _MBusLayer->AnalyzeAnswer();
    _MBusLayer->PublishAnswerStatus();
    return ok;
}

int TBlvMBus_Zentrale::zentrale_SendData() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_SendData");
    v.s_ZentraleLongTimeout = true;
    const std::string& frame = v.s_ZentraleFrame;
    // The frame's byte count has to fit the single length byte placed before it below.
    if (frame.empty() || frame.size() % 2 != 0 || frame.size() / 2 > ZE_MAX_PAYLOAD_BYTES) {
        Log(v.s_Logger, LogCategory::Zentrale, "zentrale_SendData: no frame, or a frame over 255 bytes");
        return 1;
    }
    // A 5-byte frame (10 hex characters) goes as 1B1B1B16, then 05, the frame, and 0D.
    if (!SendZEFrame(kEscapes + "16" + ByteToHex(static_cast<int>(frame.size() / 2)) + frame + "0D")) return 1;
    if (v.s_ZentraleEndCode == 0x16) {
        const std::string& answer = v.s_ReceivedFrameHex;
        // The meter frame follows the 8-character header and one length byte and precedes the
        // closing 0D, so 10 characters come off the front and 2 off the end.
        const std::string meterAnswer = answer.size() > 12 ? answer.substr(10, answer.size() - 12) : std::string();
        // Returns 0 when analysed and 1 when refused, unsent or not analysable. Returns 2 for any
        // other end code, after clearing the answer status.
        return AnalyzeForwardedAnswer(meterAnswer) ? 0 : 1;
    }
    v.s_AnswerStatus = ANSWER_NONE;
    return 2;
}

int TBlvMBus_Zentrale::ForwardFrame(const std::string& frame) {
    _Variables->s_ZentraleFrame = frame;
    return zentrale_SendData();
}

int TBlvMBus_Zentrale::zentrale_REQUD2() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_REQUD2");
    _Variables->s_ZentraleLongTimeout = true;
    return ForwardFrame(_MBusLayer->BuildShortFrame("7B"));
}

int TBlvMBus_Zentrale::zentrale_NKE() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_NKE");
    _Variables->s_ZentraleLongTimeout = true;
    return ForwardFrame(_MBusLayer->BuildShortFrame("40"));
}

int TBlvMBus_Zentrale::zentrale_SelectSecondary() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_SelectSecondary");
    // Data is 52, then identification and manufacturer as byte-reversed by the M-Bus layer, then
    // version and medium as given. It is wrapped in a long frame for the concentrator to forward.
    const std::string data = "52" + _MBusLayer->ReverseFourBytes(v.s_SecondaryID) +
                             _MBusLayer->ReverseTwoBytes(v.s_SecondaryManufacturer) + v.s_SecondaryVersion +
                             v.s_SecondaryMedium;
    return ForwardFrame(_MBusLayer->BuildLongFrame("53", data));
}

int TBlvMBus_Zentrale::zentrale_SelectExtSecondary() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_SelectExtSecondary");
    const std::string data = "52" + _MBusLayer->ReverseFourBytes(v.s_SecondaryID) +
                             _MBusLayer->ReverseTwoBytes(v.s_SecondaryManufacturer) + v.s_SecondaryVersion +
                             v.s_SecondaryMedium + "0C78" + _MBusLayer->ReverseFourBytes(v.s_FabricationNumber);
    return ForwardFrame(_MBusLayer->BuildLongFrame("53", data));
}

int TBlvMBus_Zentrale::zentrale_ReadPrimary() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_ReadPrimary");
    v.s_ZentraleLongTimeout = true;
    // An address outside 0 to 255 sends nothing and ends as a read error.
    if (v.s_PrimaryAddress >= 0 && v.s_PrimaryAddress <= 255) {
        const std::string command = kEscapes + "14" + ByteToHex(v.s_PrimaryAddress);
        SendZEFrame(command + "0D");
        const std::string answer = v.s_ReceivedFrameHex;
        // The answer must start with the 10-character command. The meter frame begins one byte
        // after it and ends before the closing 0D, hence 12 characters off the front and 2 off the
        // end.
        if (!v.CancelInProgress && StartsWithHexBytes(answer, command)) {
            const std::string meterAnswer = answer.size() > 14 ? answer.substr(12, answer.size() - 14) : std::string();
            if (AnalyzeForwardedAnswer(meterAnswer)) {
                Log(v.s_Logger, LogCategory::Zentrale, "zentrale_ReadPrimary return ZE_READPRIMARY_OK");
                return ZE_READPRIMARY_OK;
            }
            Log(v.s_Logger, LogCategory::Zentrale, "zentrale_ReadPrimary return ZE_READPRIMARY_BAD_FRAME");
            return ZE_READPRIMARY_BAD_FRAME;
        }
    }
    v.s_AnswerStatus = ANSWER_NONE;
    Log(v.s_Logger, LogCategory::Zentrale, "zentrale_ReadPrimary return ZE_READPRIMARY_READ_ERROR");
    return ZE_READPRIMARY_READ_ERROR;
}

int TBlvMBus_Zentrale::zentrale_ReadSecondary() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_ReadSecondary");
    while (v.s_SecondaryID.size() < 8) v.s_SecondaryID = "0" + v.s_SecondaryID;
    v.s_ZentraleLongTimeout = true;
    // s_SecondaryID has just been padded with leading zeros to at least 8 characters and stored,
    // so 1234 becomes 00001234. Its characters go as ASCII hex, which makes the command 8 + 16 =
    // 24 characters.
    const std::string command = kEscapes + "15" + AsciiToHexa(v.s_SecondaryID);
    SendZEFrame(command + "0D");
    const std::string answer = v.s_ReceivedFrameHex;
    if (!v.CancelInProgress && StartsWithHexBytes(answer, command)) {
        // The meter frame starts one byte after the 24-character command, at character 26. Its
        // closing 0D is removed when present.
        const std::string meterAnswer = withoutTerminator(answer.size() > 26 ? answer.substr(26) : std::string());
        if (AnalyzeForwardedAnswer(meterAnswer)) {
            Log(v.s_Logger, LogCategory::Zentrale, "zentrale_ReadSecondary returns ZE_READSECONDARY_OK");
            return ZE_READSECONDARY_OK;
        }
        Log(v.s_Logger, LogCategory::Zentrale, "zentrale_ReadSecondary returns ZE_READSECONDARY_BAD_FRAME");
        return ZE_READSECONDARY_BAD_FRAME;
    }
    v.s_AnswerStatus = ANSWER_NONE;
    Log(v.s_Logger, LogCategory::Zentrale, "zentrale_ReadSecondary returns ZE_READSECONDARY_READ_ERROR");
    return ZE_READSECONDARY_READ_ERROR;
}

// ----------------------------------------------------- slave search and list

int TBlvMBus_Zentrale::zentrale_SlaveSearch() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_SlaveSearch");
    v.s_ZentraleLongTimeout = false;
    Log(v.s_Logger, LogCategory::Zentrale, "Sending slave search begin frame");
    // The concentrator must repeat the begin frame. Otherwise the result is 0 and s_FoundSlaves is
    // not cleared.
    if (!SendZEFrame(kSearchBegin)) return 0;
    if (!ContainsHexBytes(v.s_ReceivedFrameHex, kSearchBegin)) return 0;
    // The silence timer starts here, and found slaves accumulate in s_FoundSlaves from now on.
    _LastActivityTime = platform::steadyNow();
    v.s_FoundSlaves.clear();
    v.s_ZentraleLongTimeout = true;
    _SlaveSearchState = ZE_SEARCH_RUNNING;
    {
        // These flags use _SearchMutex, not _Mutex. This method keeps _Mutex for the whole search,
        // and zentrale_StopSlaveSearch must still reach them.
        std::lock_guard search(_SearchMutex);
        _SearchRunning = true;
        _StopRequested = false;
    }
    // Each pass reads one answer, with cancel heeded. It then either serves a pending stop or lets
    // StepSlaveSearch run, and only those two set a final state that leaves the loop.
    while (_SlaveSearchState == ZE_SEARCH_RUNNING) {
        _CommLayer->ReceiveZEFrame(true);
        if (TakeStopRequest()) {
            // The concentrator's confirmation is its end of search.
            Log(v.s_Logger, LogCategory::Zentrale, "stopping search on request");
            SendSearchStop(false);
            _SlaveSearchState = v.CancelInProgress ? ZE_SEARCH_CANCELLED : ZE_SEARCH_ENDED;
        } else {
            StepSlaveSearch();
        }
    }
    bool stopPending = false;
    {
        // A stop can arrive after StepSlaveSearch ended the loop but before _SearchRunning is
        // cleared. That stop is taken here in the same locked step.
        std::lock_guard search(_SearchMutex);
        _SearchRunning = false;
        stopPending = std::exchange(_StopRequested, false);
    }
    // A stop that came with or after the cancel still reaches the concentrator.
    if (stopPending) SendSearchStop(false);
    Log(v.s_Logger, LogCategory::Zentrale, "Switch SlaveSearchState");
    // Returns 1 for ended, 2 for silence, 3 for an unknown frame and 4 for a cancel. 0 came
    // earlier, only when the search did not start.
    switch (_SlaveSearchState) {
    case ZE_SEARCH_SILENT:
        Log(v.s_Logger, LogCategory::Zentrale, "SlaveSearch finished, timeout");
        return 2;
    case ZE_SEARCH_ENDED:
        Log(v.s_Logger, LogCategory::Zentrale, "SlaveSearch finished, ok");
        return 1;
    case ZE_SEARCH_UNKNOWN_FRAME:
        Log(v.s_Logger, LogCategory::Zentrale, "SlaveSearch finished, unknown frame");
        return 3;
    case ZE_SEARCH_CANCELLED:
        Log(v.s_Logger, LogCategory::Zentrale, "SlaveSearch, user cancel");
        return 4;
    default:
        Log(v.s_Logger, LogCategory::Zentrale, "SlaveSearch, default");
        return 3;
    }
}

void TBlvMBus_Zentrale::StepSlaveSearch() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    const std::string answer = v.s_ReceivedFrameHex;
    Log(v.s_Logger, LogCategory::Zentrale, "StepSlaveSearch, s_ReceivedFrameHex=" + answer);
    // A cancel ends the search without sending a stop from here. Only a stop that was handed over
    // is sent after it.
    if (v.CancelInProgress) {
        Log(v.s_Logger, LogCategory::Zentrale, "Fin de recherche, cause cancelinprogress");
        _SlaveSearchState = ZE_SEARCH_CANCELLED;
        return;
    }
    if (answer.empty()) {
        Log(v.s_Logger, LogCategory::Zentrale, "StepSlaveSearch : nothing received");
        // Silence longer than ZE_SEARCH_SILENCE since the start or the last answer ends the search
        // with a stop.
        if (platform::steadyNow() - _LastActivityTime > ZE_SEARCH_SILENCE) {
            Log(v.s_Logger, LogCategory::Zentrale, "stopping search, timeout reached");
            SendSearchStop(true);
            _SlaveSearchState = ZE_SEARCH_SILENT;
        } else {
            Log(v.s_Logger, LogCategory::Zentrale, "StepSlaveSearch : nothing received but timeout not reached");
        }
        return;
    }
    _LastActivityTime = platform::steadyNow();
    // The frames of the answer in order, each from its "1B1B1B" to the next.
    size_t start = 0;
    while (start < answer.size()) {
        // The next escape is sought from two characters on, so the current frame's own 1B1B1B is
        // passed over. A busy frame followed by a found frame in one answer splits into two
        // frames.
        size_t next = FindHexBytes(answer, kEscapes, start + 2);
        if (next == std::string::npos) next = answer.size();
        const std::string frame = answer.substr(start, next - start);
        start = next;
        // A busy frame must match exactly, and it only keeps the search going.
        if (frame == kSearchBusy) {
            Log(v.s_Logger, LogCategory::Zentrale, "busy frame");
            SendMonitorTrace("24");
            continue;
        }
        if (StartsWithHexBytes(frame, kSearchFound)) {
            Log(v.s_Logger, LogCategory::Zentrale, "slave found frame");
            // The record after 1B1B1B1002, without its 0D, goes to HandleFoundSlave. A record it
            // rejects falls through and stops the search like an unknown frame.
            if (HandleFoundSlave(withoutTerminator(frame.substr(kSearchFound.size())))) continue;
        } else if (StartsWithHexBytes(frame, kSearchEnd)) {
            // The end frame ends the search at once, and later frames in the same answer are not
            // read.
            _SlaveSearchState = ZE_SEARCH_ENDED;
            return;
        }
        Log(v.s_Logger, LogCategory::Zentrale, "stopping search unknown frame, " + answer);
        SendSearchStop(true);
        _SlaveSearchState = ZE_SEARCH_UNKNOWN_FRAME;
        return;
    }
}

int TBlvMBus_Zentrale::zentrale_StopSlaveSearch() {
    TVariables& v = *_Variables;
    Log(v.s_Logger, LogCategory::Zentrale, "zentrale_StopSlaveSearch");
    // The line is the search's while it runs: hand the stop over rather than
    // wait for the search to end. Any other operation is waited for.
    std::unique_lock<std::recursive_mutex> lock(_Mutex, std::defer_lock);
    // Polling instead of blocking on _Mutex lets a search that starts during the wait still get
    // the stop handed over. Once _Mutex is held, no search runs, and the stop is sent directly
    // with cancel heeded. The lock is released on return.
    for (;;) {
        {
            std::lock_guard search(_SearchMutex);
            if (_SearchRunning) {
                _StopRequested = true;
                Log(v.s_Logger, LogCategory::Zentrale, "zentrale_StopSlaveSearch: handed to the search");
                // 1 here means only that the stop was handed over. The search sends it itself.
                return 1;
            }
        }
        if (lock.try_lock()) break;
        platform::sleepMs(kStopHandOverPollMs);
    }
    return SendSearchStop(true);
}

bool TBlvMBus_Zentrale::TakeStopRequest() {
    std::lock_guard search(_SearchMutex);
    // Reading and clearing happen in one locked step, so each stop is served once.
    return std::exchange(_StopRequested, false);
}

int TBlvMBus_Zentrale::SendSearchStop(bool heedCancel) {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    v.s_ZentraleLongTimeout = false;
    // Sends up to ZE_STOP_SEARCH_SENDS times until an answer holds the end frame. A send refused
    // by a heeded cancel ends the retries. Returns 1 when confirmed and 0 otherwise.
    for (int sends = 0; sends < ZE_STOP_SEARCH_SENDS; ++sends) {
        if (!SendFrame(kSearchStop, heedCancel)) break;
        if (ContainsHexBytes(v.s_ReceivedFrameHex, kSearchEnd)) return 1;
    }
    Log(v.s_Logger, LogCategory::Zentrale, "zentrale_StopSlaveSearch: stop not confirmed");
    return 0;
}

bool TBlvMBus_Zentrale::HandleFoundSlave(const std::string& record) {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    Log(v.s_Logger, LogCategory::Functions, "HandleFoundSlave, slave_info=" + record);
    Log(v.s_Logger, LogCategory::Zentrale, "HandleFoundSlave, slave_info=" + record);
    // The search passes the text after its found code, and the list passes 60 characters. Only the
    // first 46 are read.
    if (record.size() < kSlaveRecordChars) {
        Log(v.s_Logger, LogCategory::Zentrale, "HandleFoundSlave: record too short");
        return false;
    }
    struct TField {
        size_t Position;  // 0-based, in hex characters
        size_t Chars;
    };
    // Five text fields sit at fixed hex offsets, 3, 8, 4, 4 and 3 bytes long. One baud character
    // follows at offset 44. Each field is decoded to characters and trimmed of spaces.
    static constexpr std::array<TField, 5> kFields{{{0, 6}, {6, 16}, {22, 8}, {30, 8}, {38, 6}}};
    std::array<std::string, 5> fields;
    std::string baudText;
    try {
        for (size_t i = 0; i < kFields.size(); ++i)
            fields[i] = trimSpaces(HexaToAscii(record.substr(kFields[i].Position, kFields[i].Chars)));
        baudText = HexaToAscii(record.substr(44, 2));
    } catch (const EConvertError& e) {
        Log(v.s_Logger, LogCategory::Zentrale, std::string("HandleFoundSlave: ") + e.what());
        return false;
    }
    if (!allDigits(baudText) || baudText.empty()) {
        Log(v.s_Logger, LogCategory::Zentrale, "HandleFoundSlave: the baud-rate code is not a digit");
        return false;
    }
    // Codes 0 to 5 go through this table, so 1 and 3 both give 2400, and 2, 4 and 5 give 9600.
    // Codes 6 to 9 are kept as the digit itself.
    static const char* const kBaudTexts[] = {"300", "2400", "9600", "2400", "9600", "9600"};
    const int code = baudText[0] - '0';
    const std::string baud = code <= 5 ? kBaudTexts[code] : baudText;

    std::string trace = "23";
    for (const std::string& field : fields) {
        v.s_FoundSlaves += field + ";";
        trace += ";" + field;
    }
    // Each slave adds its five fields, the baud text and a constant FFFFFFFF, each closed by a
    // semicolon. The trace carries 23 and the five fields.
    v.s_FoundSlaves += baud + ";FFFFFFFF;";
    SendMonitorTrace(trace);
    return true;
}

int TBlvMBus_Zentrale::zentrale_GetSlaveList() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_GetSlaveList");
    v.s_ZentraleLongTimeout = false;
    // The old list is cleared only after the request went out. A failed send returns 0 and keeps
    // it.
    if (!SendZECode("20", true)) return 0;
    v.s_FoundSlaves.clear();
    std::string answer = v.s_ReceivedFrameHex;
    // Records are consumed from the front, 8 header and 60 record characters each, and the next
    // frame is read when an answer is used up. Returns 1 for the no-list text or the end frame, 2
    // for an unexpected or short record, and 0 when a read yields nothing or on cancel.
    while (!answer.empty() && !v.CancelInProgress) {
        const std::string payload =
            answer.size() >= kHeaderChars + 2 ? HexaToAscii(answer.substr(kHeaderChars, answer.size() - kHeaderChars - 2))
                                              : std::string();
        // The no-list text is searched in the payload of the whole remaining answer.
        if (payload.find(kNoList) != std::string::npos) return 1;
        if (StartsWithHexBytes(answer, kListEnd)) return 1;
        if (!StartsWithHexBytes(answer, kListRecord)) return 2;
        if (answer.size() < kHeaderChars + kListRecordChars) {
            Log(v.s_Logger, LogCategory::Zentrale, "zentrale_GetSlaveList: record shorter than 60 digits");
            return 2;
        }
        if (!HandleFoundSlave(answer.substr(kHeaderChars, kListRecordChars))) return 2;
        answer.erase(0, kHeaderChars + kListRecordChars);
        if (answer.empty()) {
            _CommLayer->ReceiveZEFrame();
            answer = v.s_ReceivedFrameHex;
        }
    }
    return 0;
}

int TBlvMBus_Zentrale::zentrale_DeleteSlaveList() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_DeleteSlaveList");
    _Variables->s_ZentraleLongTimeout = false;
    if (!SendZECode("40", true) || _Variables->s_ReceivedFrameHex.empty()) return 1;
    // Returns 1 for no answer, 2 when acknowledged, and 0 for any other answer.
    return ContainsHexBytes(_Variables->s_ReceivedFrameHex, "1B1B1B400D") ? 2 : 0;
}

// ---------------------------------------------------------------- settings

int TBlvMBus_Zentrale::zentrale_GetMBusBaudrate() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_GetMBusBaudrate");
    _Variables->s_ZentraleLongTimeout = false;
    if (!SendZECode("21", true) || _Variables->s_ReceivedFrameHex.empty()) return 7;
    const std::string& answer = _Variables->s_ReceivedFrameHex;
    // Returns 7 for no answer and 6 for an unexpected answer. Otherwise the result is the digit
    // carried as ASCII in the byte before 0D, so an answer ending 330D gives 3.
    if (!StartsWithHexBytes(answer, kEscapes + "21") || answer.size() < kHeaderChars + 4) return 6;
    const std::string digit = answer.substr(answer.size() - 4, 2);
    if (digit[0] != '3' || !std::isdigit(static_cast<unsigned char>(digit[1]))) return 6;
    return digit[1] - '0';
}

int TBlvMBus_Zentrale::zentrale_SetMBusBaudrate() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    v.s_ZentraleLongTimeout = false;
    if (v.s_NewBaudrate < 0 || v.s_NewBaudrate > 255) return 7;
    // The new code goes as one raw byte. Only an answer equal to the exact acknowledgement gives
    // 8, and any other answer gives 6.
    if (!SendZEFrame(kEscapes + "31" + ByteToHex(v.s_NewBaudrate) + "0D") || v.s_ReceivedFrameHex.empty()) return 7;
    return v.s_ReceivedFrameHex == "1B1B1B310D" ? 8 : 6;
}

int TBlvMBus_Zentrale::zentrale_GetDateAndTime() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_GetDateAndTime");
    v.s_ZentraleLongTimeout = false;
    if (!SendZECode("23", true) || v.s_ReceivedFrameHex.empty()) return 1;
    if (!StartsWithHexBytes(v.s_ReceivedFrameHex, kEscapes + "23")) return 0;
    // hh:mm:ss%DD.MM.YY%w
    const std::string text = HexaToAscii(v.s_ReceivedFrameHex.substr(kHeaderChars));
    std::array<int, 6> numbers{};
    // The two-digit fields at 1-based positions 1, 4, 7, 10, 13 and 16 are hour, minute, second,
    // day, month and year. The weekday after the last % is not read.
    static constexpr std::array<size_t, 6> kPositions{1, 4, 7, 10, 13, 16};
    for (size_t i = 0; i < numbers.size(); ++i) {
        const std::optional<int> number = twoDigitsAt(text, kPositions[i]);
        if (!number) return 0;
        numbers[i] = *number;
    }
    // Years up to 50 are read as 2000 plus the value and larger ones as 1900 plus it, so 24 gives
    // 2024 and 87 gives 1987.
    const int year = numbers[5] <= 50 ? 2000 + numbers[5] : 1900 + numbers[5];
    TDateTime value = 0;
    // An impossible date such as day 31 of month 02 fails encoding and returns 0. Success stores
    // the value and returns 2.
    if (!TryEncodeDateTime({year, numbers[4], numbers[3], numbers[0], numbers[1], numbers[2], 0}, value)) return 0;
    v.s_ZentraleDateTime = value;
    return 2;
}

int TBlvMBus_Zentrale::zentrale_SetDateAndTime() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_SetDateAndTime");
    v.s_ZentraleLongTimeout = false;
    const TDateTimeParts p = DecodeDateTime(v.s_ZentraleDateTime);
    const sys_days day{year{p.Year} / month{static_cast<unsigned>(p.Month)} / std::chrono::day{static_cast<unsigned>(p.Day)}};
    // Uses the layout zentrale_GetDateAndTime reads, with the year reduced modulo 100 into 0 to
    // 99. The final digit comes from weekdayNumber, so a Tuesday sends 3.
    const std::string text = twoDigits(p.Hour) + ":" + twoDigits(p.Minute) + ":" + twoDigits(p.Second) + "%" +
                             twoDigits(p.Day) + "." + twoDigits(p.Month) + "." + twoDigits(((p.Year % 100) + 100) % 100) +
                             "%" + std::to_string(weekdayNumber(day));
    if (!SendTextCommand("33", text) || v.s_ReceivedFrameHex.empty()) return 1;
    // Returns 1 when not sent or unanswered, 2 when acknowledged, and 0 otherwise.
    return ContainsHexBytes(v.s_ReceivedFrameHex, "1B1B1B330D") ? 2 : 0;
}

int TBlvMBus_Zentrale::zentrale_GetParams() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_GetParams");
    v.s_ZentraleLongTimeout = false;
    if (!SendZECode("24", true) || v.s_ReceivedFrameHex.empty()) return 1;
    if (!StartsWithHexBytes(v.s_ReceivedFrameHex, kEscapes + "24")) return 0;
    const std::string rest = v.s_ReceivedFrameHex.substr(kHeaderChars);
    // The first text ends at the first 0D after the header.
    const size_t end = FindHexBytes(rest, "0D");
    // The first text, its CR and the second frame's header, then the second text and its CR.
    if (end == std::string::npos || rest.size() < end + 2 + kHeaderChars + 2) return 0;
    const std::string second = rest.substr(end + 2 + kHeaderChars);
    v.s_ZentraleParam1 = HexaToAscii(rest.substr(0, end));
    // The second frame's header is skipped without checking it, and its last byte is dropped.
    v.s_ZentraleParam2 = HexaToAscii(second.substr(0, second.size() - 2));
    return 2;
}

int TBlvMBus_Zentrale::zentrale_SetReadOutTime() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_SetReadOutTime");
    v.s_ZentraleLongTimeout = false;
    const TDateTimeParts p = DecodeDateTime(v.s_ReadOutTime);
    const std::string time = twoDigits(p.Hour) + ":" + twoDigits(p.Minute) + ":" + twoDigits(p.Second);
    const std::string period = std::to_string(v.s_ReadOutPeriod);
    std::string text;
    // The text is hh:mm:ss DD.MM.x;period with unused parts zero, so period 4 at 06:30:00 on day
    // 15 sends 06:30:00 15.00.0;4. Period 3 puts s_ReadOutWeekday in x. A period outside 0 to 6
    // sends an empty text.
    switch (v.s_ReadOutPeriod) {
    case 0:
        text = "00:00:00 00.00.0;0";
        break;
    case 1:
    case 2:
    case 6:
        text = time + " 00.00.0;" + period;
        break;
    case 3:
        text = time + " 00.00." + std::to_string(v.s_ReadOutWeekday) + ";3";
        break;
    case 4:
        text = time + " " + twoDigits(p.Day) + ".00.0;4";
        break;
    case 5:
        text = time + " " + twoDigits(p.Day) + "." + twoDigits(p.Month) + ".0;5";
        break;
    default:
        break;
    }
    if (!SendTextCommand("35", text) || v.s_ReceivedFrameHex.empty()) return 1;
    return ContainsHexBytes(v.s_ReceivedFrameHex, "1B1B1B350D") ? 2 : 0;
}

int TBlvMBus_Zentrale::zentrale_GetReadOutTime() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_GetReadOutTime");
    v.s_ZentraleLongTimeout = false;
    if (!SendZECode("25", true) || v.s_ReceivedFrameHex.empty()) return 1;
    if (!StartsWithHexBytes(v.s_ReceivedFrameHex, kEscapes + "25")) return 0;

    // now carries milliseconds while parsed times are whole seconds. A time equal to the current
    // second therefore counts as past once any of its milliseconds have gone.
    const LocalMoment now = localNow();
    const sys_days today = floor<days>(now);
    const year_month thisMonth{year_month_day{today}.year(), year_month_day{today}.month()};
    // Phrases are matched in upper case anywhere in the payload. Times and days are read at fixed
    // 1-based positions that differ per phrase.
    const std::string text = upperCase(AnswerPayloadText());
    const auto contains = [&text](const char* phrase) { return text.find(phrase) != std::string::npos; };
    // Today at the time, or one day later when that moment is past.
    const auto dailyAt = [&](milliseconds time) {
        const LocalMoment moment = today + time;
        return moment < now ? moment + days(1) : moment;
    };

    // Every matching block below runs, and a later one overwrites period and next. With no phrase
    // found, the period becomes 0 and s_ReadOutTime is kept.
    int period = 0;
    std::optional<LocalMoment> next;
    int weekdayField = v.s_ReadOutWeekday;
    // Period 1 keeps a time of day and its next occurrence, the same as the daily case.
    if (contains("EVERY HOUR")) {
        const std::optional<milliseconds> time = timeOfDayAt(text, 21, 24, 27);
        if (!time) return 0;
        period = 1;
        next = dailyAt(*time);
    }
    if (contains("EVERY DAY")) {
        const std::optional<milliseconds> time = timeOfDayAt(text, 20, 23, 26);
        if (!time) return 0;
        period = 2;
        next = dailyAt(*time);
    }
    if (contains("EVERY WEEK")) {
        const std::optional<milliseconds> time = timeOfDayAt(text, 21, 24, 27);
        static const char* const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
        // Of the day names present, the last in Sunday-to-Saturday order wins. With none, the
        // stored weekday is used and must be 1 to 7.
        for (int i = 0; i < 7; ++i)
            if (contains(kDays[i])) weekdayField = i + 1;
        if (!time || weekdayField < 1 || weekdayField > 7) return 0;
        period = 3;
        // Counts days ahead from today's weekday d to w. Tuesday (3) to Friday (6) is 3, and
        // Friday to Tuesday is 7 - 3 = 4. On the same day it is today, or a week later once the
        // time has passed.
        const int d = weekdayNumber(today);
        const int w = weekdayField;
        const LocalMoment moment = today + *time;
        if (d < w)
            next = moment + days(w - d);
        else if (d > w)
            next = moment + days(7 - (d - w));
        else
            next = moment < now ? moment + days(7) : moment;
    }
    if (contains("EVERY MONTH")) {
        const std::optional<milliseconds> time = timeOfDayAt(text, 28, 31, 34);
        const std::optional<int> dayOfMonth = twoDigitsAt(text, 22);
        if (!time || !dayOfMonth || *dayOfMonth < 1 || *dayOfMonth > 31) return 0;
        period = 4;
        const unsigned dom = static_cast<unsigned>(*dayOfMonth);
        // Uses this month's day, clamped to the month's length, or next month's when past. Day 31
        // in a 30-day month runs on the 30th.
        next = clampedDay(thisMonth, dom) + *time;
        if (*next < now) next = clampedDay(thisMonth + months(1), dom) + *time;
    }
    if (contains("EVERY YEAR")) {
        const std::optional<milliseconds> time = timeOfDayAt(text, 30, 33, 36);
        const std::optional<int> dayOfMonth = twoDigitsAt(text, 21);
        const std::optional<int> monthNumber = twoDigitsAt(text, 24);
        if (!time || !dayOfMonth || !monthNumber || *dayOfMonth < 1 || *dayOfMonth > 31 || *monthNumber < 1 ||
            *monthNumber > 12)
            return 0;
        period = 5;
        const unsigned dom = static_cast<unsigned>(*dayOfMonth);
        const month m{static_cast<unsigned>(*monthNumber)};
        // Uses this year's date, clamped the same way, or next year's when past. Day 29 of month
        // 02 falls on the 28th in non-leap years.
        next = clampedDay(thisMonth.year() / m, dom) + *time;
        if (*next < now) next = clampedDay((thisMonth.year() + years(1)) / m, dom) + *time;
    }
    // Any other text holding both EVERY and HOUR is period 6, with its time at positions 23, 26
    // and 29.
    if (contains("EVERY") && contains("HOUR") && !contains("EVERY HOUR")) {
        const std::optional<milliseconds> time = timeOfDayAt(text, 23, 26, 29);
        if (!time) return 0;
        period = 6;
        next = dailyAt(*time);
    }
    // s_ReadOutWeekday is written for every period. It keeps its own value unless a weekly answer
    // named a day.
    v.s_ReadOutPeriod = period;
    v.s_ReadOutWeekday = weekdayField;
    if (next) v.s_ReadOutTime = toDateTime(*next);
    return 2;
}

int TBlvMBus_Zentrale::zentrale_GetOptions() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_GetOptions");
    _Variables->s_ZentraleLongTimeout = false;
    // Returns 1 when not sent or unanswered and 0 without the 1B1B1B26 frame. Returns 2 once the
    // payload text is stored.
    if (!SendZECode("26", true) || _Variables->s_ReceivedFrameHex.empty()) return 1;
    if (!ContainsHexBytes(_Variables->s_ReceivedFrameHex, kEscapes + "26")) return 0;
    _Variables->s_ZentraleOptions = AnswerPayloadText();
    return 2;
}

int TBlvMBus_Zentrale::zentrale_SetOptions() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_SetOptions");
    _Variables->s_ZentraleLongTimeout = false;
    if (!SendTextCommand("36", _Variables->s_ZentraleOptions) || _Variables->s_ReceivedFrameHex.empty()) return 1;
    return ContainsHexBytes(_Variables->s_ReceivedFrameHex, "1B1B1B360D") ? 2 : 0;
}

int TBlvMBus_Zentrale::zentrale_GetReaderPassword() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_GetReaderPassword");
    _Variables->s_ZentraleLongTimeout = false;
    if (!SendZECode("27", true) || _Variables->s_ReceivedFrameHex.empty()) return 1;
    if (!ContainsHexBytes(_Variables->s_ReceivedFrameHex, kEscapes + "27")) return 0;
    _Variables->s_ReaderPassword = AnswerPayloadText();
    return 2;
}

int TBlvMBus_Zentrale::zentrale_SetReaderPassword() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_SetReaderPassword");
    v.s_ZentraleLongTimeout = false;
    const std::string& password = v.s_ReaderPassword;
    if (password.size() > ZE_MAX_PAYLOAD_BYTES) return 1;
    // Unlike SendTextCommand, this puts a length byte before the text, so password ab goes as 37,
    // 02, 6162 and 0D after the escapes. Too long a password returns 1 unsent.
    const std::string frame = kEscapes + "37" + ByteToHex(static_cast<int>(password.size())) + AsciiToHexa(password) + "0D";
    return SendCommandExpecting(frame, "1B1B1B370D");
}

int TBlvMBus_Zentrale::zentrale_GetInfo() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_GetInfo");
    v.s_ZentraleLongTimeout = false;
    if (!SendZECode("28", true) || v.s_ReceivedFrameHex.empty()) return 1;
    if (!ContainsHexBytes(v.s_ReceivedFrameHex, kEscapes + "28")) return 0;
    const std::string payload = AnswerPayloadText();
    // Info1 is the text before the first underscore and Info2 the text between the first and
    // second. A_B_C gives A and B, while A_B gives A and an empty Info2. No underscore empties
    // both and still returns 2.
    const size_t first = payload.find('_');
    if (first == std::string::npos) {
        v.s_ZentraleInfo1.clear();
        v.s_ZentraleInfo2.clear();
        return 2;
    }
    const std::string rest = payload.substr(first + 1);
    v.s_ZentraleInfo1 = payload.substr(0, first);
    const size_t second = rest.find('_');
    v.s_ZentraleInfo2 = second == std::string::npos ? std::string() : rest.substr(0, second);
    return 2;
}

int TBlvMBus_Zentrale::zentrale_DeleteAllSaved() {
    std::lock_guard lock(_Mutex);
    LogName("zentrale_DeleteAllSaved");
    _Variables->s_ZentraleLongTimeout = false;
    // The confirmation text is code 41's payload. The result is 2 only when the answer starts with
    // the acknowledgement.
    if (!SendTextCommand("41", kDeleteAllConfirmation) || _Variables->s_ReceivedFrameHex.empty()) return 1;
    return StartsWithHexBytes(_Variables->s_ReceivedFrameHex, "1B1B1B410D") ? 2 : 0;
}

// --------------------------------------------------------- memory transfer

int TBlvMBus_Zentrale::zentrale_TransferMemoryUpload() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_TransferMemory");
    v.s_ZentraleLongTimeout = false;
    // The text slave list at s_ZentraleMemoryImage is turned into its .BIN records first. A
    // conversion failure returns 1 before anything is sent.
    const std::string binPath = BinPathOf(v.s_ZentraleMemoryImage);
    if (TextFileToBinFile(v.s_ZentraleMemoryImage, binPath) != 1) {
        Log(v.s_Logger, LogCategory::Zentrale, "zentrale_TransferMemoryUpload: the slave list can't be converted");
        return 1;
    }
    if (!SendZECode("30", true)) return 1;
    const std::string answer = v.s_ReceivedFrameHex;
    // After its 10-character acknowledgement the concentrator must also ask for the transfer with
    // 43. Without the acknowledgement the result is 0, or 1 when nothing came, and without the
    // request it is 3. The .BIN file is removed in each case.
    const size_t ack = FindHexBytes(answer, "1B1B1B300D");
    if (answer.empty() || ack == std::string::npos) {
        std::remove(binPath.c_str());
        return answer.empty() ? 1 : 0;
    }
    if (!ContainsHexBytes(answer.substr(ack + 10), "43")) {
        std::remove(binPath.c_str());
        return 3;
    }
    // After the file, code 30 is sent again, and its answer decides the result: 2 acknowledged, 0
    // other, 1 none.
    _YModem->SendFile(binPath);
    if (!SendZECode("30", true)) return 1;
    std::remove(binPath.c_str());
    if (v.s_ReceivedFrameHex.empty()) return 1;
    return ContainsHexBytes(v.s_ReceivedFrameHex, "1B1B1B300D") ? 2 : 0;
}

int TBlvMBus_Zentrale::zentrale_TransferMemory() {
    std::lock_guard lock(_Mutex);
    TVariables& v = *_Variables;
    LogName("zentrale_TransferMemory");
    v.s_ZentraleLongTimeout = false;
    // Returns 0 for no answer and 1 when 13 is not acknowledged, before or after the transfer.
    // Returns 2 when the request byte, the YModem receive or the conversion fails, and 3 when
    // done.
    if (!SendZECode("13", true) || v.s_ReceivedFrameHex.empty()) return 0;
    if (!ContainsHexBytes(v.s_ReceivedFrameHex, "1B1B1B130D")) return 1;
    // The request byte 43 starts the concentrator's YModem send. The received .BIN file sits
    // beside the text file and is removed only after a successful conversion.
    if (!_CommLayer->SendHex("43")) return 2;
    const std::string binPath = BinPathOf(v.s_ZentraleMemoryImage);
    if (!_YModem->ReceiveFile(binPath)) return 2;
    // After the batch the concentrator acknowledges again, and that answer is read here before the
    // file becomes text.
    _CommLayer->ReceiveZentraleAnswer();
    if (!ContainsHexBytes(v.s_ReceivedFrameHex, "1B1B1B130D")) return 1;
    if (BinFileToTextFile(v.s_ZentraleMemoryImage, binPath) != 1) return 2;
    std::remove(binPath.c_str());
    return 3;
}
