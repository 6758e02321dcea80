/*
 * Carries out the selection, address-write, baud-rate and scan operations of TBlvMBus_MBusLayer on
 * top of its frame exchanges. Each operation checks the TVariables fields it reads and refuses
 * through RefuseFrame when one does not fit. Otherwise it sends a long frame and reads the outcome
 * back from s_AnswerStatus and s_ReceiveError. PrimaryScan reads addresses one by one.
 * SecondaryScan drives WildcardSearch, which selects candidate IDs, reads with SendREQUD2 and
 * records through AppendScanResult. All state goes through TVariables, and CancelInProgress is
 * polled between steps.
 */
#include "mbus/MBusSelection.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/DataRecord.h"
#include "mbus/MBusLayer.h"
#include "mbus/ReceiveError.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"

namespace {

// Primary address the selection frames go to; SendSelection leaves s_PrimaryAddress here, so the
// REQ_UD2 that a scan sends after a selection goes to the same address.
constexpr int kSelectionAddress = 253;
// The scan loop includes this address, so 251 addresses, 0 to 250, are read.
constexpr int kScanLastAddress = 250;
// Milliseconds PrimaryScan waits after a garbled answer before it tries the next address.
constexpr int kGarbledScanPauseMs = 2000;
constexpr int kWildcardDigits = 8;
// Start of every wildcard search: the first digit fixed at 0 and the seven others left as F, used
// with depth 1.
const std::string kFirstCandidate = "0FFFFFFF";
// All-F fabrication number; also written into a scan entry for a meter that reports none.
const std::string kNoFabricationNumber = "FFFFFFFF";

// The CI of the baud-rate switch for each rate the meter can be asked for.
constexpr std::array<std::pair<int, const char*>, 6> kBaudrateCodes{
    {{300, "B8"}, {600, "B9"}, {1200, "BA"}, {2400, "BB"}, {4800, "BC"}, {9600, "BD"}}};

// Why a field can't go into a frame, empty when it can.
std::string fieldFault(const char* name, const std::string& text, size_t width) {
    // Accepts only text of exactly the given width that IsHexBytes accepts; e.g. s_SecondaryID
    // "1234567" at width 8 gives "s_SecondaryID '1234567' is not 8 hexadecimal digits", which
    // callers put into their refusal.
    if (text.size() == width && IsHexBytes(text)) return {};
    return std::string(name) + " '" + text + "' is not " + std::to_string(width) + " hexadecimal digits";
}

}  // namespace

// ---------------------------------------------------- selection and writes

TSelectResult TBlvMBus_MBusLayer::SendSelection(const std::string& operation, bool withFabricationNumber) {
    TVariables& v = *_Variables;
    // Set before the field checks, so even a refused selection leaves s_PrimaryAddress at 253.
    v.s_PrimaryAddress = kSelectionAddress;
    // The checks stop at the first fault, so a refusal names only that field; the fabrication
    // number is checked only for the extended selection.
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
    // Held true only while this exchange runs and cleared right after it, whatever the verdict.
    v.s_ReadExtraByte = true;
    // E.g. ID 12345678, manufacturer 0443, version FF and medium FF give the body
    // 52785634124304FFFF; the extended form appends 0C78, the DIF/VIF pair AppendScanResult takes
    // for a fabrication number, and the reversed fabrication number.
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

// The two selections differ only in the name used in refusals and in whether the fabrication
// number goes into the frame.
TSelectResult TBlvMBus_MBusLayer::SelectSecondary() { return SendSelection("SelectSecondary", false); }

TSelectResult TBlvMBus_MBusLayer::SelectSecondaryExt() { return SendSelection("SelectSecondaryExt", true); }

void TBlvMBus_MBusLayer::WriteSecondaryAddress() {
    TVariables& v = *_Variables;
    // The padded ID is stored back before the check and stays so even when refused; version and
    // medium are padded only in local copies, and the manufacturer must already have four digits.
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
                                    ReverseTwoBytes(v.s_SecondaryManufacturer) + version + medium,
                          TExpected::Acknowledge);
}

void TBlvMBus_MBusLayer::WriteIdentificationNumber() {
    TVariables& v = *_Variables;
    v.s_SecondaryID = PadLeftText("0", v.s_SecondaryID, 8);
    const std::string fault = fieldFault("s_SecondaryID", v.s_SecondaryID, 8);
    if (!fault.empty()) {
        RefuseFrame("WriteIdentificationNumber : " + fault + ", nothing sent");
        return;
    }
    BuildAndSendLongFrame("53", "510C79" + ReverseFourBytes(v.s_SecondaryID), TExpected::Acknowledge);
}

void TBlvMBus_MBusLayer::SetPrimaryAddress(int newAddress) {
    Log(_Variables->s_Logger, LogCategory::Functions, "SetPrimaryAddress : PrimaryAddress=" + std::to_string(newAddress));
    // Checked before ByteToHex so the one address byte holds exactly the requested value; 255 is
    // accepted, and the log line above is written even for a refused address.
    if (newAddress < 0 || newAddress > 255) {
        RefuseFrame("SetPrimaryAddress : the address is outside 0-255, nothing sent");
        return;
    }
    BuildAndSendLongFrame("53", "51017A" + ByteToHex(newAddress), TExpected::Acknowledge);
}

// Uses the same table as SwitchBaudrate, so it is true exactly when SwitchBaudrate would send;
// e.g. 2400 gives true, 19200 false.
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
    // Only the CI from the table is sent, e.g. 9600 sends BD with C field 73.
    BuildAndSendLongFrame("73", row->second, TExpected::Acknowledge);
    // The acknowledgement arrives at the old rate; only after it are s_Baudrate and the port
    // changed, so a switch that is not acknowledged leaves the local rate as it was.
    if (v.s_AnswerStatus == ANSWER_ACK) {
        v.s_Baudrate = v.s_NewBaudrate;
        _CommLayer->ConfigurePort();
    }
    // True means the frame was sent, not that it was acknowledged; s_AnswerStatus tells that.
    return true;
}

// ------------------------------------------------------------------- scans

int TBlvMBus_MBusLayer::PrimaryScan() {
    TVariables& v = *_Variables;
    // Each step overwrites s_PrimaryAddress, so it is saved here and restored after the loop, also
    // after a cancel.
    const int32_t remembered = v.s_PrimaryAddress;
    v.s_ScanResult.clear();
    for (int address = 0; address <= kScanLastAddress; ++address) {
        // After a cancel the loop keeps running without sending, so the restore below still
        // happens.
        if (v.CancelInProgress) continue;
        const std::string number = std::to_string(address);
        SendMonitorTrace("4;" + number);
        v.s_PrimaryAddress = address;
        // SendREQUD2 drops the old data records first, so AppendScanResult sees only the records
        // of this address.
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
    // 0 whenever the cancel flag is set at the end, even if every address had already been read.
    return v.CancelInProgress ? 0 : 1;
}

int TBlvMBus_MBusLayer::SecondaryScan(bool withFabricationNumbers) {
    TVariables& v = *_Variables;
    v.s_ScanResult.clear();
    // Manufacturer, version and medium are all F and the fabrication number is all F, so only the
    // ID narrows each selection.
    v.s_SecondaryManufacturer = "FFFF";
    v.s_SecondaryVersion = "FF";
    v.s_SecondaryMedium = "FF";
    v.s_FabricationNumber = kNoFabricationNumber;
    // With fabrication numbers the outer search uses the extended selection. An ID that still
    // collides with all eight digits fixed is split by a nested search over fabrication numbers.
    // s_FabricationNumber then goes back to all F, so the next ID candidates select on the ID
    // alone.
    WildcardSearch(v.s_SecondaryID, withFabricationNumbers, [&] {
        if (withFabricationNumbers) {
            ScanFabricationNumbers();
            v.s_FabricationNumber = kNoFabricationNumber;
        } else {
            SendMonitorTrace("10;" + ScanStep(false));
        }
    });
    return v.CancelInProgress ? 0 : 1;
}

void TBlvMBus_MBusLayer::ScanFabricationNumbers() {
    // The nested search keeps s_SecondaryID as the outer search left it and varies only
    // s_FabricationNumber; a fabrication number that still collides is only traced.
    WildcardSearch(_Variables->s_FabricationNumber, true, [&] { SendMonitorTrace("12;" + ScanStep(true)); });
}

std::string TBlvMBus_MBusLayer::ScanStep(bool extended) const {
    const TVariables& v = *_Variables;
    // E.g. ID 12345678 with fabrication number FFFFFFFF gives "12345678;FFFFFFFF" when extended.
    return extended ? v.s_SecondaryID + ";" + v.s_FabricationNumber : v.s_SecondaryID;
}

void TBlvMBus_MBusLayer::WildcardSearch(std::string& field, bool extended, const std::function<void()>& unresolved) {
    TVariables& v = *_Variables;
    // Traces of a step: tried, read, several answered.
    const char* tried = extended ? "11;" : "7;";
    const char* read = extended ? "13;" : "8;";
    const char* shared = extended ? "14;" : "9;";
    std::string candidate = kFirstCandidate;
    int depth = 1;
    while (depth > 0 && !v.CancelInProgress) {
        field = candidate;
        SendMonitorTrace(tried + ScanStep(extended));
        const TSelectResult selected = extended ? SelectSecondaryExt() : SelectSecondary();
        // No answer means no meter matches the candidate, so its whole wildcard branch is skipped
        // by moving to the next digit.
        if (selected != SELECT_NO_ANSWER) {
            if (v.CancelInProgress) break;
            // Both an acknowledged and a colliding selection are followed by a read; only a data
            // answer counts as one meter found.
            SendREQUD2();
            if (v.CancelInProgress) break;
            if (v.s_AnswerStatus == ANSWER_DATA) {
                SendMonitorTrace(read + ScanStep(extended));
                AppendScanResult();
            } else {
                SendMonitorTrace(shared + ScanStep(extended));
                if (depth < kWildcardDigits) {
                    // Several meters share the digits so far: fix one more.
                    candidate[static_cast<size_t>(depth)] = '0';
                    ++depth;
                    continue;
                }
                // Reached only with all eight digits fixed and still no single meter read.
                unresolved();
            }
        }
        NextWildcardDigit(candidate, depth);
    }
}

void TBlvMBus_MBusLayer::NextWildcardDigit(std::string& candidate, int& depth) {
    // Clamped so the index below stays inside the candidate.
    depth = std::min(depth, static_cast<int>(candidate.size()));
    while (depth > 0) {
        char& digit = candidate[static_cast<size_t>(depth - 1)];
        // Only 0 to 8 are incremented; 9 or any other character carries left. E.g. 19FFFFFF at
        // depth 2 becomes 2FFFFFFF at depth 1, and 9FFFFFFF at depth 1 becomes FFFFFFFF at depth
        // 0, which ends the search.
        if (digit >= '0' && digit < '9') {
            ++digit;
            break;
        }
        --depth;
    }
    // Every position from depth on becomes F again, undoing the digits fixed deeper in the branch
    // just left.
    for (size_t i = static_cast<size_t>(std::max(depth, 0)); i < candidate.size(); ++i) candidate[i] = 'F';
}

void TBlvMBus_MBusLayer::AppendScanResult() {
    const TVariables& v = *_Variables;
    // Reads the identification of the last analysed answer, so it must follow a successful read;
    // e.g. "5;12345678;ABC;1;7;2400;" before the fabrication-number fields.
    std::string entry = std::to_string(v.s_A_Field) + ";" + v.s_DeviceID + ";" + v.s_ManufacturerName + ";" +
                        std::to_string(v.s_Generation) + ";" + std::to_string(v.s_Medium) + ";" +
                        std::to_string(v.s_Baudrate) + ";";
    bool fabricationNumber = false;
    for (const std::unique_ptr<TDataRecord>& record : v.s_DataRecords) {
        // Each record with VIF 78 and DIF 0C or 8C adds its value, so a meter with several such
        // records gets several fields.
        if (record->VIFHex == "78" && (record->DIFHex == "0C" || record->DIFHex == "8C")) {
            entry += record->DataValue + ";";
            fabricationNumber = true;
        }
    }
    if (!fabricationNumber) entry += kNoFabricationNumber + ";";
    // Entries are joined with nothing in between; each one ends in ';'.
    _Variables->s_ScanResult += entry;
}
