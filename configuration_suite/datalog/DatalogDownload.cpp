/*
 * Reads the meter's data-log ring state from the RAM areas Variable and Settable, turns it into a
 * ring range and drives the control's background download. The window calls FetchRange, then
 * Start, then polls Status every PollIntervalMs and turns it into Progress; it may call Abort, and
 * ends with Finish on the last status. FetchRange sets DownloadCount, which Progress divides by.
 * Start clears AbortRequested, and Finish reads it to pick its message. Each failure shows its
 * message through Variables->ErrorMessage.
 */
#include "configuration_suite/datalog/DatalogDownload.h"

#include <QGuiApplication>
#include <algorithm>

#include "configuration_suite/datalog/DatalogSelection.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"

namespace {

const QString kVariable = QStringLiteral("Variable");
const QString kSettable = QStringLiteral("Settable");

// Any value that is not a date gives 0, the unset value that ReferenceTime tests MeterDateTime
// against.
TDateTime DateValue(const VARIANT& value) { return value.vt == VT_DATE ? value.dblVal : 0; }

}  // namespace

// Adding the ring size before each modulo keeps the operands non-negative for a writeIndex of 0 or
// more, since count never exceeds the ring size. Example with a ring of R records: fetchAll,
// recordNumber 5 and writeIndex 3 give to 2 and from R - 2, so the records are R-2, R-1, 0, 1, 2.
// A writeIndex of 0 gives to R - 1.
TDatalogRange DatalogRange(bool fetchAll, int recordNumber, int writeIndex) {
    const int count = fetchAll ? std::min(recordNumber, DatalogRingRecords) : 1;
    const int to = (writeIndex + DatalogRingRecords - 1) % DatalogRingRecords;
    const int from = (to - count + 1 + DatalogRingRecords) % DatalogRingRecords;
    return {from, to, count};
}

TDatalogDownload::TDatalogDownload(TApplicationVariables* variables) : Variables(variables), Calls(variables) {}

// Override cursors stack, so the loop pops every level. This is why ReadDatalogInfo can return
// early after a failure without restoring its own wait cursor.
bool TDatalogDownload::ReadArea(const QString& areaName, int unableText) {
    if (Calls.ReadArea(MEM_RAM, areaName) == READSTATUS_OK) return true;
    Variables->HideWait();
    // The message is read with the default cursor.
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    Variables->ErrorMessage(LoadStr(1075) + QLatin1Char('\n') + LoadStr(unableText));
    return false;
}

bool TDatalogDownload::ReadSettable() { return ReadArea(kSettable, 1077); }

bool TDatalogDownload::ReadDatalogInfo() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The check short-circuits, so Settable is not read when Variable fails. Either failure
    // returns before any field changes, so the fields keep the values of the last read.
    if (!ReadArea(kVariable, 1078) || !ReadArea(kSettable, 1077)) return false;
    LastEntryDate = DateValue(Calls.GetVariableValue(MEM_RAM, kVariable, QStringLiteral("Datalog_ResetDate")));
    PeriodMinutes = VariantToInt(Calls.GetVariableValue(MEM_RAM, kSettable, QStringLiteral("Datalog_Period")));
    RecordNumber = VariantToInt(Calls.GetVariableValue(MEM_RAM, kVariable, QStringLiteral("Datalog_Number")));
    WriteIndex = VariantToInt(Calls.GetVariableValue(MEM_RAM, kVariable, QStringLiteral("Datalog_Index")));
    MeterDateTime = DateValue(Calls.GetVariableValue(MEM_RAM, kVariable, QStringLiteral("Calendar_DateAndTime")));
    QGuiApplication::restoreOverrideCursor();
    return true;
}

std::optional<TDatalogRange> TDatalogDownload::FetchRange(bool fetchAll) {
    // A failed read leaves an earlier state, which may no longer describe the ring.
    if (!ReadDatalogInfo()) return std::nullopt;
    if (RecordNumber == 0) {
        Variables->ErrorMessage(LoadStr(15546));
        return std::nullopt;
    }
    const TDatalogRange range = DatalogRange(fetchAll, RecordNumber, WriteIndex);
    // Progress divides by this count. An empty ring or a failed read leaves the earlier value.
    DownloadCount = range.Count;
    return range;
}

bool TDatalogDownload::Start(int from, int to) {
    // Cleared here so that an abort of an earlier download does not make Finish treat this one as
    // aborted.
    AbortRequested = false;
    if (Calls.DATALOG_Download(from, to)) return true;
    Variables->ErrorMessage(LoadStr(15547));
    return false;
}

int TDatalogDownload::Status() const { return Calls.DATALOG_DownloadStatus(); }

int TDatalogDownload::Progress(int status) const {
    // min clamps statuses past the count, so StatusRunning or StatusFailed give 100. With
    // DownloadCount 50, status 20 gives 40 and 2000 gives 100. A count of 0 gives 0 instead of
    // dividing by zero.
    return DownloadCount > 0 ? std::min(status, DownloadCount) * 100 / DownloadCount : 0;
}

void TDatalogDownload::Abort() {
    AbortRequested = true;
    Calls.DATALOG_AbortDownload();
}

// A failed status after Abort shows the abort message; a failed status without one shows the
// generic error. An abort that did not fail ends Aborted with no message. Only the low 32 bits of
// the mask go to the control, while SelectionMask keeps the full 64 bits for the grid header. A
// selection text that is no number gives mask 0.
TDatalogDownload::TEnd TDatalogDownload::Finish(int status) {
    if (status == StatusFailed) {
        Variables->ErrorMessage(AbortRequested ? LoadStr(15548) : LoadStr(1075));
        return TEnd::Failed;
    }
    if (AbortRequested) return TEnd::Aborted;
    const TReadVariableResult selection =
        Calls.ReadVariable(MEM_RAM, kSettable, QStringLiteral("Datalog_Selection"));
    if (selection.ReadStatus != READSTATUS_OK) {
        Variables->ErrorMessage(LoadStr(1075));
        return TEnd::Failed;
    }
    SelectionMask = VariantToText(selection.Value).toLongLong();
    Calls.DATALOG_SetConfig(static_cast<int>(SelectionMask & 0xFFFFFFFF));
    return TEnd::Done;
}

QDateTime TDatalogDownload::ReferenceTime() const {
    if (Variables->ConnectedProduct->HasDatalogDate()) return DateTimeToQDateTime(LastEntryDate);
    if (MeterDateTime != 0) return DateTimeToQDateTime(MeterDateTime);
    return DateTimeToQDateTime(CurrentDateTime());
}
