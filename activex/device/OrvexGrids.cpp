// The correction-grid accessors: each forwards to the EEPROM grid or to the
// stand-alone board's RAM grid of the connected product.
#include "activex/device/CorrectionArea.h"
#include "activex/device/Orvex.h"

// Picks the stand-alone board's grid from the RAM map or the main grid from the EEPROM map, by
// area name; Connect moves the RAM area's start to the address the parameters give. The cast
// yields null when the area is absent or of another kind, and every accessor below treats null as
// no grid.
TCorrectionArea* TOrvex::CorrectionGrid(bool StandAlone) const {
    const TCallLock lock = LockCalls();
    TArea* area = StandAlone ? FindArea(MEM_RAM, StandAloneCorrectionAreaName)
                             : FindArea(MEM_EEPROM, CorrectionAreaName);
    return dynamic_cast<TCorrectionArea*>(area);
}

namespace {

// A getter's value, 0 without a grid.
template <typename Get>
int32_t Read(const TCorrectionArea* grid, Get get) {
    // A missing grid reads as 0, so callers cannot tell it from a stored 0: with no EEPROM
    // correction area, GetCORR_QCount returns 0 just as an empty count would.
    return grid != nullptr ? get(*grid) : 0;
}

}  // namespace

// false selects the EEPROM grid; the SA_ accessors below pass true for the stand-alone RAM grid.
int32_t TOrvex::GetCORR_TempCount() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(false), [](const TCorrectionArea& g) { return g.GetTempCount(); });
}

// Without a grid the new count is dropped silently and the caller is told nothing.
void TOrvex::SetCORR_TempCount(int32_t count) {
    const TCallLock lock = LockCalls();
    if (TCorrectionArea* grid = CorrectionGrid(false)) grid->SetTempCount(count);
}

int32_t TOrvex::GetCORR_QCount() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(false), [](const TCorrectionArea& g) { return g.GetQCount(); });
}

void TOrvex::SetCORR_QCount(int32_t count) {
    const TCallLock lock = LockCalls();
    if (TCorrectionArea* grid = CorrectionGrid(false)) grid->SetQCount(count);
}

// Same reads and writes as above, on the stand-alone board's RAM grid.
int32_t TOrvex::GetCORR_SA_TempCount() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(true), [](const TCorrectionArea& g) { return g.GetTempCount(); });
}

void TOrvex::SetCORR_SA_TempCount(int32_t count) {
    const TCallLock lock = LockCalls();
    if (TCorrectionArea* grid = CorrectionGrid(true)) grid->SetTempCount(count);
}

int32_t TOrvex::GetCORR_SA_QCount() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(true), [](const TCorrectionArea& g) { return g.GetQCount(); });
}

void TOrvex::SetCORR_SA_QCount(int32_t count) {
    const TCallLock lock = LockCalls();
    if (TCorrectionArea* grid = CorrectionGrid(true)) grid->SetQCount(count);
}

// Grid numbers follow the same rule: 0 without a grid, writes ignored.
int32_t TOrvex::GetCORR_MainGridNumber() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(false), [](const TCorrectionArea& g) { return g.GetMainGridNumber(); });
}

void TOrvex::SetCORR_MainGridNumber(int32_t number) {
    const TCallLock lock = LockCalls();
    if (TCorrectionArea* grid = CorrectionGrid(false)) grid->SetMainGridNumber(number);
}

int32_t TOrvex::GetCORR_SecondaryGridNumber() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(false), [](const TCorrectionArea& g) { return g.GetSecondaryGridNumber(); });
}

void TOrvex::SetCORR_SecondaryGridNumber(int32_t number) {
    const TCallLock lock = LockCalls();
    if (TCorrectionArea* grid = CorrectionGrid(false)) grid->SetSecondaryGridNumber(number);
}

int32_t TOrvex::GetCORR_SA_MainGridNumber() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(true), [](const TCorrectionArea& g) { return g.GetMainGridNumber(); });
}

void TOrvex::SetCORR_SA_MainGridNumber(int32_t number) {
    const TCallLock lock = LockCalls();
    if (TCorrectionArea* grid = CorrectionGrid(true)) grid->SetMainGridNumber(number);
}

int32_t TOrvex::GetCORR_SA_SecondaryGridNumber() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(true), [](const TCorrectionArea& g) { return g.GetSecondaryGridNumber(); });
}

void TOrvex::SetCORR_SA_SecondaryGridNumber(int32_t number) {
    const TCallLock lock = LockCalls();
    if (TCorrectionArea* grid = CorrectionGrid(true)) grid->SetSecondaryGridNumber(number);
}

// The index reaches the grid unchecked; its range is whatever GetTemp enforces.
int32_t TOrvex::CORR_GetTempValues(int32_t Index, bool StandAlone) const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(StandAlone), [Index](const TCorrectionArea& g) { return g.GetTemp(Index); });
}

// False means either no grid or a refusal by SetTemp; the && stops before SetTemp when the grid is
// null.
bool TOrvex::CORR_SetTempValues(int32_t Index, int32_t Value, bool StandAlone) {
    const TCallLock lock = LockCalls();
    TCorrectionArea* grid = CorrectionGrid(StandAlone);
    return grid != nullptr && grid->SetTemp(Index, Value);
}

int32_t TOrvex::CORR_GetQValues(int32_t Index, bool StandAlone) const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(StandAlone), [Index](const TCorrectionArea& g) { return g.GetQ(Index); });
}

bool TOrvex::CORR_SetQValues(int32_t Index, int32_t Value, bool StandAlone) {
    const TCallLock lock = LockCalls();
    TCorrectionArea* grid = CorrectionGrid(StandAlone);
    return grid != nullptr && grid->SetQ(Index, Value);
}

// Reads one cell addressed by a temperature index and a Q index, both passed on unchecked.
int32_t TOrvex::CORR_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, bool StandAlone) const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(StandAlone),
                [IndexTemp, IndexQ](const TCorrectionArea& g) { return g.GetCorrection(IndexTemp, IndexQ); });
}

// Same false-on-null-or-refusal rule as the other value setters.
bool TOrvex::CORR_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value, bool StandAlone) {
    const TCallLock lock = LockCalls();
    TCorrectionArea* grid = CorrectionGrid(StandAlone);
    return grid != nullptr && grid->SetCorrection(IndexTemp, IndexQ, Value);
}

// The checksum flag becomes 1 or 0; a missing grid also reads 0, the same as a flag that is not
// set.
int32_t TOrvex::GetCORR_ChecksumState() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(false), [](const TCorrectionArea& g) { return g.ChecksumState ? 1 : 0; });
}

// Same conversion for the stand-alone RAM grid.
int32_t TOrvex::GetCORR_SA_ChecksumState() const {
    const TCallLock lock = LockCalls();
    return Read(CorrectionGrid(true), [](const TCorrectionArea& g) { return g.ChecksumState ? 1 : 0; });
}
