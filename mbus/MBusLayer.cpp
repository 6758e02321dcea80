/*
 * Builds M-Bus short and long frames as hex text from a C field, the primary address held in
 * TVariables and the CI field and data, and runs request-answer exchanges through the comm layer.
 * SendMBusFrame sends a frame up to s_Retries times, clamped to 0-255. It first wakes an optical
 * head when the line has been quiet, and it stops at the first answer that AnalyzeAnswer accepts
 * and IsExpected confirms. AnalyzeAnswer reads E5 bytes as an acknowledgement and otherwise checks
 * a long RSP_UD frame, storing its header fields in TVariables and passing the data-record block
 * to TDataRecordDecoder. Each send or refusal ends by publishing the verdict in s_AnswerStatus and
 * notifying s_ResultPublished.
 */
#include "mbus/MBusLayer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/DataRecord.h"
#include "mbus/MBusTexts.h"
#include "mbus/ReceiveError.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"

namespace {

// No answer is awaited at this primary address.
constexpr int kBroadcastAddress = 255;
constexpr int kMaxAttempts = 255;  // the attempt counter is 8 bits wide
constexpr int kMaxBodyBytes = 255;  // L is one byte
// An optical head falls asleep after this much quiet.
constexpr std::chrono::milliseconds kWakeUpQuiet{1750};
// Milliseconds waited after the wake-up characters, once the port is configured again with its
// parity.
constexpr int kWakeUpSettleMs = 150;

// Wake-up characters 0x55 by line speed: 0.22 times the rate.
constexpr std::array<std::pair<int, int>, 5> kWakeUpCounts{
    {{300, 66}, {1200, 264}, {2400, 528}, {9600, 2112}, {19200, 4224}}};

std::string upperCase(std::string text) {
    // Upper case, so mixed-case input still gives one frame text.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Why a frame body can't be sent, empty when it can.
std::string bodyFault(const std::string& cField, int address, const std::string& ciFieldAndData) {
    if (cField.size() != 2 || !IsHexBytes(cField)) return "C field '" + cField + "' is not two hexadecimal digits";
    if (address < 0 || address > 255) return "primary address " + std::to_string(address) + " is outside 0-255";
    if (!IsHexBytes(ciFieldAndData)) return "CI field and data '" + ciFieldAndData + "' are not whole hexadecimal bytes";
    // C and A fields plus the CI field and data. Example: 506 hex characters give 255 bytes and
    // pass, while 508 give 256 and are refused.
    const size_t bytes = 2 + ciFieldAndData.size() / 2;
    if (bytes > kMaxBodyBytes)
        return "frame body of " + std::to_string(bytes) + " bytes exceeds " + std::to_string(kMaxBodyBytes);
    return {};
}

// Bytes first to first+count-1 (numbered from 1) of a frame text, as far as the text reaches.
std::string frameBytes(const std::string& frame, int first, int count) {
    // Byte n maps to characters 2n-1 and 2n. Example: byte 5 is characters 9 and 10.
    return Copy(frame, 2 * first - 1, 2 * count);
}
std::string frameByte(const std::string& frame, int n) { return frameBytes(frame, n, 1); }
// True when the text is long enough to hold byte n.
bool hasByte(const std::string& frame, int n) { return frame.size() >= static_cast<size_t>(2 * n); }

// The description texts in use; the built-in ones until the facade loaded some.
std::shared_ptr<const TMBusTextTable> currentTexts(const TVariables& variables) {
    return variables.s_MBusTexts ? variables.s_MBusTexts->Current() : TMBusTextTable::BuiltIn();
}

}  // namespace

// No verdict until an exchange has run.
TBlvMBus_MBusLayer::TBlvMBus_MBusLayer(TVariables* variables, TBlvMBus_CommLayer* commLayer)
    : _AnswerVerdict(ANSWER_NONE), _Variables(variables), _CommLayer(commLayer) {}

void TBlvMBus_MBusLayer::SetMonitorSink(TMonitorSink sink) { _MonitorSink = std::move(sink); }

void TBlvMBus_MBusLayer::SendMonitorTrace(const std::string& text) {
    // Without a sink, traces are dropped. The traces written here are "1;" plus the frame, "0;"
    // plus the attempt number, and "3" for a wake-up.
    if (_MonitorSink) _MonitorSink(text);
}

// ------------------------------------------------------------------ frames

std::string TBlvMBus_MBusLayer::BuildLongFrame(const std::string& cField, const std::string& ciFieldAndData) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "BuildLongFrame : C_Field=" + cField + ", CI_Field_And_Data=" + ciFieldAndData);
    // An empty result means refusal; callers test for it before sending.
    const std::string fault = bodyFault(cField, _Variables->s_PrimaryAddress, ciFieldAndData);
    if (!fault.empty()) {
        Log(logger, LogCategory::Functions, "BuildLongFrame refused: " + fault);
        return {};
    }
    const std::string body = upperCase(cField + ByteToHex(_Variables->s_PrimaryAddress) + ciFieldAndData);
    const std::string length = ByteToHex(static_cast<int>(body.size() / 2));
    // Example: C 53, address 1, CI 51 give body 530151, L = 03 and checksum 53+01+51 = A5, so the
    // frame is 680303685301 51A516.
    return "68" + length + length + "68" + body + ByteToHex(ProcessChecksum(body)) + "16";
}

std::string TBlvMBus_MBusLayer::BuildShortFrame(const std::string& cField) {
    const std::string fault = bodyFault(cField, _Variables->s_PrimaryAddress, {});
    if (!fault.empty()) {
        Log(_Variables->s_Logger, LogCategory::Functions, "BuildShortFrame refused: " + fault);
        return {};
    }
    const std::string body = upperCase(cField + ByteToHex(_Variables->s_PrimaryAddress));
    // Example: C 40 at address 5 gives 104005 followed by checksum 45 and stop byte 16.
    return "10" + body + ByteToHex(ProcessChecksum(body)) + "16";
}

int TBlvMBus_MBusLayer::ProcessChecksum(const std::string& hex) {
    Log(_Variables->s_Logger, LogCategory::Functions, "ProcessChecksum, data=" + hex);
    int sum = 0;
    // Byte values are summed and reduced modulo 256; an odd last digit is skipped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) sum += HexToByte(hex.substr(i, 2));
    return sum % 256;
}

std::string TBlvMBus_MBusLayer::ReverseFourBytes(const std::string& hex) { return ReverseDWordHex(hex); }

std::string TBlvMBus_MBusLayer::ReverseTwoBytes(const std::string& hex) { return ReverseWordHex(hex); }

// --------------------------------------------------------------- exchanges

void TBlvMBus_MBusLayer::BuildAndSendLongFrame(const std::string& cField, const std::string& ciFieldAndData,
                                               TExpected expected) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "BuildAndSendLongFrame : C_Field=" + cField + ", CI_Field_And_Data=" + ciFieldAndData);
    const std::string frame = BuildLongFrame(cField, ciFieldAndData);
    // A refused frame is not sent, yet the exchange still ends with ERR_INTERNAL_ERROR published.
    if (frame.empty()) {
        RefuseFrame("BuildAndSendLongFrame : frame refused, nothing sent");
    } else {
        Log(logger, LogCategory::Processing, "Frame built : " + frame);
        SendMBusFrame(frame, expected);
    }
    Log(logger, LogCategory::Functions, "BuildAndSendLongFrame end");
}

void TBlvMBus_MBusLayer::SendShortFrame(const std::string& cField, TExpected expected) {
    const std::string frame = BuildShortFrame(cField);
    if (frame.empty())
        RefuseFrame("SendShortFrame : frame refused, nothing sent");
    else
        SendMBusFrame(frame, expected);
}

// Expects an acknowledgement; a data answer is treated as a late answer.
void TBlvMBus_MBusLayer::SendNKE() { SendShortFrame("40", TExpected::Acknowledge); }

void TBlvMBus_MBusLayer::SendREQUD2() {
    // Records are cleared before the request, so a failed read leaves none from the previous one.
    ClearDataRecords();
    SendShortFrame("7B", TExpected::Data);
}

void TBlvMBus_MBusLayer::RefuseFrame(const std::string& reason) {
    Log(_Variables->s_Logger, LogCategory::Functions, reason);
    _AnswerVerdict = ANSWER_NONE;
    _Variables->s_ReceiveError = ERR_INTERNAL_ERROR;
    PublishAnswerStatus();
}

void TBlvMBus_MBusLayer::PauseFortyBits() {
    // The pause lasts 40 bit times in whole milliseconds. Example: 2400 baud gives 16 ms and 19200
    // gives 2 ms; a rate of 0 or less gives no pause.
    if (_Variables->s_Baudrate > 0) platform::sleepMs(40000 / _Variables->s_Baudrate);
}

void TBlvMBus_MBusLayer::SendMBusFrame(const std::string& frame, TExpected expected) {
    TVariables& v = *_Variables;
    TAdvLogging* logger = v.s_Logger;
    Log(logger, LogCategory::Functions, "SendMBusFrame : frame=" + frame);
    SendMonitorTrace("1;" + frame);
    LogValue(logger, LogCategory::Functions, "Send frame", frame);

    // Answers still arriving from earlier requests are removed before sending, so they are not
    // read as this frame's answer.
    const std::string lateAnswers = _CommLayer->TakeLateAnswersOff();
    if (!lateAnswers.empty()) LogValue(logger, LogCategory::Processing, "Late answers taken off the line", lateAnswers);

    // s_Retries counts every attempt, the first included; with 0 nothing is sent and the exchange
    // ends with ERR_TIMEOUT.
    const int attempts = std::clamp(v.s_Retries, 0, kMaxAttempts);
    // 8 bits are enough because attempts are clamped to 255.
    uint8_t attempt = 0;
    bool open = true;
    // When the first frame left, when the own answer began (a meter that
    // answers in order sent it for the first frame at the latest) and when a
    // repeat's send first found bytes waiting. Other bytes may be noise, or
    // answers to earlier requests: they tell nothing of the meter's delay.
    std::optional<TBlvMBus_CommLayer::TTime> firstSend;
    std::optional<TBlvMBus_CommLayer::TTime> ownAnswer;
    std::optional<TBlvMBus_CommLayer::TTime> droppedAtRepeat;
    bool analysed = false;
    // A broadcast is never answered: its silence is no receive error.
    bool broadcastSent = false;
    // What ends the exchange when no attempt was analysed.
    int32_t unanalysedError = ERR_TIMEOUT;
    while (open && attempt < attempts && !v.CancelInProgress) {
        ++attempt;
        ++v.s_FrameCount;
        SendMonitorTrace("0;" + std::to_string(attempt));
        if (!SendFrameOnly(frame)) {
            // After a cancel, the error of the attempts before stays.
            if (!v.CancelInProgress) unanalysedError = ERR_INTERNAL_ERROR;
        } else {
            // The first successful send records the line activity; a later send records, once,
            // when input was dropped.
            if (!firstSend) firstSend = _CommLayer->LastLineActivity();
            else if (!droppedAtRepeat) droppedAtRepeat = _CommLayer->InputDroppedAt();
            Log(logger, LogCategory::Processing, "Frame sent");
            Log(logger, LogCategory::Processing, "Receiving answer");
            // A broadcast skips receiving and ends the loop in the else branch below.
            if (v.s_PrimaryAddress != kBroadcastAddress && _CommLayer->ReceiveAnswer(frame)) {
                unanalysedError = ERR_TIMEOUT;
                LogValue(logger, LogCategory::Processing, "TBlvMBus_MBusLayer::SendMBusFrame, Received frame",
                         v.s_ReceivedFrameHex);
                // An empty answer is analysed only on the last attempt; earlier ones simply lead
                // to another send.
                if (!v.s_ReceivedFrameHex.empty() || attempt == attempts) {
                    analysed = true;
                    // An answer must both be valid and be of the kind the request expects.
                    if (AnalyzeAnswer() && IsExpected(expected)) {
                        ownAnswer = _CommLayer->AnswerStart();
                        Log(logger, LogCategory::Processing, "Analysis OK, comm done");
                        _LastAnswerTime = platform::steadyNow();
                        open = false;
                    } else {
                        Log(logger, LogCategory::Processing, "Analysis KO, again");
                    }
                }
                PauseFortyBits();
            } else {
                Log(logger, LogCategory::Processing, "ReceiveLength failed");
                if (v.s_PrimaryAddress == kBroadcastAddress) {
                    broadcastSent = true;
                    open = false;
                } else {
                    unanalysedError = ERR_INTERNAL_ERROR;
                }
            }
        }
        // Counts each attempt that leaves the exchange open, the last failed one included.
        if (open) ++v.s_RepeatCount;
    }
    PauseFortyBits();
    // A frame sent again, or left unanswered: the meter may answer it still,
    // and the next exchange must not take that answer for its own.
    if (firstSend && !broadcastSent && (open || attempt > 1))
        _CommLayer->ExpectLateAnswers(*firstSend, ownAnswer, droppedAtRepeat);
    // When some attempt was analysed, the verdict and error of the last analysis stand.
    if (!analysed) {
        _AnswerVerdict = ANSWER_NONE;
        if (!broadcastSent) v.s_ReceiveError = unanalysedError;
    }
    PublishAnswerStatus();
    Log(logger, LogCategory::Processing, "SendMBusFrame end");
}

bool TBlvMBus_MBusLayer::SendFrameOnly(const std::string& frame) {
    TVariables& v = *_Variables;
    Log(v.s_Logger, LogCategory::Processing, "s_Optical=" + std::to_string(v.s_Optical ? 1 : 0));
    // A wake-up is sent before the first answer ever received, and after more than 1750 ms since
    // the last accepted answer.
    if (v.s_Optical && (!_LastAnswerTime || platform::steadyNow() - *_LastAnswerTime > kWakeUpQuiet))
        SendWakeUpFrame();
    if (v.CancelInProgress) return false;
    Log(v.s_Logger, LogCategory::Functions, "Sending frame");
    const bool sent = _CommLayer->SendHex(frame);
    // Cancel is checked after the wake-up and after the send, so a cancelled send counts as
    // failed.
    if (v.CancelInProgress) return false;
    return sent;
}

void TBlvMBus_MBusLayer::SendWakeUpFrame() {
    TVariables& v = *_Variables;
    Log(v.s_Logger, LogCategory::Functions, "TBlvMBus_MBusLayer::SendWakeUpFrame");
    SendMonitorTrace("3");
    const auto row = std::find_if(kWakeUpCounts.begin(), kWakeUpCounts.end(),
                                  [&](const auto& entry) { return entry.first == v.s_Baudrate; });
    // At a rate missing from the table no wake-up is sent, although the trace "3" has already gone
    // out.
    if (row == kWakeUpCounts.end()) return;
    const int count = row->second;
    const int32_t parity = v.s_Parity;
    // The wake-up characters go out without parity; the port is configured again afterwards with
    // the saved parity.
    v.s_Parity = 0;
    _CommLayer->ConfigurePort();
    Log(v.s_Logger, LogCategory::Processing, "Sending wake up, length=" + std::to_string(count));
    for (int i = 0; i < count && !v.CancelInProgress; ++i) _CommLayer->SendHex("55");
    v.s_Parity = parity;
    _CommLayer->ConfigurePort();
    platform::sleepMs(kWakeUpSettleMs);
}

// ---------------------------------------------------------------- analysis

void TBlvMBus_MBusLayer::PublishAnswerStatus() {
    _Variables->s_AnswerStatus = _AnswerVerdict;
    // Waiters on s_ResultPublished read s_AnswerStatus after this notify.
    _Variables->s_ResultPublished.notify();
}

bool TBlvMBus_MBusLayer::AnalyzeAnswer() {
    // E5s alone acknowledge (a late meter's to repeats follow the first); an
    // E5 that other bytes followed is a piece of something else, a
    // selection's extra byte aside.
    const std::string& answer = _Variables->s_ReceivedFrameHex;
    // An odd-length text cannot be whole E5 bytes. Example: "E5E5" acknowledges, and so does "E5"
    // followed by other bytes when s_ReadExtraByte is set.
    bool acknowledgements = !answer.empty() && answer.size() % 2 == 0;
    for (size_t i = 0; acknowledgements && i < answer.size(); i += 2) acknowledgements = answer.compare(i, 2, "E5") == 0;
    if (acknowledgements || (Copy(answer, 1, 2) == "E5" && _Variables->s_ReadExtraByte)) return AnalyzeAcknowledge();
    return AnalyzeLongFrame();
}

bool TBlvMBus_MBusLayer::AnalyzeAcknowledge() {
    _Variables->s_ReceiveError = ERR_NOERROR;
    _AnswerVerdict = ANSWER_ACK;
    return true;
}

bool TBlvMBus_MBusLayer::IsExpected(TExpected expected) {
    // Only called after a successful analysis, so the verdict here is an acknowledgement or data.
    if (expected == TExpected::AnyAnswer) return true;
    if (_AnswerVerdict == (expected == TExpected::Data ? ANSWER_DATA : ANSWER_ACK)) return true;
    Log(_Variables->s_Logger, LogCategory::Processing, "Answer of another kind: a late answer to an earlier request");
    _AnswerVerdict = ANSWER_NONE;
    _Variables->s_ReceiveError = ERR_FRAME;
    return false;
}

bool TBlvMBus_MBusLayer::RejectLongFrame(int32_t receiveError) {
    _Variables->s_ReceiveError = receiveError;
    _AnswerVerdict = ANSWER_NONE;
    Log(_Variables->s_Logger, LogCategory::Functions, "TBlvMBus_MBusLayer::AnalyzeLongFrame returns false");
    return false;
}

// Frame layout: 68 L L 68, then C, A, CI, 12 header bytes and the data records, then the checksum
// and 16. The L bytes from C onwards are framed by 6 more bytes, which gives 2L+12 characters.
bool TBlvMBus_MBusLayer::AnalyzeLongFrame() {
    TVariables& v = *_Variables;
    const std::string& answer = v.s_ReceivedFrameHex;
    Log(v.s_Logger, LogCategory::Functions, "TBlvMBus_MBusLayer::AnalyzeLongFrame");
    Log(v.s_Logger, LogCategory::Processing, answer);
    int length = 0;
    try {
        if (answer.empty()) return RejectLongFrame(ERR_TIMEOUT);
        // Fewer than the four start bytes.
        if (answer.size() < 8) return RejectLongFrame(ERR_FRAME);
        if (frameByte(answer, 1) != "68") return RejectLongFrame(ERR_STARTSIGN);
        if (frameByte(answer, 3) != frameByte(answer, 2)) return RejectLongFrame(ERR_FRAME);
        if (frameByte(answer, 4) != "68") return RejectLongFrame(ERR_FRAME);
        length = HexToByte(frameByte(answer, 2));
        const size_t frameChars = 2 * static_cast<size_t>(length) + 12;
        if (answer.size() < frameChars) return RejectLongFrame(ERR_LENGTH);

        const std::string cField = frameByte(answer, 5);
        // Only these four C-field values are accepted as an answer.
        if (cField != "08" && cField != "18" && cField != "28" && cField != "38") return RejectLongFrame(ERR_FRAME);
        v.s_C_Field_Hex = cField;
        v.s_A_Field = HexToByte(frameByte(answer, 6));
        if (!hasByte(answer, 7)) return RejectLongFrame(ERR_LENGTH);
        const std::string ciField = frameByte(answer, 7);
        if (ciField != "72" && ciField != "76") return RejectLongFrame(ERR_FRAME);
        v.s_CI_Field_Hex = ciField;

        // The fixed header, each field stored as soon as it is there.
        if (!hasByte(answer, 11)) return RejectLongFrame(ERR_LENGTH);
        v.s_DeviceID = ReverseFourBytes(frameBytes(answer, 8, 4));
        if (!hasByte(answer, 13)) return RejectLongFrame(ERR_LENGTH);
        v.s_ManufacturerID_Hex = ReverseTwoBytes(frameBytes(answer, 12, 2));
        // The letters are built from the reversed hex, most significant byte first.
        v.s_ManufacturerName = ManufacturerToLetters(v.s_ManufacturerID_Hex);
        if (!hasByte(answer, 14)) return RejectLongFrame(ERR_LENGTH);
        v.s_Generation = HexToByte(frameByte(answer, 14));
        if (!hasByte(answer, 15)) return RejectLongFrame(ERR_LENGTH);
        v.s_Medium = HexToByte(frameByte(answer, 15));
        v.s_MediumName = currentTexts(v)->GetMediumName(v.s_Medium);
        if (!hasByte(answer, 16)) return RejectLongFrame(ERR_LENGTH);
        v.s_TransmissionCount = HexToByte(frameByte(answer, 16));
        if (!hasByte(answer, 17)) return RejectLongFrame(ERR_LENGTH);
        v.s_Status = frameByte(answer, 17);
        if (!hasByte(answer, 19)) return RejectLongFrame(ERR_LENGTH);
        v.s_Signature = ReverseTwoBytes(frameBytes(answer, 18, 2));

        // The checksum covers bytes 5 to L+4 and sits at byte L+5. Example: with L = 3 the sum
        // covers bytes 5-7, the checksum is byte 8 and the stop byte is byte 9, 18 characters in
        // all.
        if (frameByte(answer, length + 5) != ByteToHex(ProcessChecksum(frameBytes(answer, 5, length))))
            return RejectLongFrame(ERR_CHECKSUM);
        if (frameByte(answer, length + 6) != "16") return RejectLongFrame(ERR_STOPSIGN);
    } catch (const EConvertError&) {
        // A pair that is not hexadecimal: not a frame.
        return RejectLongFrame(ERR_FRAME);
    }

    // Bytes after the stop byte are cut from the stored text.
    v.s_ReceivedFrameHex.resize(2 * static_cast<size_t>(length) + 12);
    v.s_ReceiveError = ERR_NOERROR;
    _AnswerVerdict = ANSWER_DATA;
    Log(v.s_Logger, LogCategory::Processing, "processing data records");
    // L counts C, A, CI and 12 header bytes, 15 in all, so the records start at byte 20 and run
    // L-15 bytes. Example: L = 31 gives bytes 20-35. With L of 15 or less the block is empty and
    // the decoder leaves an empty list.
    ProcessDataRecords(length > 15 ? frameBytes(v.s_ReceivedFrameHex, 20, length - 15) : std::string());
    Log(v.s_Logger, LogCategory::Functions, "TBlvMBus_MBusLayer::AnalyzeLongFrame returns true");
    return true;
}

std::string TBlvMBus_MBusLayer::ManufacturerToLetters(const std::string& manufacturerHex) {
    const int value = HexToByte(Copy(manufacturerHex, 1, 2)) << 8 | HexToByte(Copy(manufacturerHex, 3, 2));
    std::string letters;
    // Three 5-bit groups of the low 15 bits, each added to 64, so 1 gives 'A'. Example: hex 0442
    // gives A, B, B.
    for (int shift : {10, 5, 0}) letters += static_cast<char>(64 + ((value >> shift) & 0x1F));
    return letters;
}

// ------------------------------------------------------------ data records

void TBlvMBus_MBusLayer::ProcessDataRecords(const std::string& data) {
    TVariables& v = *_Variables;
    // The shared pointer held here keeps the table alive while the block is decoded, even if the
    // facade loads other texts meanwhile.
    const std::shared_ptr<const TMBusTextTable> texts = currentTexts(v);
    const TDataRecordOptions options{v.s_RemoveMultiplier, v.s_VIFMainUnits, v.s_Decimals, v.s_Logger};
    // The decoder writes straight into s_DataRecords and s_DataRecordNumber.
    TDataRecordDecoder decoder(v.s_DataRecords, v.s_DataRecordNumber, *texts, options);
    decoder.ProcessDataRecords(data);
}

void TBlvMBus_MBusLayer::ClearDataRecords() {
    _Variables->s_DataRecords.clear();
    _Variables->s_DataRecordNumber = 0;
}
