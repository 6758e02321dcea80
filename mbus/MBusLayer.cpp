#include "mbus/MBusLayer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include "activex/OrvexTypes.h"
#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/DataRecord.h"
#include "mbus/MBusTexts.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"

namespace {

constexpr int kBroadcastAddress = 255;
constexpr int kMaxAttempts = 255;  // the attempt counter is 8 bits wide
constexpr int kMaxBodyBytes = 255;  // L is one byte
// An optical head falls asleep after this much quiet.
constexpr std::chrono::milliseconds kWakeUpQuiet{1750};
constexpr int kWakeUpSettleMs = 150;

// Wake-up characters 0x55 by line speed: 0.22 times the rate.
constexpr std::array<std::pair<int, int>, 5> kWakeUpCounts{
    {{300, 66}, {1200, 264}, {2400, 528}, {9600, 2112}, {19200, 4224}}};

bool isHexText(const std::string& text) {
    return text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Why a frame body can't be sent, empty when it can.
std::string bodyFault(const std::string& cField, int address, const std::string& ciFieldAndData) {
    if (cField.size() != 2 || !isHexText(cField)) return "C field '" + cField + "' is not two hexadecimal digits";
    if (address < 0 || address > 255) return "primary address " + std::to_string(address) + " is outside 0-255";
    if (!isHexText(ciFieldAndData)) return "CI field and data '" + ciFieldAndData + "' are not whole hexadecimal bytes";
    const size_t bytes = 2 + ciFieldAndData.size() / 2;
    if (bytes > kMaxBodyBytes)
        return "frame body of " + std::to_string(bytes) + " bytes exceeds " + std::to_string(kMaxBodyBytes);
    return {};
}

constexpr int kSelectionAddress = 253;
constexpr int kScanLastAddress = 250;
constexpr int kGarbledScanPauseMs = 2000;
constexpr int kWildcardDigits = 8;
const std::string kFirstCandidate = "0FFFFFFF";
const std::string kNoFabricationNumber = "FFFFFFFF";

// The CI of the baud-rate switch for each rate the meter can be asked for.
constexpr std::array<std::pair<int, const char*>, 6> kBaudrateCodes{
    {{300, "B8"}, {600, "B9"}, {1200, "BA"}, {2400, "BB"}, {4800, "BC"}, {9600, "BD"}}};

// Why a field can't go into a frame, empty when it can.
std::string fieldFault(const char* name, const std::string& text, size_t width) {
    if (text.size() == width && isHexText(text)) return {};
    return std::string(name) + " '" + text + "' is not " + std::to_string(width) + " hexadecimal digits";
}

// Byte n (from 1) of a frame text.
std::string frameByte(const std::string& frame, int n) { return Copy(frame, 2 * n - 1, 2); }
bool hasByte(const std::string& frame, int n) { return frame.size() >= static_cast<size_t>(2 * n); }

// The description texts in use; the built-in ones until the facade loaded some.
std::shared_ptr<const TMBusTextTable> currentTexts(const TVariables& variables) {
    return variables.s_MBusTexts ? variables.s_MBusTexts->Current() : TMBusTextTable::BuiltIn();
}

}  // namespace

TBlvMBus_MBusLayer::TBlvMBus_MBusLayer(TVariables* variables, TBlvMBus_CommLayer* commLayer)
    : _AnswerVerdict(ANSWER_NONE), _Variables(variables), _CommLayer(commLayer) {}

void TBlvMBus_MBusLayer::SetMonitorSink(TMonitorSink sink) { _MonitorSink = std::move(sink); }

void TBlvMBus_MBusLayer::SendMonitorTrace(const std::string& text) {
    if (_MonitorSink) _MonitorSink(text);
}

// ------------------------------------------------------------------ frames

std::string TBlvMBus_MBusLayer::BuildLongFrame(const std::string& cField, const std::string& ciFieldAndData) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "BuildLongFrame : C_Field=" + cField + ", CI_Field_And_Data=" + ciFieldAndData);
    const std::string fault = bodyFault(cField, _Variables->s_PrimaryAddress, ciFieldAndData);
    if (!fault.empty()) {
        Log(logger, LogCategory::Functions, "BuildLongFrame refused: " + fault);
        return {};
    }
    const std::string body = upperCase(cField + ByteToHex(_Variables->s_PrimaryAddress) + ciFieldAndData);
    const std::string length = ByteToHex(static_cast<int>(body.size() / 2));
    return "68" + length + length + "68" + body + ByteToHex(ProcessChecksum(body)) + "16";
}

std::string TBlvMBus_MBusLayer::BuildShortFrame(const std::string& cField) {
    const std::string fault = bodyFault(cField, _Variables->s_PrimaryAddress, {});
    if (!fault.empty()) {
        Log(_Variables->s_Logger, LogCategory::Functions, "BuildShortFrame refused: " + fault);
        return {};
    }
    const std::string body = upperCase(cField + ByteToHex(_Variables->s_PrimaryAddress));
    return "10" + body + ByteToHex(ProcessChecksum(body)) + "16";
}

int TBlvMBus_MBusLayer::ProcessChecksum(const std::string& hex) {
    Log(_Variables->s_Logger, LogCategory::Functions, "ProcessChecksum, data=" + hex);
    int sum = 0;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) sum += HexToByte(hex.substr(i, 2));
    return sum % 256;
}

std::string TBlvMBus_MBusLayer::ReverseFourBytes(const std::string& hex) { return ReverseDWordHex(hex); }

std::string TBlvMBus_MBusLayer::ReverseTwoBytes(const std::string& hex) { return ReverseWordHex(hex); }

// --------------------------------------------------------------- exchanges

void TBlvMBus_MBusLayer::BuildAndSendLongFrame(const std::string& cField, const std::string& ciFieldAndData) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "BuildAndSendLongFrame : C_Field=" + cField + ", CI_Field_And_Data=" + ciFieldAndData);
    const std::string frame = BuildLongFrame(cField, ciFieldAndData);
    if (frame.empty()) {
        RefuseFrame("BuildAndSendLongFrame : frame refused, nothing sent");
    } else {
        Log(logger, LogCategory::Processing, "Frame built : " + frame);
        SendMBusFrame(frame);
    }
    Log(logger, LogCategory::Functions, "BuildAndSendLongFrame end");
}

void TBlvMBus_MBusLayer::SendShortFrame(const std::string& cField) {
    const std::string frame = BuildShortFrame(cField);
    if (frame.empty())
        RefuseFrame("SendShortFrame : frame refused, nothing sent");
    else
        SendMBusFrame(frame);
}

void TBlvMBus_MBusLayer::SendNKE() { SendShortFrame("40"); }

void TBlvMBus_MBusLayer::SendREQUD2() { SendShortFrame("7B"); }

void TBlvMBus_MBusLayer::RefuseFrame(const std::string& reason) {
    Log(_Variables->s_Logger, LogCategory::Functions, reason);
    _AnswerVerdict = ANSWER_NONE;
    _Variables->s_ReceiveError = ERR_INTERNAL_ERROR;
    PublishAnswerStatus();
}

void TBlvMBus_MBusLayer::PauseFortyBits() {
    if (_Variables->s_Baudrate > 0) platform::sleepMs(40000 / _Variables->s_Baudrate);
}

void TBlvMBus_MBusLayer::SendMBusFrame(const std::string& frame) {
    TVariables& v = *_Variables;
    TAdvLogging* logger = v.s_Logger;
    Log(logger, LogCategory::Functions, "SendMBusFrame : frame=" + frame);
    SendMonitorTrace("1;" + frame);
    LogValue(logger, LogCategory::Functions, "Send frame", frame);

    const int attempts = std::clamp(v.s_Retries, 0, kMaxAttempts);
    uint8_t attempt = 0;
    bool open = true;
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
            if (!v.CancelInProgress) unanalysedError = ERR_INTERNAL_ERROR;
        } else {
            Log(logger, LogCategory::Processing, "Frame sent");
            Log(logger, LogCategory::Processing, "Receiving answer");
            if (v.s_PrimaryAddress != kBroadcastAddress && _CommLayer->ReceiveAnswer(frame)) {
                unanalysedError = ERR_TIMEOUT;
                LogValue(logger, LogCategory::Processing, "TBlvMBus_MBusLayer::SendMBusFrame, Received frame",
                         v.s_ReceivedFrameHex);
                if (!v.s_ReceivedFrameHex.empty() || attempt == attempts) {
                    analysed = true;
                    if (AnalyzeAnswer()) {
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
        if (open) ++v.s_RepeatCount;
    }
    PauseFortyBits();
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
    if (v.s_Optical && (!_LastAnswerTime || platform::steadyNow() - *_LastAnswerTime > kWakeUpQuiet))
        SendWakeUpFrame();
    if (v.CancelInProgress) return false;
    Log(v.s_Logger, LogCategory::Functions, "Sending frame");
    const bool sent = _CommLayer->SendHex(frame);
    if (v.CancelInProgress) return false;
    return sent;
}

void TBlvMBus_MBusLayer::SendWakeUpFrame() {
    TVariables& v = *_Variables;
    Log(v.s_Logger, LogCategory::Functions, "TBlvMBus_MBusLayer::SendWakeUpFrame");
    SendMonitorTrace("3");
    const auto row = std::find_if(kWakeUpCounts.begin(), kWakeUpCounts.end(),
                                  [&](const auto& entry) { return entry.first == v.s_Baudrate; });
    if (row == kWakeUpCounts.end()) return;
    const int count = row->second;
    const int32_t parity = v.s_Parity;
    v.s_Parity = 0;
    _CommLayer->ConfigurePort();
    Log(v.s_Logger, LogCategory::Processing, "Sending wake up, length=" + std::to_string(count));
    for (int i = 0; i < count; ++i) _CommLayer->SendHex("55");
    v.s_Parity = parity;
    _CommLayer->ConfigurePort();
    platform::sleepMs(kWakeUpSettleMs);
}

// ---------------------------------------------------------------- analysis

void TBlvMBus_MBusLayer::PublishAnswerStatus() {
    _Variables->s_AnswerStatus = _AnswerVerdict;
    _Variables->s_ResultPublished.notify();
}

bool TBlvMBus_MBusLayer::AnalyzeAnswer() {
    if (Copy(_Variables->s_ReceivedFrameHex, 1, 2) == "E5") return AnalyzeAcknowledge();
    return AnalyzeLongFrame();
}

bool TBlvMBus_MBusLayer::AnalyzeAcknowledge() {
    _Variables->s_ReceiveError = ERR_NOERROR;
    _AnswerVerdict = ANSWER_ACK;
    return true;
}

bool TBlvMBus_MBusLayer::RejectLongFrame(int32_t receiveError) {
    _Variables->s_ReceiveError = receiveError;
    _AnswerVerdict = ANSWER_NONE;
    Log(_Variables->s_Logger, LogCategory::Functions, "TBlvMBus_MBusLayer::AnalyzeLongFrame returns false");
    return false;
}

bool TBlvMBus_MBusLayer::AnalyzeLongFrame() {
    TVariables& v = *_Variables;
    const std::string& answer = v.s_ReceivedFrameHex;
    Log(v.s_Logger, LogCategory::Functions, "TBlvMBus_MBusLayer::AnalyzeLongFrame");
    Log(v.s_Logger, LogCategory::Processing, answer);
    int length = 0;
    try {
        if (answer.empty()) return RejectLongFrame(ERR_TIMEOUT);
        if (answer.size() < 8) return RejectLongFrame(ERR_FRAME);
        if (frameByte(answer, 1) != "68") return RejectLongFrame(ERR_STARTSIGN);
        if (frameByte(answer, 3) != frameByte(answer, 2)) return RejectLongFrame(ERR_FRAME);
        if (frameByte(answer, 4) != "68") return RejectLongFrame(ERR_FRAME);
        length = HexToByte(frameByte(answer, 2));
        const size_t frameChars = 2 * static_cast<size_t>(length) + 12;
        if (answer.size() < frameChars) return RejectLongFrame(ERR_LENGTH);

        const std::string cField = frameByte(answer, 5);
        if (cField != "08" && cField != "18" && cField != "28" && cField != "38") return RejectLongFrame(ERR_FRAME);
        v.s_C_Field_Hex = cField;
        v.s_A_Field = HexToByte(frameByte(answer, 6));
        if (!hasByte(answer, 7)) return RejectLongFrame(ERR_LENGTH);
        const std::string ciField = frameByte(answer, 7);
        if (ciField != "72" && ciField != "76") return RejectLongFrame(ERR_FRAME);
        v.s_CI_Field_Hex = ciField;

        // The fixed header, each field stored as soon as it is there.
        if (!hasByte(answer, 11)) return RejectLongFrame(ERR_LENGTH);
        v.s_DeviceID = ReverseFourBytes(Copy(answer, 15, 8));
        if (!hasByte(answer, 13)) return RejectLongFrame(ERR_LENGTH);
        v.s_ManufacturerID_Hex = ReverseTwoBytes(Copy(answer, 23, 4));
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
        v.s_Signature = ReverseTwoBytes(Copy(answer, 35, 4));

        if (frameByte(answer, length + 5) != ByteToHex(ProcessChecksum(Copy(answer, 9, 2 * length))))
            return RejectLongFrame(ERR_CHECKSUM);
        if (frameByte(answer, length + 6) != "16") return RejectLongFrame(ERR_STOPSIGN);
    } catch (const EConvertError&) {
        // A pair that is not hexadecimal: not a frame.
        return RejectLongFrame(ERR_FRAME);
    }

    v.s_ReceivedFrameHex.resize(2 * static_cast<size_t>(length) + 12);
    v.s_ReceiveError = ERR_NOERROR;
    _AnswerVerdict = ANSWER_DATA;
    Log(v.s_Logger, LogCategory::Processing, "processing data records");
    ProcessDataRecords(length > 15 ? Copy(v.s_ReceivedFrameHex, 39, 2 * (length - 15)) : std::string());
    Log(v.s_Logger, LogCategory::Functions, "TBlvMBus_MBusLayer::AnalyzeLongFrame returns true");
    return true;
}

std::string TBlvMBus_MBusLayer::ManufacturerToLetters(const std::string& manufacturerHex) {
    const int value = HexToByte(Copy(manufacturerHex, 1, 2)) << 8 | HexToByte(Copy(manufacturerHex, 3, 2));
    std::string letters;
    for (int shift : {10, 5, 0}) letters += static_cast<char>(64 + ((value >> shift) & 0x1F));
    return letters;
}

// ------------------------------------------------------------ data records

void TBlvMBus_MBusLayer::ProcessDataRecords(const std::string& data) {
    TVariables& v = *_Variables;
    const std::shared_ptr<const TMBusTextTable> texts = currentTexts(v);
    const TDataRecordOptions options{v.s_RemoveMultiplier, v.s_VIFMainUnits, v.s_Decimals, v.s_Logger};
    TDataRecordDecoder decoder(v.s_DataRecords, v.s_DataRecordNumber, *texts, options);
    decoder.ProcessDataRecords(data);
}

void TBlvMBus_MBusLayer::ClearDataRecords() { _Variables->s_DataRecords.clear(); }

// ---------------------------------------------------- selection and writes

TSelectResult TBlvMBus_MBusLayer::SendSelection(const std::string& operation, bool withFabricationNumber) {
    TVariables& v = *_Variables;
    v.s_PrimaryAddress = kSelectionAddress;
    std::string fault = fieldFault("s_SecondaryID", v.s_SecondaryID, 8);
    if (fault.empty()) fault = fieldFault("s_SecondaryManufacturer", v.s_SecondaryManufacturer, 4);
    if (fault.empty()) fault = fieldFault("s_SecondaryVersion", v.s_SecondaryVersion, 2);
    if (fault.empty()) fault = fieldFault("s_SecondaryMedium", v.s_SecondaryMedium, 2);
    if (fault.empty() && withFabricationNumber)
        fault = fieldFault("s_FabricationNumber", v.s_FabricationNumber, 8);
    if (!fault.empty()) {
        RefuseFrame(operation + " : " + fault + ", nothing sent");
        return SELECT_NO_ANSWER;
    }
    v.s_ReadExtraByte = true;
    BuildAndSendLongFrame("53", "52" + ReverseFourBytes(v.s_SecondaryID) + ReverseTwoBytes(v.s_SecondaryManufacturer) +
                                    v.s_SecondaryVersion + v.s_SecondaryMedium +
                                    (withFabricationNumber ? "0C78" + ReverseFourBytes(v.s_FabricationNumber) : ""));
    v.s_ReadExtraByte = false;
    switch (v.s_AnswerStatus) {
    case ANSWER_ACK:
        return SELECT_ACKNOWLEDGED;
    case ANSWER_DATA:
        return SELECT_COLLISION;
    case ANSWER_NONE:
        // A garbled answer; silence, or a frame that never left, is no answer.
        if (v.s_ReceiveError != ERR_TIMEOUT && v.s_ReceiveError != ERR_INTERNAL_ERROR) return SELECT_COLLISION;
        return SELECT_NO_ANSWER;
    default:
        return SELECT_NO_ANSWER;
    }
}

TSelectResult TBlvMBus_MBusLayer::SelectSecondary() { return SendSelection("SelectSecondary", false); }

TSelectResult TBlvMBus_MBusLayer::SelectSecondaryExt() { return SendSelection("SelectSecondaryExt", true); }

void TBlvMBus_MBusLayer::WriteSecondaryAddress() {
    TVariables& v = *_Variables;
    v.s_SecondaryID = PadLeftText("0", v.s_SecondaryID, 8);
    const std::string version = PadLeftText("0", v.s_SecondaryVersion, 2);
    const std::string medium = PadLeftText("0", v.s_SecondaryMedium, 2);
    std::string fault = fieldFault("s_SecondaryID", v.s_SecondaryID, 8);
    if (fault.empty()) fault = fieldFault("s_SecondaryManufacturer", v.s_SecondaryManufacturer, 4);
    if (fault.empty()) fault = fieldFault("s_SecondaryVersion", version, 2);
    if (fault.empty()) fault = fieldFault("s_SecondaryMedium", medium, 2);
    if (!fault.empty()) {
        RefuseFrame("WriteSecondaryAddress : " + fault + ", nothing sent");
        return;
    }
    BuildAndSendLongFrame("53", "510779" + ReverseFourBytes(v.s_SecondaryID) +
                                    ReverseTwoBytes(v.s_SecondaryManufacturer) + version + medium);
}

void TBlvMBus_MBusLayer::WriteIdentificationNumber() {
    TVariables& v = *_Variables;
    v.s_SecondaryID = PadLeftText("0", v.s_SecondaryID, 8);
    const std::string fault = fieldFault("s_SecondaryID", v.s_SecondaryID, 8);
    if (!fault.empty()) {
        RefuseFrame("WriteIdentificationNumber : " + fault + ", nothing sent");
        return;
    }
    BuildAndSendLongFrame("53", "510C79" + ReverseFourBytes(v.s_SecondaryID));
}

void TBlvMBus_MBusLayer::SetPrimaryAddress(int newAddress) {
    Log(_Variables->s_Logger, LogCategory::Functions, "SetPrimaryAddress : PrimaryAddress=" + std::to_string(newAddress));
    if (newAddress < 0 || newAddress > 255) {
        RefuseFrame("SetPrimaryAddress : the address is outside 0-255, nothing sent");
        return;
    }
    BuildAndSendLongFrame("53", "51017A" + ByteToHex(newAddress));
}

bool TBlvMBus_MBusLayer::HasSwitchCode(int baudrate) {
    return std::any_of(kBaudrateCodes.begin(), kBaudrateCodes.end(),
                       [&](const auto& entry) { return entry.first == baudrate; });
}

bool TBlvMBus_MBusLayer::SwitchBaudrate() {
    TVariables& v = *_Variables;
    const auto row = std::find_if(kBaudrateCodes.begin(), kBaudrateCodes.end(),
                                  [&](const auto& entry) { return entry.first == v.s_NewBaudrate; });
    if (row == kBaudrateCodes.end()) {
        RefuseFrame("SwitchBaudrate : no switch code for " + std::to_string(v.s_NewBaudrate) +
                    " bit/s, nothing sent");
        return false;
    }
    BuildAndSendLongFrame("73", row->second);
    if (v.s_AnswerStatus == ANSWER_ACK) {
        v.s_Baudrate = v.s_NewBaudrate;
        _CommLayer->ConfigurePort();
    }
    return true;
}

// ------------------------------------------------------------------- scans

int TBlvMBus_MBusLayer::PrimaryScan() {
    TVariables& v = *_Variables;
    const int32_t remembered = v.s_PrimaryAddress;
    v.s_ScanResult.clear();
    for (int address = 0; address <= kScanLastAddress; ++address) {
        if (v.CancelInProgress) continue;
        const std::string number = std::to_string(address);
        SendMonitorTrace("4;" + number);
        v.s_PrimaryAddress = address;
        SendREQUD2();
        if (v.s_AnswerStatus == ANSWER_DATA) {
            SendMonitorTrace("5;" + number);
            AppendScanResult();
        } else if (v.s_AnswerStatus == ANSWER_NONE && v.s_ReceiveError != ERR_TIMEOUT &&
                   v.s_ReceiveError != ERR_INTERNAL_ERROR) {
            // Garbled: several meters at one address; let them settle.
            SendMonitorTrace("6;" + number);
            platform::sleepMs(kGarbledScanPauseMs);
        }
    }
    v.s_PrimaryAddress = remembered;
    return v.CancelInProgress ? 0 : 1;
}

int TBlvMBus_MBusLayer::SecondaryScan(bool withFabricationNumbers) {
    TVariables& v = *_Variables;
    v.s_ScanResult.clear();
    std::string candidate = kFirstCandidate;
    int depth = 1;
    v.s_SecondaryManufacturer = "FFFF";
    v.s_SecondaryVersion = "FF";
    v.s_SecondaryMedium = "FF";
    v.s_FabricationNumber = kNoFabricationNumber;
    // The trace of a step: "7;" + candidate, with fabrication numbers "11;" + candidate + ";FFFFFFFF".
    auto trace = [&](const char* plain, const char* withFabrication) {
        SendMonitorTrace(withFabricationNumbers ? withFabrication + candidate + ";" + kNoFabricationNumber
                                                : plain + candidate);
    };
    while (depth > 0 && !v.CancelInProgress) {
        trace("7;", "11;");
        v.s_SecondaryID = candidate;
        const TSelectResult selected = withFabricationNumbers ? SelectSecondaryExt() : SelectSecondary();
        if (selected != SELECT_NO_ANSWER) {
            if (v.CancelInProgress) break;
            SendREQUD2();
            if (v.CancelInProgress) break;
            if (v.s_AnswerStatus == ANSWER_DATA) {
                trace("8;", "13;");
                AppendScanResult();
            } else {
                trace("9;", "14;");
                if (depth < kWildcardDigits) {
                    // Several meters share the digits so far: fix one more.
                    candidate[static_cast<size_t>(depth)] = '0';
                    ++depth;
                    continue;
                }
                if (withFabricationNumbers) {
                    ScanFabricationNumbers();
                    v.s_FabricationNumber = kNoFabricationNumber;
                } else {
                    SendMonitorTrace("10;" + candidate);
                }
            }
        }
        NextWildcardDigit(candidate, depth);
    }
    return v.CancelInProgress ? 0 : 1;
}

void TBlvMBus_MBusLayer::ScanFabricationNumbers() {
    TVariables& v = *_Variables;
    std::string candidate = kFirstCandidate;
    int depth = 1;
    while (depth > 0 && !v.CancelInProgress) {
        const std::string step = v.s_SecondaryID + ";" + candidate;
        SendMonitorTrace("11;" + step);
        v.s_FabricationNumber = candidate;
        if (SelectSecondaryExt() != SELECT_NO_ANSWER) {
            SendREQUD2();
            if (v.s_AnswerStatus == ANSWER_DATA) {
                SendMonitorTrace("13;" + step);
                AppendScanResult();
            } else {
                SendMonitorTrace("14;" + step);
                if (depth < kWildcardDigits) {
                    candidate[static_cast<size_t>(depth)] = '0';
                    ++depth;
                    continue;
                }
                SendMonitorTrace("12;" + step);
            }
        }
        NextWildcardDigit(candidate, depth);
    }
}

void TBlvMBus_MBusLayer::NextWildcardDigit(std::string& candidate, int& depth) {
    depth = std::min(depth, static_cast<int>(candidate.size()));
    while (depth > 0) {
        char& digit = candidate[static_cast<size_t>(depth - 1)];
        if (digit >= '0' && digit < '9') {
            ++digit;
            break;
        }
        --depth;
    }
    for (size_t i = static_cast<size_t>(std::max(depth, 0)); i < candidate.size(); ++i) candidate[i] = 'F';
}

void TBlvMBus_MBusLayer::AppendScanResult() {
    const TVariables& v = *_Variables;
    std::string entry = std::to_string(v.s_A_Field) + ";" + v.s_DeviceID + ";" + v.s_ManufacturerName + ";" +
                        std::to_string(v.s_Generation) + ";" + std::to_string(v.s_Medium) + ";" +
                        std::to_string(v.s_Baudrate) + ";";
    bool fabricationNumber = false;
    for (const std::unique_ptr<TDataRecord>& record : v.s_DataRecords) {
        if (record->VIFHex == "78" && (record->DIFHex == "0C" || record->DIFHex == "8C")) {
            entry += record->DataValue + ";";
            fabricationNumber = true;
        }
    }
    if (!fabricationNumber) entry += kNoFabricationNumber + ";";
    _Variables->s_ScanResult += entry;
}
