// The data-log download: started here, run by TDataloggingDownloadThread into
// a TDLArea, followed by the host through the status and decoded on request.
#include <atomic>

#include "activex/device/Orvex.h"

void TOrvexImpl::StopDownload() {
    if (!DownloadThread) return;
    Context->DownloadAbort = true;
    DownloadThread->Join();
    DownloadThread.reset();
}

bool TOrvex::DATALOG_Download(int32_t From, int32_t To) {
    const std::lock_guard downloads(Impl->DownloadMutex);
    Impl->StopDownload();
    const TCallLock lock = LockCalls();
    TOrvexVariables& context = *Impl->Context;
    context.DownloadAbort = false;
    // A radio module, or no product at all, has no EEPROM map to read through.
    if (!Connected || !Impl->Eeprom || !context.Parameters) {
        context.DownloadProgress = DownloadFailed;
        return false;
    }
    context.DownloadProgress = 0;
    Impl->DLArea = std::make_unique<TDLArea>();
    Impl->DownloadThread =
        std::make_unique<TDataloggingDownloadThread>(Impl->DLArea.get(), Impl->Eeprom.get(), &context);
    Impl->DownloadThread->From = From;
    Impl->DownloadThread->To = To;
    Impl->DownloadThread->Start();
    return true;
}

int32_t TOrvex::DATALOG_DownloadStatus() const {
    return Impl->Context->DownloadProgress.load(std::memory_order_acquire) / DataLogRecordBytes;
}

void TOrvex::DATALOG_AbortDownload() { Impl->Context->DownloadAbort = true; }

void TOrvex::DATALOG_SetConfig(int32_t Config) {
    const TCallLock lock = LockCalls();
    if (Impl->DLArea) Impl->DLArea->SetConfig(Config);
}

TVariant TOrvex::DATALOG_GetRecordValue(int32_t RecordIndex, int32_t ValueIndex) const {
    const TCallLock lock = LockCalls();
    return Impl->DLArea ? Impl->DLArea->GetRecordValue(RecordIndex, ValueIndex) : TVariant::I4(0);
}
