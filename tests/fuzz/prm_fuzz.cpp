// The .prm reader on any file: it either reads or raises its conversion error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "activex/OrvexTypes.h"
#include "activex/device/ProductParameters.h"
#include "tests/common/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ovtest::TempFolder folder("ovis-fuzz-");
    // The input is written under the same identifiers and product type that the reader is given
    // below, so the reader finds it in folder.slashed(). The file is overwritten on every run.
    folder.write(TProductParameters::FileName("11", "25", PRODUCTTYPE_STANDARD),
                 std::string(reinterpret_cast<const char*>(data), size));
    try {
        const TProductParameters parameters("11", "25", PRODUCTTYPE_STANDARD, folder.slashed());
        // Asks for a description for every error type from ERROR_INTERNAL to FLOW_ACQ_TREAT_BITS,
        // each with 16 bit positions. Only EConvertError is caught, so any other exception ends
        // the run.
        for (int32_t type = ERROR_INTERNAL; type <= FLOW_ACQ_TREAT_BITS; ++type)
            for (int32_t bit = 0; bit < 16; ++bit) (void)parameters.GetErrorDescription(type, bit);
    } catch (const EConvertError&) {
    }
    return 0;
}
