// The display-configuration catalogue dc.xml of any content, looked up for
// every model; each configuration found is found again by its fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "configuration_suite/configuration/DisplayConfigurations.h"
#include "tests/fuzz/FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ovtest::TempFolder& programFolder = StartFuzzApplication();
    programFolder.write("dc.xml", std::string(reinterpret_cast<const char*>(data), size));
    TDisplayConfigurations configurations;
    for (const int productType : {0, 1, 2, 5}) {
        const int count = configurations.SeekConfigurations(productType, productType == 2, 1500);
        if (count != configurations.GetCount()) std::abort();
        for (int i = 0; i < count; ++i) {
            const TDisplayConfiguration c = configurations.GetConfiguration(i);
            if (configurations.CheckConfiguration(c.EnergyDecimals, c.VolumeDecimals, c.EnergyUnit, c.FDiv) < 0)
                std::abort();
        }
    }
    return 0;
}
