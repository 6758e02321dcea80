/*
 * Keeps downloaded data-log records as hex text and decodes single values on request. SetConfig
 * turns the selection bits into the kinds of value slots 1 to 6. SetRecords replaces the text, and
 * GetRecordValue cuts out one value's characters and decodes them by its slot's kind.
 */
#include "activex/device/DLArea.h"

#include "mbus/ConversionTools.h"

namespace {

// The kind of each TDatalogSelection bit, from bit 0 up; higher bits are not looked at.
constexpr DataLogValueKind SelectionKinds[] = {
    DLKIND_FLOAT,   DLKIND_FLOAT,       DLKIND_FLOAT,   DLKIND_FLOAT,       DLKIND_FLOAT,
    DLKIND_HEXTEXT, DLKIND_HEXTEXT,     DLKIND_HEXTEXT, DLKIND_HEXTEXT,     DLKIND_HEXTEXT,
    DLKIND_FLOAT,   DLKIND_HEXTEXT,     DLKIND_HEXTEXT, DLKIND_UINT32_TEXT, DLKIND_HEXTEXT,
    DLKIND_HEXTEXT, DLKIND_UINT32_TEXT, DLKIND_FLOAT,   DLKIND_DATETIME,    DLKIND_FLOAT,
    DLKIND_DATETIME, DLKIND_FLOAT,      DLKIND_DATETIME,
};

}  // namespace

TDLArea::TDLArea() { SetConfig(0); }

void TDLArea::SetRecords(const std::string& text) {
    const std::lock_guard lock(_Mutex);
    // A trailing partial record is dropped: 110 characters keep 104, two records.
    _Records = text.substr(0, text.size() - text.size() % DataLogRecordChars);
}

void TDLArea::SetConfig(int32_t selection) {
    std::array<DataLogValueKind, DataLogValueCount> kinds;
    kinds.fill(DLKIND_NONE);
    // Slot 7 is the 2-byte error word whatever the selection.
    kinds[DataLogValueCount - 1] = DLKIND_INT16;
    int32_t slot = 0;
    // Set bits fill slots in bit order: selection 0b100001 gives slot 1 FLOAT from bit 0 and slot
    // 2 HEXTEXT from bit 5; bits past the sixth set one are skipped.
    for (size_t bit = 0; bit < std::size(SelectionKinds) && slot < DataLogSelectedSlots; ++bit)
        if ((static_cast<uint32_t>(selection) >> bit) & 1u) kinds[static_cast<size_t>(slot++)] = SelectionKinds[bit];
    const std::lock_guard lock(_Mutex);
    _Kinds = kinds;
}

TVariant TDLArea::GetRecordValue(int32_t RecordIndex, int32_t ValueIndex) const {
    if (ValueIndex < 1 || ValueIndex > DataLogValueCount) return TVariant::BStr("");
    // The error word takes 4 hex characters, and every other value takes 8.
    const size_t chars = ValueIndex == DataLogValueCount ? 4 : 8;
    std::string hex;
    DataLogValueKind kind;
    {
        const std::lock_guard lock(_Mutex);
        if (RecordIndex < 0) return TVariant::I4(0);
        // Computed in 64 bits so a large record index cannot wrap; record 2, value 3 starts at 104
        // + 16 = 120.
        const uint64_t start = uint64_t{DataLogRecordChars} * static_cast<uint64_t>(RecordIndex) +
                               8u * static_cast<uint64_t>(ValueIndex - 1);
        if (start + chars > _Records.size()) return TVariant::I4(0);
        hex = _Records.substr(static_cast<size_t>(start), chars);
        kind = _Kinds[static_cast<size_t>(ValueIndex - 1)];
    }
    // Decoding runs outside the lock, on the copied text and kind.
    switch (kind) {
    case DLKIND_FLOAT: return TVariant::R4(HexToSingle(hex));
    case DLKIND_HEXTEXT: return TVariant::BStr(hex);
    case DLKIND_UINT32_TEXT: return TVariant::BStr(SwappedHexToDecimal(hex));
    case DLKIND_DATETIME: return TVariant::Date(HexToDateTime(hex));
    case DLKIND_INT16: return TVariant::I4(SwappedHexToSmallInt(hex));
    default: return TVariant::BStr("");
    }
}

int32_t TDLArea::RecordCount() const {
    const std::lock_guard lock(_Mutex);
    return static_cast<int32_t>(_Records.size() / DataLogRecordChars);
}

std::array<DataLogValueKind, DataLogValueCount> TDLArea::Kinds() const {
    const std::lock_guard lock(_Mutex);
    return _Kinds;
}
