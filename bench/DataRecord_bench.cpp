// Decoding of the data-record block of an RSP_UD answer: the time shown per
// iteration is the time per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "mbus/DataRecord.h"
#include "mbus/MBusTexts.h"

namespace {

// Twenty records of a heat meter: identification, counters, flows,
// temperatures, dates, storage and tariff values, a plain-text VIF and
// manufacturer data at the end.
const std::string kBlock =
    "0C78 78563412"             // fabrication number, BCD8
    "0406 2C010000"             // energy, INT4
    "0C14 78563412"             // volume, BCD8
    "0B2D 563412"               // power, BCD6
    "0B3B 341200"               // volume flow, BCD6
    "0A5A 3412"                 // flow temperature, BCD4
    "0A5E 3412"                 // return temperature, BCD4
    "0B61 341200"               // temperature difference, BCD6
    "046D 1E0E2F16"             // date and time, type F
    "4C06 78563412"             // energy, storage 1
    "4C14 78563412"             // volume, storage 1
    "426C 1F13"                 // date of storage 1, type G
    "8C1006 78563412"           // energy, tariff 1
    "05FB08 0000803F"           // energy in GJ, REAL4
    "01FD17 05"                 // error flags, INT1
    "0DFD11 03 434241"          // customer, text
    "04843B 05000000"           // energy with a VIFE
    "047C03434241 05000000"     // plain-text VIF
    "07FD61 FFFFFFFFFFFFFFFF"   // cumulation counter, INT8
    "0F 010203040506";          // manufacturer data

std::string Compact(std::string text) {
    std::erase(text, ' ');
    return text;
}

void DecodeFrame(benchmark::State& state, int mainUnits) {
    const std::string block = Compact(kBlock);
    const auto texts = TMBusTextTable::BuiltIn();
    TDataRecordOptions options;
    options.RemoveMultiplier = 1;
    options.VIFMainUnits = mainUnits;
    TDataRecordList records;
    int32_t count = 0;
    for (auto _ : state) {
        TDataRecordDecoder decoder(records, count, *texts, options);
        decoder.ProcessDataRecords(block);
        benchmark::DoNotOptimize(records.data());
    }
    if (count != 20) state.SkipWithError("the frame did not give 20 records");
    state.SetLabel("per frame of " + std::to_string(count) + " records");
}

void BM_DecodeRspUd(benchmark::State& state) { DecodeFrame(state, 0); }
void BM_DecodeRspUdMainUnits(benchmark::State& state) { DecodeFrame(state, 1); }

}  // namespace

BENCHMARK(BM_DecodeRspUd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRspUdMainUnits)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
