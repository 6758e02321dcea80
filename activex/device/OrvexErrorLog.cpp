// The meter's error log: four answer frames selected by application reset,
// each holding entries as triples of data records (flag, mask, date).
#include "activex/device/Orvex.h"
#include "mbus/ConversionTools.h"
#include "mbus/FormatSettings.h"

namespace {

// The raw date of an entry that holds nothing.
constexpr const char* EmptyEntryDate = "00000000";

}  // namespace

bool TOrvex::ERRORLOG_Get() {
    const TCallLock lock = LockCalls();
    std::vector<TErrorlogEntry>& log = Impl->ErrorLog;
    log.clear();
    for (const int32_t frame : {ERRORLOG_1, ERRORLOG_2, ERRORLOG_3, ERRORLOG_4}) {
        if (MBUS_SelectFrame(frame) != ERR_NOERROR || MBUS_REQUD2() != ERR_NOERROR) return false;
        // Record 0 leads; then a flag, a mask and a date record per entry.
        const int32_t entries = (GetDR_DataRecordNumber() - 1) / 3;
        for (int32_t j = 0; j < entries; ++j) {
            if (GetDR_DataHex(3 * j + 3) == EmptyEntryDate) continue;
            log.push_back(TErrorlogEntry{StrToDateTime(GetDR_DataValue(3 * j + 3)),
                                         StrToInt(GetDR_DataValue(3 * j + 1)),
                                         StrToInt(GetDR_DataValue(3 * j + 2))});
        }
    }
    return true;
}

TDateTime TOrvex::ERRORLOG_DateTime(int32_t Index) const {
    const TCallLock lock = LockCalls();
    const std::vector<TErrorlogEntry>& log = Impl->ErrorLog;
    return static_cast<uint32_t>(Index) < log.size() ? log[static_cast<uint32_t>(Index)].DateTime : 0.0;
}

int32_t TOrvex::ERRORLOG_ErrorFlag(int32_t Index) const {
    const TCallLock lock = LockCalls();
    const std::vector<TErrorlogEntry>& log = Impl->ErrorLog;
    return static_cast<uint32_t>(Index) < log.size() ? log[static_cast<uint32_t>(Index)].ErrorFlag : 0;
}

int32_t TOrvex::ERRORLOG_ErrorMask(int32_t Index) const {
    const TCallLock lock = LockCalls();
    const std::vector<TErrorlogEntry>& log = Impl->ErrorLog;
    return static_cast<uint32_t>(Index) < log.size() ? log[static_cast<uint32_t>(Index)].ErrorMask : 0;
}

int32_t TOrvex::GetERRORLOG_Count() const {
    const TCallLock lock = LockCalls();
    return static_cast<int32_t>(Impl->ErrorLog.size());
}
