// The correction grids read, tested and written by area name through the
// control's members, on the compact product (line 0x1000 of line-addressed
// EEPROM) and the interface (RAM grid).
#include <gtest/gtest.h>

#include <string>

#include "activex/OrvexXImpl.h"
#include "tests/activex/ControlBench.h"

namespace {

// Checks, for each sample product, that its correction grid can be read, checksum-tested and
// written back by area name through the control. Each product is run twice, once with a sound grid
// checksum and once with a deliberately wrong one. A second test checks that the EEPROM grid's
// area name is not found when looked up in RAM.
struct Case {
    const char* stem;
    TMemoryType memory;
    const char16_t* area;
    bool standAlone;
};

// The standAlone flag must match the memory type, because stored() uses it to pick which simulated
// grid to fetch.
const Case kCases[] = {
    {"COMPACT_19-45", MEM_EEPROM, u"DeviceSpecificCorrection", false},
    {"INTERFACE_20-10", MEM_RAM, u"StandAlone_Correction", true},
};

// Returns the raw grid bytes held by the simulated meter, so the write-back can be compared byte
// for byte.
sim::Bytes stored(const sim::SimProductMeter& meter, const Case& c) {
    if (c.standAlone) return meter.ram(meter.ramGrid()->address, meter.ramGrid()->size);
    return meter.eeprom(meter.eepromGrid().address, meter.eepromGrid().size);
}

TEST(OrvexXGridTest, ReadTestAndWriteBackThroughTheMembers) {
    for (const Case& c : kCases) {
        for (bool wrongChecksum : {false, true}) {
            SCOPED_TRACE(std::string(c.stem) + (wrongChecksum ? ", wrong checksum" : ""));
            sim::ProductMeterConfig config = sim::sampleProduct(ovtest::kSampleProducts, c.stem);
            // With a bad checksum the read still reports OK, and only the checksum test flags the
            // error.
            config.wrongGridChecksum = wrongChecksum;
            ovtest::ControlBench bench(config);
            ASSERT_EQ(bench.Connect(), CONNECT_OK);
            TOrvexXImpl& control = *bench.control;
            TReadStatus read{};
            ASSERT_EQ(control.ReadArea(c.memory, c.area, &read), S_OK);
            EXPECT_EQ(read, READSTATUS_OK);
            TTestAreaChecksum checksum{};
            ASSERT_EQ(control.TestAreaChecksum(c.memory, c.area, &checksum), S_OK);
            EXPECT_EQ(checksum, wrongChecksum ? TESTCHECKSUM_CHECKSUM_ERROR : TESTCHECKSUM_OK);
            // Write-back is checked only for the sound grid.
            if (wrongChecksum) continue;
            // The grid read goes back unchanged, grid numbers included.
            const sim::Bytes before = stored(bench.meter, c);
            TWriteArea written{};
            ASSERT_EQ(control.WriteArea(c.memory, c.area, &written), S_OK);
            EXPECT_EQ(written, WRITEAREA_OK);
            EXPECT_EQ(stored(bench.meter, c), before);
            EXPECT_EQ(before[0], sim::sampleGrid().secondaryByte);
        }
    }
}

// With the default bench, the area name is only defined in EEPROM. A RAM lookup therefore returns
// S_OK with a not-found status rather than failing the call.
TEST(OrvexXGridTest, TheEepromGridIsNotInRam) {
    ovtest::ControlBench bench;
    ASSERT_EQ(bench.Connect(), CONNECT_OK);
    TReadStatus read{};
    ASSERT_EQ(bench.control->ReadArea(MEM_RAM, u"DeviceSpecificCorrection", &read), S_OK);
    EXPECT_EQ(read, READSTATUS_AREA_NOT_FOUND);
}

}  // namespace
