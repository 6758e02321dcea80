#pragma once
// The M-Bus link layer: builds long and short frames as hexadecimal text for
// the current primary address, sends them with optical wake-up and attempts,
// and analyses the answers (acknowledgement or RSP_UD long frame) into
// TVariables. Selection, address writes, baud-rate switch and scans live in
// MBusSelection.cpp.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "mbus/MBusSelection.h"
#include "mbus/Variables.h"

class TBlvMBus_CommLayer;

class TBlvMBus_MBusLayer {
public:
    // Receives the trace-monitor reports ("0;" attempt, "1;" frame, "3" wake-up).
    using TMonitorSink = std::function<void(const std::string&)>;

    TBlvMBus_MBusLayer(TVariables* variables, TBlvMBus_CommLayer* commLayer);
    TBlvMBus_MBusLayer(const TBlvMBus_MBusLayer&) = delete;
    TBlvMBus_MBusLayer& operator=(const TBlvMBus_MBusLayer&) = delete;

    void SetMonitorSink(TMonitorSink sink);

    // Frames for s_PrimaryAddress. The result is empty (refused) when C is not
    // two hexadecimal digits, the data is not whole bytes of hexadecimal text,
    // the address is outside 0-255 or the body would exceed 255 bytes.
    std::string BuildLongFrame(const std::string& cField, const std::string& ciFieldAndData);
    std::string BuildShortFrame(const std::string& cField);
    // Sum of the bytes of the text modulo 256; an odd last character is ignored.
    // Raises EConvertError for a pair that is not hexadecimal.
    int ProcessChecksum(const std::string& hex);
    // "12345678" -> "78563412" and "1234" -> "3412".
    std::string ReverseFourBytes(const std::string& hex);
    std::string ReverseTwoBytes(const std::string& hex);

    // The answers an exchange takes for its own. A late answer to an earlier
    // request is of the other kind: it counts as a failed attempt (ERR_FRAME)
    // and the exchange goes on.
    using TExpected = TExpectedAnswer;

    // Frame exchanges; the outcome is left in TVariables.
    void BuildAndSendLongFrame(const std::string& cField, const std::string& ciFieldAndData,
                               TExpected expected = TExpected::AnyAnswer);
    void SendShortFrame(const std::string& cField, TExpected expected = TExpected::AnyAnswer);
    void SendNKE();
    // Drops the data records first: a failed read leaves none.
    void SendREQUD2();
    void SendMBusFrame(const std::string& frame, TExpected expected = TExpected::AnyAnswer);
    // One transmission, woken first when the optical head may be asleep.
    bool SendFrameOnly(const std::string& frame);
    void SendWakeUpFrame();
    // Ends an exchange that sends nothing: ANSWER_NONE with ERR_INTERNAL_ERROR.
    void RefuseFrame(const std::string& reason);

    // Answer analysis of s_ReceivedFrameHex. The verdict of each analysis goes
    // to AnswerVerdict() and s_ReceiveError; s_AnswerStatus is published by
    // PublishAnswerStatus (SendMBusFrame does so once, at its end).
    bool AnalyzeAnswer();
    bool AnalyzeAcknowledge();
    bool AnalyzeLongFrame();
    // The verdict of the last analysis (a TAnswerStatus).
    int32_t AnswerVerdict() const { return _AnswerVerdict; }
    void PublishAnswerStatus();
    // "0443" -> "ABC": three 5-bit groups, bit 15 ignored. Raises EConvertError
    // for text that is not hexadecimal.
    std::string ManufacturerToLetters(const std::string& manufacturerHex);

    // Data records of the last valid long frame; the clear leaves none.
    void ProcessDataRecords(const std::string& data);
    void ClearDataRecords();

    // Secondary selection of s_SecondaryID, s_SecondaryManufacturer,
    // s_SecondaryVersion and s_SecondaryMedium ("F" digits are wildcards), the
    // extended one with s_FabricationNumber too; leaves s_PrimaryAddress at
    // 253. Fields of the wrong width are refused and nothing is sent.
    TSelectResult SelectSecondary();
    TSelectResult SelectSecondaryExt();
    // Data sends to s_PrimaryAddress; s_SecondaryID is padded to 8 digits and
    // stored back. The verdict is left in s_AnswerStatus (E5 acknowledges).
    void WriteSecondaryAddress();
    void WriteIdentificationNumber();
    void SetPrimaryAddress(int newAddress);
    // Asks the meter for s_NewBaudrate; on its acknowledgement the local port
    // moves there too. A rate without a switch code is refused before
    // anything is sent (false); true when the switch went to the meter.
    bool SwitchBaudrate();
    // Whether the meter's switch codes (B8 to BD) can express the rate.
    static bool HasSwitchCode(int baudrate);
    // Scans list the meters found in s_ScanResult; 1 when they ran to their
    // end, 0 when cancelled. The primary scan restores s_PrimaryAddress.
    int PrimaryScan();
    int SecondaryScan(bool withFabricationNumbers);
    // Wildcard search over fabrication numbers for the fixed s_SecondaryID.
    void ScanFabricationNumbers();
    // "0FFFFFFF" depth 1 -> "1FFFFFFF"; a 9 carries to the left and lowers
    // the depth, every digit after the depth becomes "F"; depth 0 ends.
    void NextWildcardDigit(std::string& candidate, int& depth);
    // Appends the entry of the last analysed answer to s_ScanResult.
    void AppendScanResult();

private:
    void SendMonitorTrace(const std::string& text);
    // 40 bit times at s_Baudrate.
    void PauseFortyBits();
    // Sets the verdict and the receive error of a failed check, logs, returns false.
    bool RejectLongFrame(int32_t receiveError);
    // True when the last verdict is of the kind expected; otherwise the
    // answer is rejected as ERR_FRAME.
    bool IsExpected(TExpected expected);
    // Builds and sends the selection, with the fabrication number when asked,
    // and judges the answer.
    TSelectResult SendSelection(const std::string& operation, bool withFabricationNumber);
    // The wildcard search of both scans over one 8-digit field (s_SecondaryID,
    // or s_FabricationNumber when extended): selects each candidate, reads the
    // meter that answers alone and fixes one more digit where several answer.
    // `unresolved` runs for a candidate without wildcards that still collides.
    void WildcardSearch(std::string& field, bool extended, const std::function<void()>& unresolved);
    // The candidate as the scan traces report it.
    std::string ScanStep(bool extended) const;

    // When the last answer was analysed successfully; none before the first.
    std::optional<std::chrono::steady_clock::time_point> _LastAnswerTime;
    int32_t _AnswerVerdict;
    TVariables* _Variables;
    TBlvMBus_CommLayer* _CommLayer;
    TMonitorSink _MonitorSink;
};
