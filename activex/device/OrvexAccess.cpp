// Areas and variables of the connected product, addressed by memory, area
// name and variable name, and the raw memory reads and writes.
#include <algorithm>
#include <cctype>

#include "activex/device/CorrectionArea.h"
#include "activex/device/Orvex.h"
#include "activex/device/ProductParameters.h"
#include "platform/Clock.h"

namespace {

// The product needs this long after its device-specific flash area was written.
constexpr const char* FlashAreaName = "DeviceSpecificFlash";
// WriteArea adds this 40 ms sleep only for RAM, only when the name matches exactly, and even when
// the write failed.
constexpr int64_t FlashWriteWaitMs = 40;

// Accepts only non-empty, even-length text made of hex digits. For example "0A1f" passes, while
// "ABC" and "" fail. The cast to unsigned char keeps isxdigit defined for bytes above 127.
bool IsHexData(const std::string& data) {
    return !data.empty() && data.size() % 2 == 0 &&
           std::all_of(data.begin(), data.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace

// Chooses the memory map from the code, RAM or EEPROM, and asks it for the area by name. Any other
// memory code, or a map that is null, gives null. It takes no lock itself, so every caller here
// takes LockCalls first.
TArea* TOrvex::FindArea(int32_t memory, const std::string& area) const {
    const TMemory* map = nullptr;
    if (memory == MEM_RAM) map = Impl->Ram.get();
    else if (memory == MEM_EEPROM) map = Impl->Eeprom.get();
    return map != nullptr ? map->GetArea(area) : nullptr;
}

// The call lock is taken before the lookup and moved into the returned object, so the area pointer
// stays guarded for as long as the caller keeps that object. The pointer may be null.
TOrvex::TLockedArea TOrvex::LockArea(int32_t memory, const std::string& area) const {
    TCallLock lock = LockCalls();
    TArea* found = FindArea(memory, area);
    return TLockedArea(std::move(lock), found);
}

// Bundles the lock with both memory maps, the shared context and whether a download thread exists.
// These then stay consistent for as long as the view is held.
TOrvex::TModelView TOrvex::LockModel() const {
    TCallLock lock = LockCalls();
    return TModelView{std::move(lock), Impl->Ram.get(), Impl->Eeprom.get(), *Impl->Context,
                      Impl->DownloadThread != nullptr};
}

// A missing area is recorded in the context's ReadStatus, so a later GetReadStatus reports it, and
// I4(0) is returned. When the area is found, the area's own read decides the result.
TVariant TOrvex::ReadVariable(int32_t memory, const std::string& area, const std::string& variable) {
    const TCallLock lock = LockCalls();
    TArea* found = FindArea(memory, area);
    if (found == nullptr) {
        Impl->Context->ReadStatus = READSTATUS_AREA_NOT_FOUND;
        return TVariant::I4(0);
    }
    return found->ReadVariable(variable);
}

int32_t TOrvex::GetReadStatus() const {
    const TCallLock lock = LockCalls();
    return Impl->Context->ReadStatus;
}

// Correction areas are found by dynamic_cast and read with ReadGrid instead of ReadArea. A missing
// area is returned as the status here and is not stored in the context's ReadStatus.
TReadStatus TOrvex::ReadArea(int32_t memory, const std::string& area) {
    const TCallLock lock = LockCalls();
    TArea* found = FindArea(memory, area);
    if (found == nullptr) return READSTATUS_AREA_NOT_FOUND;
    if (auto* grid = dynamic_cast<TCorrectionArea*>(found)) return grid->ReadGrid();
    return found->ReadArea();
}

// A missing area gives an empty string, the same as the variable list below.
std::string TOrvex::GetAreaDump(int32_t memory, const std::string& area) const {
    const TCallLock lock = LockCalls();
    const TArea* found = FindArea(memory, area);
    return found != nullptr ? found->GetDump() : "";
}

std::string TOrvex::GetAreaVariableList(int32_t memory, const std::string& area) const {
    const TCallLock lock = LockCalls();
    const TArea* found = FindArea(memory, area);
    return found != nullptr ? found->GetVariableList() : "";
}

// Unlike ReadVariable, a missing area returns I4(0) without touching the context's ReadStatus.
TVariant TOrvex::GetVariableValue(int32_t memory, const std::string& area, const std::string& variable) const {
    const TCallLock lock = LockCalls();
    const TArea* found = FindArea(memory, area);
    return found != nullptr ? found->GetVariableValue(variable) : TVariant::I4(0);
}

TSetVariableValue TOrvex::SetVariableValue(int32_t memory, const std::string& area, const std::string& variable,
                                           const TVariant& value) {
    const TCallLock lock = LockCalls();
    TArea* found = FindArea(memory, area);
    return found != nullptr ? found->SetVariableValue(variable, value) : SETVALUE_AREA_NOT_FOUND;
}

TSetVariableValue TOrvex::SetVariableValueText(int32_t memory, const std::string& area,
                                               const std::string& variable, const std::string& value) {
    const TCallLock lock = LockCalls();
    TArea* found = FindArea(memory, area);
    return found != nullptr ? found->SetVariableValueText(variable, value) : SETVALUE_AREA_NOT_FOUND;
}

// As in ReadArea, correction areas use their grid checksum test rather than the plain one.
TTestAreaChecksum TOrvex::TestAreaChecksum(int32_t memory, const std::string& area) const {
    const TCallLock lock = LockCalls();
    const TArea* found = FindArea(memory, area);
    if (found == nullptr) return TESTCHECKSUM_AREA_NOT_FOUND;
    if (const auto* grid = dynamic_cast<const TCorrectionArea*>(found)) return grid->TestGridChecksum();
    return found->TestChecksum();
}

TWriteArea TOrvex::WriteArea(int32_t memory, const std::string& area) {
    const TCallLock lock = LockCalls();
    TArea* found = FindArea(memory, area);
    if (found == nullptr) return WRITEAREA_AREA_NOT_FOUND;
    auto* grid = dynamic_cast<TCorrectionArea*>(found);
    // Correction areas are written with WriteGrid, every other area with Write. The result is kept
    // so the flash wait that follows cannot change it.
    const TWriteArea result = grid != nullptr ? grid->WriteGrid() : found->Write();
    // Exactly this name, unlike the lookup, and whatever the write gave.
    if (memory == MEM_RAM && area == FlashAreaName) platform::sleepMs(FlashWriteWaitMs);
    return result;
}

TWriteVariable TOrvex::WriteVariable(int32_t memory, const std::string& area, const std::string& variable,
                                     const TVariant& value) {
    const TCallLock lock = LockCalls();
    TArea* found = FindArea(memory, area);
    return found != nullptr ? found->WriteVariable(variable, value) : WRITEVARIABLE_AREA_NOT_FOUND;
}

// Always looks in RAM. The from and to names are passed unchanged to the area's contiguous read.
TReadContiguousRAM TOrvex::ReadContiguousRAM(const std::string& area, const std::string& from,
                                             const std::string& to) {
    const TCallLock lock = LockCalls();
    TArea* found = FindArea(MEM_RAM, area);
    return found != nullptr ? found->ReadContiguous(from, to) : READCONTIGUOUS_AREA_NOT_FOUND;
}

// Raw transfers need a connected product's memory; without one they give
// their failure value.

std::string TOrvex::RAMAnywhereReading(int32_t Address, int32_t Size) {
    // With no RAM map the result is an empty string. The EEPROM reader below does the same.
    const TCallLock lock = LockCalls();
    return Impl->Ram ? Impl->Ram->Read(Address, Size) : "";
}

std::string TOrvex::EEPAnywhereReading(int32_t Address, int32_t Size) {
    const TCallLock lock = LockCalls();
    return Impl->Eeprom ? Impl->Eeprom->Read(Address, Size) : "";
}

bool TOrvex::RAMAnywhereWriting(int32_t Address, const std::string& Data) {
    const TCallLock lock = LockCalls();
    // Data is hex text with two characters per byte, so Data.size() / 2 is the byte count. For
    // example "0A0B0C" is 3 bytes and is rejected only if MaxFrameWriteBytes is below 3.
    // Odd-length or non-hex text fails before anything is sent.
    if (!Impl->Ram || !IsHexData(Data) || Data.size() / 2 > static_cast<size_t>(MaxFrameWriteBytes)) return false;
    return Impl->Ram->Write(Address, Data);
}

bool TOrvex::EEPAnywhereWriting(int32_t Address, const std::string& Data) {
    const TCallLock lock = LockCalls();
    if (!Impl->Eeprom || !IsHexData(Data) || Data.size() / 2 > static_cast<size_t>(MaxFrameWriteBytes)) return false;
    return Impl->Eeprom->Write(Address, Data);
}

std::string TOrvex::GetErrorDescription(int32_t ErrorType, int32_t Index) const {
    const TCallLock lock = LockCalls();
    const TProductParameters* parameters = Impl->Context->Parameters.get();
    // An empty string is returned when no product parameters are loaded in the context.
    return parameters != nullptr ? parameters->GetErrorDescription(ErrorType, Index) : "";
}
