/*
 * Carries one file each way over the concentrator line with YModem-1K and CRC-16. SendFile builds
 * every outgoing block in _Block (start byte, block number, its complement, payload, then the CRC
 * from AppendCRC) and hands it to SendBlock, which purges the line, writes it raw and looks for an
 * ACK in s_ReceivedFrameHex. ReceiveFile loops on RequestFirstBlock, turns each hex answer into
 * bytes in the same _Block, and lets ClassifyBlock choose header, data, EOT, final header or bad.
 * Both directions use that one _Block, and the cancel flag in TVariables is checked between
 * blocks.
 */
#include "mbus/concentrator/YModem.h"

#include <array>
#include <cstdio>
#include <fstream>

#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "mbus/concentrator/HexText.h"

namespace {

constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kFill = 0x1A;
constexpr size_t kHeadBytes = 3;
constexpr size_t kCrcBytes = 2;
constexpr size_t kShortPayload = 128;
constexpr size_t kLongPayload = 1024;
constexpr int kBadBlocksToAbort = 5;
constexpr int kFirstBlockRequests = 10;
const char kSentFileName[] = "slavlist.bin";

// Built once, on first use. Entry i is the register after byte i, placed in the high byte, is
// shifted through eight steps of polynomial 0x1021. ComputeCRC can then handle a whole byte with
// one lookup.
const std::array<uint16_t, 256>& crcTable() {
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            uint16_t crc = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
            t[static_cast<size_t>(i)] = crc;
        }
        return t;
    }();
    return table;
}

}  // namespace

TBlvMBus_YModem::TBlvMBus_YModem(TVariables* variables, TBlvMBus_CommLayer* commLayer)
    : _Variables(variables), _CommLayer(commLayer) {}

void TBlvMBus_YModem::SetMonitorSink(TMonitorSink sink) { _MonitorSink = std::move(sink); }

void TBlvMBus_YModem::SendMonitorTrace(const std::string& text) {
    if (_MonitorSink) _MonitorSink(text);
}

// Table-driven and MSB-first, starting from 0. Each byte is mixed into the register's high byte,
// and the result indexes the table. The nine ASCII bytes "123456789" give 0x31C3, the usual check
// value of this CRC, and an empty range gives 0.
uint16_t TBlvMBus_YModem::ComputeCRC(const uint8_t* data, size_t count) {
    const std::array<uint16_t, 256>& table = crcTable();
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

bool TBlvMBus_YModem::CheckCRC(const std::vector<uint8_t>& buffer) {
    if (buffer.size() < kHeadBytes + kCrcBytes + 1) return false;
    // A 133-byte SOH block has 128 payload bytes (indices 3 to 130). Its CRC is compared high byte
    // first with indices 131 and 132. Buffers under six bytes have already failed.
    const size_t payload = buffer.size() - kHeadBytes - kCrcBytes;
    const uint16_t crc = ComputeCRC(buffer.data() + kHeadBytes, payload);
    return buffer[buffer.size() - 2] == (crc >> 8) && buffer[buffer.size() - 1] == (crc & 0xFF);
}

int TBlvMBus_YModem::ClassifyBlock(const std::vector<uint8_t>& buffer) {
    if (buffer.size() == 1 && buffer[0] == kEot) return YMODEM_BLOCK_EOT;
    if (buffer.empty() || !CheckCRC(buffer)) return YMODEM_BLOCK_BAD;
    if (buffer[0] == kStx) return YMODEM_BLOCK_DATA;
    if (buffer[0] != kSoh) return YMODEM_BLOCK_BAD;
    if (buffer[1] != 0) return YMODEM_BLOCK_DATA;
    // Block 0: a file name opens a file, an empty one ends the batch.
    return buffer[kHeadBytes] != 0 ? YMODEM_BLOCK_HEADER : YMODEM_BLOCK_FINAL_HEADER;
}

void TBlvMBus_YModem::HexToBuffer(const std::string& hex, std::vector<uint8_t>& buffer) {
    for (char c : HexToBytes(hex)) buffer.push_back(static_cast<uint8_t>(c));
}

void TBlvMBus_YModem::ClearBuffer() { _Block.clear(); }

// Covers everything from index from to the current end and appends it high byte first. SendFile
// passes kHeadBytes so the head is left out, which matches what CheckCRC checks.
void TBlvMBus_YModem::AppendCRC(size_t from) {
    const uint16_t crc = ComputeCRC(_Block.data() + from, _Block.size() - from);
    _Block.push_back(static_cast<uint8_t>(crc >> 8));
    _Block.push_back(static_cast<uint8_t>(crc & 0xFF));
}

void TBlvMBus_YModem::SendCancel() { _CommLayer->SendHex("18"); }

// Purging first keeps an earlier answer from being read as this block's ACK. A partial write
// counts as failure.
bool TBlvMBus_YModem::SendBlock(const std::vector<uint8_t>& block) {
    if (!_CommLayer->Purge()) return false;
    int written = 0;
    const int count = static_cast<int>(block.size());
    if (!_CommLayer->WriteFileOverlapped(block.data(), count, written) || written != count) return false;
    if (!_CommLayer->ReceiveZentraleAnswer()) return false;
    return StartsWithHexBytes(_Variables->s_ReceivedFrameHex, "06");
}

int TBlvMBus_YModem::SendFile(const std::string& path) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Zentrale, "YModem SendFile " + path);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        Log(logger, LogCategory::Zentrale, "YModem SendFile: cannot open " + path);
        return YMODEM_SEND_HEADER_NOT_ACKNOWLEDGED;
    }
    // The stream is opened at its end, so the position is the size. Reading then starts again from
    // 0. A 3000-byte file gives the text 3000.
    const std::string size = std::to_string(static_cast<long long>(file.tellg()));
    file.seekg(0);

    ClearBuffer();
    // Block 0 carries the fixed name, a NUL, the decimal size and a space, padded with zeros to
    // 128 payload bytes. The name sent is always kSentFileName, whatever path is.
    _Block = {kSoh, 0x00, 0xFF};
    _Block.insert(_Block.end(), kSentFileName, kSentFileName + sizeof kSentFileName - 1);
    _Block.push_back(0x00);
    _Block.insert(_Block.end(), size.begin(), size.end());
    _Block.push_back(0x20);
    _Block.resize(kHeadBytes + kShortPayload, 0x00);
    AppendCRC(kHeadBytes);
    SendMonitorTrace("25");
    if (!SendBlock(_Block)) {
        SendCancel();
        return YMODEM_SEND_HEADER_NOT_ACKNOWLEDGED;
    }

    // Numbers run from 1 and wrap modulo 256, so block 256 goes as 0x00 with complement 0xFF. A
    // short read is padded with kFill and ends the loop. A 3000-byte file goes as 1024, 1024 and
    // 952 bytes plus 72 fill bytes. A size that is a multiple of 1024 ends with a block of fill
    // only.
    for (int n = 1;; ++n) {
        SendMonitorTrace("26;" + std::to_string(n));
        const uint8_t number = static_cast<uint8_t>(n % 256);
        ClearBuffer();
        _Block = {kStx, number, static_cast<uint8_t>(0xFF - number)};
        _Block.resize(kHeadBytes + kLongPayload);
        file.read(reinterpret_cast<char*>(_Block.data() + kHeadBytes), kLongPayload);
        const size_t read = static_cast<size_t>(file.gcount());
        const bool last = read < kLongPayload;
        std::fill(_Block.begin() + static_cast<std::ptrdiff_t>(kHeadBytes + read), _Block.end(), kFill);
        AppendCRC(kHeadBytes);
        if (!SendBlock(_Block) || _Variables->CancelInProgress) {
            SendCancel();
            return YMODEM_SEND_BLOCK_NOT_ACKNOWLEDGED;
        }
        if (last) break;
    }

    SendMonitorTrace("27");
    // The answer to EOT must hold ACK followed by the request byte (0643) before the closing empty
    // block 0 is sent.
    _CommLayer->SendHex("04");
    _CommLayer->ReceiveZentraleAnswer();
    if (!ContainsHexBytes(_Variables->s_ReceivedFrameHex, "0643")) {
        SendCancel();
        return YMODEM_SEND_EOT_NOT_ANSWERED;
    }

    SendMonitorTrace("28");
    ClearBuffer();
    _Block = {kSoh, 0x00, 0x00};
    _Block.resize(kHeadBytes + kShortPayload, 0x00);
    AppendCRC(kHeadBytes);
    if (!SendBlock(_Block)) {
        SendCancel();
        return YMODEM_SEND_FINAL_NOT_ACKNOWLEDGED;
    }
    return YMODEM_SEND_OK;
}

// One read comes first. The request byte 43 is sent only while the answer stays empty, up to
// kFirstBlockRequests times. ReceiveFile calls this before every block, so blocks that arrive
// unasked cost no request.
bool TBlvMBus_YModem::RequestFirstBlock() {
    _CommLayer->ReceiveZentraleAnswer();
    for (int requests = 0; _Variables->s_ReceivedFrameHex.empty() && requests < kFirstBlockRequests; ++requests) {
        _CommLayer->SendHex("43");
        _CommLayer->ReceiveZentraleAnswer();
    }
    return !_Variables->s_ReceivedFrameHex.empty();
}

bool TBlvMBus_YModem::ReceiveFile(const std::string& path) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Zentrale, "YModem ReceiveFile " + path);
    // badBlocks is never reset. The fifth bad block over the whole transfer aborts it, whether or
    // not the bad blocks come in a row.
    int blockClass = YMODEM_BLOCK_HEADER;
    int badBlocks = 0;
    bool aborted = false;
    bool created = false;
    std::ofstream file;
    int lastNumber = -1;  // number of the last data block written, 0 after a header

    while (blockClass != YMODEM_BLOCK_FINAL_HEADER && !aborted && !_Variables->CancelInProgress) {
        RequestFirstBlock();
        ClearBuffer();
        HexToBuffer(_Variables->s_ReceivedFrameHex, _Block);
        blockClass = ClassifyBlock(_Block);
        switch (blockClass) {
        case YMODEM_BLOCK_HEADER:
            // Each header truncates and reopens path, so a later file of the same batch replaces
            // an earlier one.
            if (file.is_open()) file.close();
            file.open(path, std::ios::binary | std::ios::trunc);
            if (!file) {
                Log(logger, LogCategory::Zentrale, "YModem ReceiveFile: cannot create " + path);
                SendCancel();
                aborted = true;
                break;
            }
            created = true;
            lastNumber = 0;
            _CommLayer->SendHex("0643");
            SendMonitorTrace("29");
            break;
        case YMODEM_BLOCK_DATA:
            // A block sent again after a lost ACK is acknowledged but kept once;
            // a block before any header has no file to go to.
            if (file.is_open() && _Block[1] != lastNumber) {
                // The whole payload is written, fill bytes included. The size in the header is not
                // read, so the file ends on a 128- or 1024-byte boundary.
                file.write(reinterpret_cast<const char*>(_Block.data() + kHeadBytes),
                           static_cast<std::streamsize>(_Block.size() - kHeadBytes - kCrcBytes));
                lastNumber = _Block[1];
            }
            _CommLayer->SendHex("06");
            SendMonitorTrace("30");
            break;
        case YMODEM_BLOCK_EOT:
            if (file.is_open()) file.close();
            lastNumber = -1;
            _CommLayer->SendHex("0643");
            SendMonitorTrace("31");
            break;
        case YMODEM_BLOCK_FINAL_HEADER:
            _CommLayer->SendHex("06");
            SendMonitorTrace("32");
            break;
        default:
            if (++badBlocks >= kBadBlocksToAbort) {
                Log(logger, LogCategory::Zentrale, "YModem ReceiveFile: too many bad blocks");
                SendCancel();
                if (file.is_open()) file.close();
                aborted = true;
                // Only a file this call opened is removed. If no header came, an existing file at
                // path is left alone.
                if (created) std::remove(path.c_str());
            } else {
                // NAK (15) asks the sender to repeat the block.
                _CommLayer->SendHex("15");
                SendMonitorTrace("33");
            }
            break;
        }
    }
    if (file.is_open()) file.close();
    return !aborted && !_Variables->CancelInProgress;
}
