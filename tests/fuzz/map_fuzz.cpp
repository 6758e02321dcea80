// The .map reader on any file, for byte-addressed RAM and line-addressed
// EEPROM: it either builds the areas or raises its conversion error; every
// area built gives its dump, variable list, checksum and default values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "activex/OrvexTypes.h"
#include "activex/device/Memory.h"
#include "mbus/ConversionTools.h"
#include "tests/common/TempFolder.h"

namespace {

void UseAreas(const TMemory& memory) {
    static const char* const names[] = {"DeviceSpecific", "Settable", "Variable", "FlowData", "Test",
                                        "StandAlone_Correction", "FDRJan", "Correction"};
    for (const char* name : names) {
        TArea* area = memory.GetArea(name);
        if (area == nullptr) continue;
        (void)area->GetDump();
        (void)area->GetVariableList();
        (void)area->TestChecksum();
        for (const auto& variable : area->Variables) (void)variable->GetValue();
        area->ApplyDefaults();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ovtest::TempFolder folder("ovis-fuzz-");
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Byte-addressed RAM, line-addressed EEPROM.
    folder.write(TMemory::MapFileName("10", "16", PRODUCTTYPE_ADVANCED), text);
    folder.write(TMemory::MapFileName("10", "16", PRODUCTTYPE_STANDARD), text);
    try {
        const TRAM ram("10", "16", PRODUCTTYPE_ADVANCED, folder.slashed(), false, nullptr);
        UseAreas(ram);
        const TEEPROM eeprom("10", "16", PRODUCTTYPE_STANDARD, folder.slashed(), false, nullptr);
        UseAreas(eeprom);
    } catch (const EConvertError&) {
    }
    return 0;
}
