#pragma once
// The store of one data-log download: the records as hexadecimal text, 52
// characters (26 bytes) a record in download order, and how each of a
// record's seven values is decoded. The download thread fills it while the
// host may read it, so every member takes the store's own lock.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "activex/device/AreaVariable.h"

// How a value of a data-log record is decoded.
enum DataLogValueKind : uint8_t {
    DLKIND_FLOAT = 0,        // IEEE single, bytes in memory order
    DLKIND_HEXTEXT = 1,      // counter bytes, the 8 hex characters as they stand
    DLKIND_UINT32_TEXT = 2,  // unsigned 32-bit, decimal text
    DLKIND_DATETIME = 3,     // M-Bus type F date and time
    DLKIND_NONE = 4,         // slot not used: empty string
    DLKIND_INT16 = 5,        // signed 16-bit, as a 32-bit integer
};

// Bytes of one record (six 4-byte values and the 2-byte error word), its
// hexadecimal characters, and the records of the meter's ring.
constexpr int32_t DataLogRecordBytes = 26;
constexpr int32_t DataLogRecordChars = 2 * DataLogRecordBytes;
constexpr int32_t DataLogRingRecords = 1008;
constexpr int32_t DataLogValueCount = 7;
// Values 1 to 6 take at most this many selected variables.
constexpr int32_t DataLogSelectedSlots = 6;

class TDLArea {
public:
    // Six unused slots and the error word.
    TDLArea();

    // Keeps the text cut to whole records.
    void SetRecords(const std::string& text);
    // Values 1 to 6 from the lowest set bits of the selection (at most six),
    // the rest unused; value 7 is always the error word.
    void SetConfig(int32_t selection);
    // Value 1 to 7 of a stored record: the empty string for another value
    // index or an unknown kind, the integer 0 for a record not stored.
    TVariant GetRecordValue(int32_t RecordIndex, int32_t ValueIndex) const;

    int32_t RecordCount() const;
    std::array<DataLogValueKind, DataLogValueCount> Kinds() const;

private:
    mutable std::mutex _Mutex;
    std::string _Records;
    std::array<DataLogValueKind, DataLogValueCount> _Kinds;
};
