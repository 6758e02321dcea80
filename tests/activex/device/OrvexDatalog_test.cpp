// The data-log download of the device object from the simulated ADVANCED
// meter's ring on a pseudo-terminal: ranges, wrapping, failures and aborts,
// and the decoding of every value.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "activex/device/Orvex.h"
#include "mbus/FormatSettings.h"
#include "tests/activex/device/ProductRig.h"

namespace {

using ovtest::ProductRig;

// Last status of a download that completed.
constexpr int32_t kDone = 1923;
// Last status of a download that failed, and the status after a refused one.
constexpr int32_t kFailed = 2000;
// Most bytes one EEPROM read asks for. A ring record is 26 bytes, so the 1008 records are 26208
// bytes.
constexpr int32_t kChunk = 98;

// The whole records read after each chunk of a download from record 0.
std::set<int32_t> chunkStatuses(int32_t bytes) {
    // 0 is the status before the first chunk arrives.
    std::set<int32_t> statuses = {0};
    // The loop runs one step past the last full chunk so that the short final chunk is counted.
    // For 26208 bytes, reads 98 and 196 give 3 and 7 records, and read 26264 clamps to 26208,
    // giving 1008.
    for (int32_t read = kChunk; read < bytes + kChunk; read += kChunk) statuses.insert(std::min(read, bytes) / 26);
    return statuses;
}

// Value 1 to 7 of ring record i as the store should decode it under the ring's selection.
TVariant expectedValue(size_t i, int32_t value) {
    // Only value 5 uses the peak time.
    const sim::DatalogPeakTime t = sim::datalogPeakTime(i);
    switch (value) {
    case 1: return TVariant::R4(sim::datalogPower(i));
    case 2: return TVariant::R4(sim::datalogFlow(i));
    // The energy value decodes as a hex string, not a number.
    case 3: return TVariant::BStr(sim::toHex(sim::datalogEnergy(i)));
    case 4: return TVariant::BStr(std::to_string(sim::datalogTimeOverThreshold(i)));
    case 5: return TVariant::Date(EncodeDateTime(t.year, t.month, t.day, t.hour, t.minute));
    case 6: return TVariant::BStr("");
    // Value 7, the error word, is the default case.
    default: return TVariant::I4(sim::datalogErrorWord(i));
    }
}

class OrvexDatalogTest : public testing::Test {
protected:
    // Store record r holds ring record i, value for value.
    void expectRecord(int32_t r, size_t i) {
        // ASSERT stops at the first mismatch so that one bad record doesn't flood the log.
        for (int32_t value = 1; value <= DataLogValueCount; ++value)
            ASSERT_EQ(orvex.DATALOG_GetRecordValue(r, value), expectedValue(i, value))
                << "store record " << r << ", ring record " << i << ", value " << value;
    }

    ProductRig rig;
    // Declared after rig, so it binds to the rig's device object once the rig is built.
    TOrvex& orvex = rig.orvex;
};

TEST_F(OrvexDatalogTest, ReadRecordsReadsTheRingInChunksAndCountsEveryByte) {
    // The reader drives the model the device object owns, as its download thread does.
    const TOrvex::TModelView model = orvex.LockModel();
    // The model view is const, but the reader writes progress and the abort flag into the context.
    auto& context = const_cast<TOrvexVariables&>(model.Context);
    TDLArea store;
    TDataloggingDownloadThread reader(&store, const_cast<TEEPROM*>(model.Eeprom), &context);
    // Progress and abort are cleared so that the reader starts as a fresh download would.
    context.DownloadProgress = 0;
    context.DownloadAbort = false;
    EXPECT_EQ(reader.ReadRecords(0, 1007), sim::toHex(sim::datalogRing()));
    // The reader alone leaves the status at the count of whole records, 1008, not kDone.
    EXPECT_EQ(orvex.DATALOG_DownloadStatus(), 1008);

    const std::vector<sim::Bytes> reads = rig.eepromReads();
    // 26208 / 98 rounds up to 268 reads.
    ASSERT_EQ(reads.size(), 268u);
    int32_t address = sim::kDatalogAddress;
    for (size_t n = 0; n < reads.size(); ++n) {
        // The last read takes only the remainder: 26208 - 267 * 98 = 42 bytes.
        const int32_t count = n + 1 < reads.size() ? kChunk : 26208 - 267 * kChunk;
        // Each read frame is the byte count, then the address low byte first.
        ASSERT_EQ(reads[n], (sim::Bytes{static_cast<uint8_t>(count), static_cast<uint8_t>(address),
                                        static_cast<uint8_t>(address >> 8)}))
            << "read " << n;
        // Each read starts where the last one ended, so the ring is read without gaps or overlaps.
        address += count;
    }
}

TEST_F(OrvexDatalogTest, FullRingClimbsInWholeChunksThenEndsDoneAndEveryValueDecodes) {
    ASSERT_TRUE(orvex.DATALOG_Download(0, 1007));
    const std::vector<int32_t> seen = rig.awaitEnd();
    ASSERT_EQ(seen.back(), kDone);
    const std::set<int32_t> chunks = chunkStatuses(26208);
    // Every status except the final kDone must fall on a chunk boundary and rise strictly.
    for (size_t n = 0; n + 1 < seen.size(); ++n) {
        EXPECT_EQ(chunks.count(seen[n]), 1u) << seen[n];
        if (n > 0) {
            EXPECT_GT(seen[n], seen[n - 1]);
        }
    }
    EXPECT_EQ(rig.eepromReads().size(), 268u);

    // Values decode only under the ring's selection, so it is set before reading them back.
    orvex.DATALOG_SetConfig(sim::kDatalogSelection);
    for (size_t i = 0; i < sim::kDatalogRecords; ++i) expectRecord(static_cast<int32_t>(i), i);
    // The error word is read as signed, so this record gives a negative value.
    EXPECT_EQ(orvex.DATALOG_GetRecordValue(sim::kDatalogNegativeRecord, 7), TVariant::I4(-32767));
    // Records outside 0..1007 give I4(0).
    for (int32_t record : {-1, 1008}) EXPECT_EQ(orvex.DATALOG_GetRecordValue(record, 1), TVariant::I4(0));
    // Value numbers outside 1..7 give an empty string.
    for (int32_t value : {0, 8}) EXPECT_EQ(orvex.DATALOG_GetRecordValue(0, value), TVariant::BStr(""));
}

TEST_F(OrvexDatalogTest, WrappingRangesStartAtFrom) {
    struct Case {
        int32_t from;
        int32_t to;
        int32_t records;
    };
    // The range wraps when to is below from. 1000..10 is 8 + 11 = 19 records, 1006..-2 is 2, and
    // 500..499 or 0..-1 is the whole ring.
    const Case cases[] = {{500, 499, 1008}, {0, -1, 1008}, {1000, 10, 19}, {1006, -2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        ASSERT_TRUE(orvex.DATALOG_Download(c.from, c.to));
        ASSERT_EQ(rig.awaitEnd().back(), kDone);
        orvex.DATALOG_SetConfig(sim::kDatalogSelection);
        // Store record r holds ring record (from + r) % 1008. For 1000..10, record 18 maps to 1018
        // % 1008 = 10.
        for (int32_t r : {0, c.records - 1}) expectRecord(r, static_cast<size_t>((c.from + r) % 1008));
        // 500 + 508 = 1008, so the wrap lands on ring record 0.
        if (c.from == 500) expectRecord(508, 0);
        // The first record past the range is empty.
        EXPECT_EQ(orvex.DATALOG_GetRecordValue(c.records, 7), TVariant::I4(0));
    }
}

TEST_F(OrvexDatalogTest, RangesOutsideTheRingFailAtOnceWithoutTraffic) {
    const size_t heard = rig.meter.receivedFrames().size();
    // Each range has from outside 0..1007 or to equal to 1008.
    const std::pair<int32_t, int32_t> ranges[] = {{-1, -1}, {0, 1008}, {1008, 3}, {5, 1008}, {-1, 5}};
    for (const auto& [from, to] : ranges) {
        SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to));
        // Download still accepts the call, and the failure shows only in the status.
        ASSERT_TRUE(orvex.DATALOG_Download(from, to));
        EXPECT_EQ(rig.awaitEnd().back(), kFailed);
        EXPECT_EQ(orvex.DATALOG_GetRecordValue(0, 7), TVariant::I4(0));
    }
    // None of the ranges sent a frame to the meter.
    EXPECT_EQ(rig.meter.receivedFrames().size(), heard);
}

TEST_F(OrvexDatalogTest, AFailedChunkFailsTheWholeDownloadAndStoresNothing) {
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        int failedRead;  // of the download's reads, from 1
        int reads;       // that the download makes
    };
    // 1000..1007 reads 98, 98 and 12 bytes, and 0..10 reads 98, 98 and 90. So reads 4 to 6 are the
    // second part.
    const Case cases[] = {
        {"the last chunk of a plain range", 0, 1007, 268, 268},
        {"the first chunk", 0, 1007, 1, 1},
        // 1000..1007 is 208 bytes (3 reads), 0..10 is 286 bytes (3 reads).
        {"the second part of a wrapping range", 1000, 10, 5, 5},
        {"the last chunk of the second part", 1000, 10, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ProductMeterFaults faults;
        faults.failEepromRead = c.failedRead;
        // Retries of the failing read fail as well.
        faults.failLaterEepromReads = true;
        rig.meter.setFaults(faults);
        const size_t before = rig.eepromReads().size();
        ASSERT_TRUE(orvex.DATALOG_Download(c.from, c.to));
        EXPECT_EQ(rig.awaitEnd().back(), kFailed);
        EXPECT_EQ(orvex.DATALOG_GetRecordValue(0, 7), TVariant::I4(0));
        // A failed read is retried by the M-Bus layer; its chunk ends the download.
        const std::vector<sim::Bytes> reads = rig.eepromReads();
        // Retries repeat frames, so the total read count can exceed c.reads.
        EXPECT_GE(reads.size() - before, static_cast<size_t>(c.reads));
        // Distinct frames count the chunks asked for. Equality shows that no chunk after the
        // failing one was requested.
        EXPECT_EQ(std::set<sim::Bytes>(reads.begin() + static_cast<long>(before), reads.end()).size(),
                  static_cast<size_t>(c.reads));
    }
}

TEST_F(OrvexDatalogTest, AnAbortInTheSecondPartFailsTheDownload) {
    // The first chunk of the second part goes unanswered once, so the M-Bus
    // layer waits for its retry: the abort comes meanwhile.
    sim::ProductMeterFaults faults;
    // Only read 4 fails, and its retry would succeed.
    faults.failEepromRead = 4;
    rig.meter.setFaults(faults);
    ASSERT_TRUE(orvex.DATALOG_Download(1000, 10));
    while (rig.eepromReads().size() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    orvex.DATALOG_AbortDownload();
    EXPECT_EQ(rig.awaitEnd().back(), kFailed);
    EXPECT_EQ(orvex.DATALOG_GetRecordValue(0, 7), TVariant::I4(0));
    const std::vector<sim::Bytes> reads = rig.eepromReads();
    // No chunk after the aborted one was requested.
    EXPECT_EQ(std::set<sim::Bytes>(reads.begin(), reads.end()).size(), 4u);
}

// A radio module has no EEPROM map, so Download refuses just as it does with no product.
TEST(OrvexDatalogNoProductTest, DownloadNeedsAProductWithAnEepromMap) {
    ovtest::RecordingClock clock;
    const platform::ScopedClock scoped(clock);
    ovtest::PseudoTerminal pty;
    sim::ProductMeterConfig radio;
    radio.productType = sim::kRadioModuleType;
    sim::SimProductMeter meter(radio);
    platform::setComPortPath(ovtest::kRigPort, pty.slavePath());
    meter.start(pty.masterFd());
    TOrvex orvex;
    // The first pass runs before any connection, the second with the radio module connected.
    for (const bool radioConnected : {false, true}) {
        SCOPED_TRACE(radioConnected ? "radio module" : "no product");
        if (radioConnected) {
            ASSERT_EQ(orvex.CreateDirectConnection(2400, ovtest::kRigPort), DIRECTCONNECTION_OK);
            ASSERT_EQ(orvex.WRX_Connect(), CONNECT_OK);
        }
        // A refusal returns false, sets the failed status and takes no download thread.
        EXPECT_FALSE(orvex.DATALOG_Download(0, 1007));
        EXPECT_EQ(orvex.DATALOG_DownloadStatus(), kFailed);
        EXPECT_FALSE(orvex.LockModel().DownloadThreadHeld);
        orvex.DATALOG_SetConfig(sim::kDatalogSelection);
        EXPECT_EQ(orvex.DATALOG_GetRecordValue(0, 1), TVariant::I4(0));
    }
    // Disconnects before closing the port, and stops the meter last.
    orvex.Disconnect();
    orvex.TerminateDirectConnection();
    meter.stop();
}

}  // namespace
