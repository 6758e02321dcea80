// The correction grids read and written by area name through the device
// object, on a compact product (grid numbers, line 0x1000 of line-addressed
// EEPROM), the STANDARD product (no grid numbers) and the interface (RAM grid).
#include <gtest/gtest.h>

#include <string>

#include "activex/device/CorrectionArea.h"
#include "activex/device/Orvex.h"
#include "tests/activex/device/ProductBench.h"

namespace {

using ovtest::ProductBench;
using ovtest::sampleProduct;

// One product under test: its sample file stem, the memory and area name that reach its grid,
// whether it is the stand-alone grid read through the CORR_SA_ accessors, and whether the grid
// carries main and secondary grid numbers.
struct GridProduct {
    const char* stem;
    int32_t memory;
    const char* area;
    bool standAlone;
    bool numbers;
};

// The STANDARD row spells its area name in lower case, and the tests below still read and write it
// under that name.
const GridProduct kProducts[] = {
    {"COMPACT_19-45", MEM_EEPROM, "DeviceSpecificCorrection", false, true},
    {"STANDARD_11-25", MEM_EEPROM, "devicespecificcorrection", false, false},
    {"INTERFACE_20-10", MEM_RAM, "StandAlone_Correction", true, true},
};

// A product bench at 2400 bit/s with a stepped clock, connected at address 254 with retries set to
// 1, so the failure cases end quickly.
class Connected : public ProductBench {
public:
    explicit Connected(const sim::ProductMeterConfig& config)
        : ProductBench(config, 2400, ovtest::RecordingClock::Time::Stepped) {
        EXPECT_EQ(orvex.Connect(254), CONNECT_OK);
        orvex.SetRetries(1);
    }
    // Where the grid of the product lies in the meter.
    sim::SimProductMeter::AreaPlace place(const GridProduct& p) const {
        // The stand-alone grid is found in RAM and the others in EEPROM; ramGrid is dereferenced,
        // so this must only be called for a product whose RAM holds a grid.
        return p.standAlone ? *meter.ramGrid() : meter.eepromGrid();
    }
    // The meter's raw grid bytes, compared before and after a write to see exactly what the write
    // stored.
    sim::Bytes stored(const GridProduct& p) const {
        const sim::SimProductMeter::AreaPlace where = place(p);
        return p.standAlone ? meter.ram(where.address, where.size) : meter.eeprom(where.address, where.size);
    }
};

TEST(OrvexGridTest, AReadGivesTheMeterGridAndAWriteBackKeepsIt) {
    const sim::SimGrid& expected = sim::sampleGrid();
    for (const GridProduct& p : kProducts) {
        SCOPED_TRACE(p.stem);
        Connected bench(sampleProduct(p.stem));
        TOrvex& orvex = bench.orvex;
        // sa selects the stand-alone accessors and is passed to each CORR_ call as its last
        // argument.
        const bool sa = p.standAlone;
        // Line 0x1000 of line-addressed EEPROM is byte 0x10000.
        if (p.memory == MEM_EEPROM && p.numbers) {
            EXPECT_EQ(bench.place(p).address, 0x10000u);
        }
        // Before any read, the checksum test reports the area as not read rather than as wrong.
        EXPECT_EQ(orvex.TestAreaChecksum(p.memory, p.area), TESTCHECKSUM_AREA_NOT_READ);
        ASSERT_EQ(orvex.ReadArea(p.memory, p.area), READSTATUS_OK);
        EXPECT_EQ(orvex.TestAreaChecksum(p.memory, p.area), TESTCHECKSUM_OK);
        // A checksum state of 1 follows a matching checksum; the wrong-checksum test below expects
        // 0.
        EXPECT_EQ(sa ? orvex.GetCORR_SA_ChecksumState() : orvex.GetCORR_ChecksumState(), 1);
        // The sample grid has 3 temperatures and 2 flows, so six corrections stored flow-fastest:
        // entry (t, q) is corrections[2*t+q], so (2, 1) is index 5.
        ASSERT_EQ(sa ? orvex.GetCORR_SA_TempCount() : orvex.GetCORR_TempCount(), 3);
        ASSERT_EQ(sa ? orvex.GetCORR_SA_QCount() : orvex.GetCORR_QCount(), 2);
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(orvex.CORR_GetTempValues(t, sa), expected.temps[t]);
            for (int q = 0; q < 2; ++q)
                EXPECT_EQ(orvex.CORR_GetCorrectionValues(t, q, sa), expected.corrections[2 * t + q]);
        }
        // In the sample grid the flow value at index 1 is 2000.
        EXPECT_EQ(orvex.CORR_GetQValues(1, sa), 2000);
        // Products without grid numbers read both numbers as 0.
        EXPECT_EQ(sa ? orvex.GetCORR_SA_SecondaryGridNumber() : orvex.GetCORR_SecondaryGridNumber(), p.numbers ? 5 : 0);
        EXPECT_EQ(sa ? orvex.GetCORR_SA_MainGridNumber() : orvex.GetCORR_MainGridNumber(), p.numbers ? 3 : 0);

        // Written back unchanged: the secondary byte 0B keeps its low bit.
        const sim::Bytes before = bench.stored(p);
        // Writing back what was read must leave every stored byte as it was.
        ASSERT_EQ(orvex.WriteArea(p.memory, p.area), WRITEAREA_OK);
        EXPECT_EQ(bench.stored(p), before);

        // Sets -1234 at temperature 2, flow 1 and the secondary number to 5, then writes the grid
        // and reads it back.
        ASSERT_TRUE(orvex.CORR_SetCorrectionValues(2, 1, -1234, sa));
        if (sa) orvex.SetCORR_SA_SecondaryGridNumber(5);
        else orvex.SetCORR_SecondaryGridNumber(5);
        ASSERT_EQ(orvex.WriteArea(p.memory, p.area), WRITEAREA_OK);
        ASSERT_EQ(orvex.ReadArea(p.memory, p.area), READSTATUS_OK);
        EXPECT_EQ(orvex.CORR_GetCorrectionValues(2, 1, sa), -1234);
        if (p.numbers) {
            // After the secondary number is set through the setter, the first stored byte is 0x0A,
            // whereas the unchanged write-back above kept the meter's own byte.
            EXPECT_EQ(bench.stored(p)[0], 0x0A);
        }
    }
}

TEST(OrvexGridTest, AWrongChecksumReadsAsAnEmptyGrid) {
    for (const GridProduct& p : kProducts) {
        SCOPED_TRACE(p.stem);
        sim::ProductMeterConfig config = sampleProduct(p.stem);
        // The simulator stores the grid with a checksum that does not match its bytes.
        config.wrongGridChecksum = true;
        Connected bench(config);
        TOrvex& orvex = bench.orvex;
        // The read itself succeeds; only the checksum test and the checksum state report the
        // mismatch, and the counts read as 0, as for an empty grid.
        EXPECT_EQ(orvex.ReadArea(p.memory, p.area), READSTATUS_OK);
        EXPECT_EQ(orvex.TestAreaChecksum(p.memory, p.area), TESTCHECKSUM_CHECKSUM_ERROR);
        EXPECT_EQ(p.standAlone ? orvex.GetCORR_SA_ChecksumState() : orvex.GetCORR_ChecksumState(), 0);
        EXPECT_EQ(p.standAlone ? orvex.GetCORR_SA_TempCount() : orvex.GetCORR_TempCount(), 0);
        EXPECT_EQ(p.standAlone ? orvex.GetCORR_SA_QCount() : orvex.GetCORR_QCount(), 0);
    }
}

TEST(OrvexGridTest, AFailedReadLeavesTheGridAsItWas) {
    const GridProduct& p = kProducts[0];
    Connected bench(sampleProduct(p.stem));
    TOrvex& orvex = bench.orvex;
    ASSERT_EQ(orvex.ReadArea(p.memory, p.area), READSTATUS_OK);
    sim::ProductMeterFaults faults;
    // The first read filled the grid; a silent meter now makes the second read fail.
    faults.silent = true;
    bench.meter.setFaults(faults);
    EXPECT_EQ(orvex.ReadArea(p.memory, p.area), READSTATUS_COMM_ERROR);
    // The values from the first read stay, and so does its checksum result.
    EXPECT_EQ(orvex.GetCORR_TempCount(), 3);
    EXPECT_EQ(orvex.GetCORR_SecondaryGridNumber(), 5);
    EXPECT_EQ(orvex.TestAreaChecksum(p.memory, p.area), TESTCHECKSUM_OK);
}

TEST(OrvexGridTest, TheDefaultGridWithoutGridNumbersLandsAsItsBytes) {
    Connected bench(sampleProduct("STANDARD_11-25"));
    ASSERT_EQ(bench.orvex.DefaultConfigEEP(DEFAULTCONF_CORRECTION), DEFAULTCONF_OK);
    // The expected default is these bytes zero-filled to 255 bytes, then one last byte, 256 bytes
    // in all.
    sim::Bytes expected = sim::fromHex("0202" "0A000000" "14000000" "0000000000000000" "0102");
    expected.resize(255, 0);
    expected.push_back(0xDA);
    EXPECT_EQ(bench.stored(kProducts[1]), expected);
}

TEST(OrvexGridTest, GridsThatDoNotFitAreRefusedWithNothingSent) {
    for (const GridProduct& p : kProducts) {
        SCOPED_TRACE(p.stem);
        Connected bench(sampleProduct(p.stem));
        TOrvex& orvex = bench.orvex;
        const bool sa = p.standAlone;
        ASSERT_EQ(orvex.ReadArea(p.memory, p.area), READSTATUS_OK);
        // The number of frames heard so far; nothing below may add to it.
        const size_t heard = bench.meter.receivedFrames().size();
        // Each setter refuses a value outside its range (temperature 256, correction 40000, flow
        // -5), and temperature 0 keeps the value 10 it was read with.
        EXPECT_FALSE(orvex.CORR_SetTempValues(0, 256, sa));
        EXPECT_FALSE(orvex.CORR_SetCorrectionValues(0, 0, 40000, sa));
        EXPECT_FALSE(orvex.CORR_SetQValues(0, -5, sa));
        EXPECT_EQ(orvex.CORR_GetTempValues(0, sa), 10);
        // 9 x 9 points need 2 + 2 + 36 + 162 + 9 = 211 bytes; 11 x 11 need 299.
        const int32_t count = sa ? 9 : 11;
        // Counts like these make the grid larger than its area, so the write is refused before any
        // frame goes out.
        if (sa) {
            orvex.SetCORR_SA_TempCount(count);
            orvex.SetCORR_SA_QCount(count);
        } else {
            orvex.SetCORR_TempCount(count);
            orvex.SetCORR_QCount(count);
        }
        EXPECT_EQ(orvex.WriteArea(p.memory, p.area), WRITEAREA_VARIABLE_VALUE_UNKNOWN);
        EXPECT_EQ(bench.meter.receivedFrames().size(), heard);
    }
}

TEST(OrvexGridTest, EachGridLivesInItsOwnMemory) {
    Connected bench(sampleProduct("INTERFACE_20-10"));
    TOrvex& orvex = bench.orvex;
    // Each name is bound to its own memory: the EEPROM grid's name is not found in RAM, and the
    // stand-alone name is not found in EEPROM, whatever the operation.
    EXPECT_EQ(orvex.ReadArea(MEM_RAM, "DeviceSpecificCorrection"), READSTATUS_AREA_NOT_FOUND);
    EXPECT_EQ(orvex.ReadArea(MEM_EEPROM, "StandAlone_Correction"), READSTATUS_AREA_NOT_FOUND);
    EXPECT_EQ(orvex.TestAreaChecksum(MEM_RAM, "DeviceSpecificCorrection"), TESTCHECKSUM_AREA_NOT_FOUND);
    EXPECT_EQ(orvex.WriteArea(MEM_RAM, "DeviceSpecificCorrection"), WRITEAREA_AREA_NOT_FOUND);
    // The stand-alone grid lies at the address of the parameters, 0x700 here.
    EXPECT_EQ(bench.meter.ramGrid()->address, 0x700u);
    // The control's stand-alone grid starts at the same address where the simulator placed it.
    EXPECT_EQ(orvex.CorrectionGrid(true)->StartAddress, 0x700);
}

}  // namespace
