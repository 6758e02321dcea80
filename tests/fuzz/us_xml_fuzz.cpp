// The pulse-weight catalogue us.xml of any content, looked up for a few
// nominal flows and pulse weights.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "configuration_suite/configuration/FrameRBU_Ultrax.h"
#include "tests/fuzz/FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ovtest::TempFolder& programFolder = StartFuzzApplication();
    static TFrameRBU_Ultrax* const frame = new TFrameRBU_Ultrax(nullptr);
    programFolder.write("us.xml", std::string(reinterpret_cast<const char*>(data), size));
    for (const int qp : {600, 1500, 2500})
        for (const int pulseWeight : {10, 25, 1000}) (void)frame->SeekUltraxConfiguration(qp, pulseWeight);
    return 0;
}
