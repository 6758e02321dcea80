// A data-record block of any bytes through the decoder, under the switches
// the first byte sets (multiplier removal, main units, decimals).
#include <cstddef>
#include <cstdint>
#include <string>

#include "mbus/ConversionTools.h"
#include "mbus/DataRecord.h"
#include "mbus/MBusTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TDataRecordOptions options;
    options.RemoveMultiplier = data[0] & 1;
    options.VIFMainUnits = (data[0] >> 1) & 1;
    options.Decimals = (data[0] >> 2) & 7;
    std::string hex;
    for (size_t i = 1; i < size; ++i) hex += ByteToHex(data[i]);
    TDataRecordList records;
    int32_t recordNumber = 0;
    TDataRecordDecoder decoder(records, recordNumber, *TMBusTextTable::BuiltIn(), options);
    (void)decoder.ProcessDataRecords(hex);
    return 0;
}
