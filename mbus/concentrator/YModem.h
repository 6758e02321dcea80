#pragma once
// YModem-1K with CRC-16: sends one file (the slave list for a concentrator)
// and receives one (a concentrator's memory image) over the serial layer.
// Blocks go out in one raw write; answers come back as hex text in
// TVariables::s_ReceivedFrameHex through ReceiveZentraleAnswer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TVariables;
class TBlvMBus_CommLayer;

// Results of SendFile.
constexpr int YMODEM_SEND_OK = 0;
constexpr int YMODEM_SEND_HEADER_NOT_ACKNOWLEDGED = 1;  // also: the file can't be opened
constexpr int YMODEM_SEND_BLOCK_NOT_ACKNOWLEDGED = 2;   // also: cancelled
constexpr int YMODEM_SEND_EOT_NOT_ANSWERED = 3;
constexpr int YMODEM_SEND_FINAL_NOT_ACKNOWLEDGED = 4;

// Classes of a received block (ClassifyBlock).
constexpr int YMODEM_BLOCK_BAD = 0;
constexpr int YMODEM_BLOCK_FINAL_HEADER = 1;
constexpr int YMODEM_BLOCK_HEADER = 2;
constexpr int YMODEM_BLOCK_DATA = 3;
constexpr int YMODEM_BLOCK_EOT = 4;

class TBlvMBus_YModem {
public:
    // Receives the trace-monitor reports ("25" to "33").
    using TMonitorSink = std::function<void(const std::string&)>;

    TBlvMBus_YModem(TVariables* variables, TBlvMBus_CommLayer* commLayer);
    TBlvMBus_YModem(const TBlvMBus_YModem&) = delete;
    TBlvMBus_YModem& operator=(const TBlvMBus_YModem&) = delete;

    void SetMonitorSink(TMonitorSink sink);

    // Sends the file as "slavlist.bin"; a YMODEM_SEND_* result.
    int SendFile(const std::string& path);
    // Receives one file into path; false after the fifth bad block (the file
    // is then deleted), when the file can't be created, or on a cancel.
    bool ReceiveFile(const std::string& path);

    // Writes one block and reads the answer; true when it starts with ACK.
    bool SendBlock(const std::vector<uint8_t>& block);
    // Reads what comes, sending "C" while nothing does (ten times at most).
    bool RequestFirstBlock();

    // A YMODEM_BLOCK_* class. SOH blocks: number 0 with a file name is the
    // header, number 0 with an empty name ends the batch, a number above 0
    // is 128 bytes of data.
    static int ClassifyBlock(const std::vector<uint8_t>& buffer);
    // The CRC of the bytes after the three head bytes against the last two.
    static bool CheckCRC(const std::vector<uint8_t>& buffer);
    // CRC-16/XMODEM: polynomial 1021, initial value 0, no reflection.
    static uint16_t ComputeCRC(const uint8_t* data, size_t count);
    // Appends one byte per two hex digits; raises EConvertError for bad digits.
    static void HexToBuffer(const std::string& hex, std::vector<uint8_t>& buffer);
    void ClearBuffer();

    // The block being built or the block just received.
    const std::vector<uint8_t>& Block() const { return _Block; }

private:
    void SendMonitorTrace(const std::string& text);
    void AppendCRC(size_t from);
    void SendCancel();

    TVariables* _Variables;
    std::vector<uint8_t> _Block;
    TBlvMBus_CommLayer* _CommLayer;
    TMonitorSink _MonitorSink;
};
