#include "activex/device/DataloggingDownloadThread.h"

#include <algorithm>
#include <atomic>

#include "activex/device/DLArea.h"
#include "activex/device/Memory.h"
#include "activex/device/Orvex.h"
#include "activex/device/OrvexVariables.h"

TDataloggingDownloadThread::TDataloggingDownloadThread(TDLArea* store, TMemory* memory, TOrvexVariables* context)
    : _Store(store), _Memory(memory), _Context(context) {}

TDataloggingDownloadThread::~TDataloggingDownloadThread() { Join(); }

void TDataloggingDownloadThread::Start() { _Thread = std::thread([this] { Execute(); }); }

void TDataloggingDownloadThread::Join() {
    if (_Thread.joinable()) _Thread.join();
}

void TDataloggingDownloadThread::Execute() {
    std::string text;
    if (From <= To) {
        text = ReadRecords(From, To);
    } else {
        // The range wraps past the end of the ring. A To below 0 asks for no
        // second part; a second part that fails fails the whole download.
        text = ReadRecords(From, DataLogRingRecords - 1);
        if (!text.empty() && To >= 0) {
            const std::string second = ReadRecords(0, To);
            text = second.empty() ? std::string() : text + second;
        }
    }
    if (text.empty()) {
        _Context->DownloadProgress.store(DownloadFailed, std::memory_order_release);
        return;
    }
    // Stored before the end code: a host that sees it reads the whole store.
    _Store->SetRecords(text);
    _Context->DownloadProgress.store(DownloadDone, std::memory_order_release);
}

std::string TDataloggingDownloadThread::ReadRecords(int32_t First, int32_t Last) {
    if (First < 0 || Last > DataLogRingRecords - 1 || First > Last) return "";
    const int32_t begin = _Context->Parameters->DataloggingBeginAddress;
    return ReadChunks(begin + DataLogRecordBytes * First, DataLogRecordBytes * (Last - First + 1));
}

std::string TDataloggingDownloadThread::ReadChunks(int32_t address, int32_t count) {
    std::string result;
    const int32_t chunkLimit = _Context->Parameters->MaxRAMAnywhereReadBytes;
    while (count > 0 && !_Context->DownloadAbort) {
        const int32_t n = std::min(count, chunkLimit);
        count -= n;
        std::string data;
        {
            // Counted under the lock too, failed or not: a host holding the
            // call lock sees the progress of whole chunks.
            const TOrvex::TCallLock lock = _Context->Bus->LockCalls();
            data = _Memory->Read(address, n);
            _Context->DownloadProgress += n;
        }
        if (data.empty()) return "";
        result += data;
        address += n;
    }
    if (_Context->DownloadAbort) return "";
    return result;
}
