#pragma once
// The data-log download without a window: the ring's state read from the
// meter, the range of a fetch, and the control's background download started,
// polled, aborted and ended with its messages. The window polls it from a
// timer every PollIntervalMs.
#include <QDateTime>
#include <cstdint>
#include <optional>

#include "configuration_suite/shell/OrvexCalls.h"
#include "mbus/FormatSettings.h"

class TApplicationVariables;

// Ring records From to To (wrapping at the ring's end), Count of them.
struct TDatalogRange {
    int From = 0;
    int To = 0;
    int Count = 0;
    friend bool operator==(const TDatalogRange&, const TDatalogRange&) = default;
};

// "All": the newest min(recordNumber, 1008) records; otherwise the newest one.
// The newest record lies just before the write index, oldest first.
TDatalogRange DatalogRange(bool fetchAll, int recordNumber, int writeIndex);

class TDatalogDownload {
public:
    static constexpr int PollIntervalMs = 200;
    // Statuses below this are the records read so far.
    static constexpr int StatusRunning = 1009;
    static constexpr int StatusFailed = 2000;

    // How a download ended.
    enum class TEnd { Done, Failed, Aborted };

    explicit TDatalogDownload(TApplicationVariables* variables);

    // Reads the area Settable into the control's image; on failure hides the
    // wait form and shows the error.
    bool ReadSettable();
    // Reads the areas Variable and Settable (under the wait cursor) and takes
    // the ring's state from them; a failure shows its error with the default
    // cursor and keeps the state of the last read.
    bool ReadDatalogInfo();

    // The range of a fetch of all records or of the newest, from a fresh
    // read of the ring's state (DownloadCount = its count); none when the
    // read failed or the ring is empty ("Nothing to download").
    std::optional<TDatalogRange> FetchRange(bool fetchAll);
    // Starts the download of ring records from to `to` (DownloadCount of
    // them); false with the message when the control refuses.
    bool Start(int from, int to);
    int Status() const;
    // The share of DownloadCount read, in per cent.
    int Progress(int status) const;
    void Abort();
    // After the last status: shows the failure's message; when done, reads
    // the selection mask and gives it to the control.
    TEnd Finish(int status);

    // The time stamp of the newest record: the last entry's date when the
    // product logs it, else the meter's clock when set, else now.
    QDateTime ReferenceTime() const;

    int RecordNumber = 0;
    int WriteIndex = 0;
    int PeriodMinutes = 0;
    TDateTime LastEntryDate = 0;
    TDateTime MeterDateTime = 0;
    int64_t SelectionMask = 0;
    int DownloadCount = 0;
    bool AbortRequested = false;

private:
    // Reads an area of RAM; on failure the wait form is hidden and the error shown.
    bool ReadArea(const QString& areaName, int unableText);

    TApplicationVariables* const Variables;
    const TOrvexCalls Calls;
};
