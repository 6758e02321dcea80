#pragma once
// The background download of a range of the meter's data-log ring into a
// store. Each chunk is one EEPROM read of the device object, made under its
// call lock; the progress and the end code go to the context's
// DownloadProgress, and DownloadAbort is looked at before each chunk.
#include <cstdint>
#include <string>
#include <thread>

class TDLArea;
class TMemory;
struct TOrvexVariables;

// End codes of DownloadProgress; below them, the bytes read so far.
constexpr int32_t DownloadDone = 50000;
constexpr int32_t DownloadFailed = 52000;

class TDataloggingDownloadThread {
public:
    // The thread is not running yet: set From and To, then Start.
    TDataloggingDownloadThread(TDLArea* store, TMemory* memory, TOrvexVariables* context);
    // Joins a started thread.
    ~TDataloggingDownloadThread();
    TDataloggingDownloadThread(const TDataloggingDownloadThread&) = delete;
    TDataloggingDownloadThread& operator=(const TDataloggingDownloadThread&) = delete;

    void Start();
    // Waits for the end of a started thread; nothing when not started or joined.
    void Join();

    // Hex text of the ring records First..Last, empty when the range is
    // outside the ring or a chunk failed.
    std::string ReadRecords(int32_t First, int32_t Last);
    // Hex text of `count` EEPROM bytes from the byte address, empty when a
    // chunk failed or the download was aborted.
    std::string ReadChunks(int32_t address, int32_t count);

    int32_t From = 0;
    int32_t To = 0;

private:
    void Execute();

    TDLArea* _Store;
    TMemory* _Memory;
    TOrvexVariables* _Context;
    std::thread _Thread;
};
