// An answer of any bytes through the frame layer's analysis and, when it
// passes, the data-record decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVariables variables;
    TBlvMBus_CommLayer comm(&variables);
    TBlvMBus_MBusLayer layer(&variables, &comm);
    std::string hex;
    for (size_t i = 0; i < size; ++i) hex += ByteToHex(data[i]);
    variables.s_ReceivedFrameHex = hex;
    (void)layer.AnalyzeAnswer();
    return 0;
}
