#pragma once
// Context record of one device object, handed to the memory map, its areas and
// variables, the correction grids and the data-log download.
#include <atomic>
#include <cstdint>
#include <memory>

#include "activex/OrvexTypes.h"
#include "activex/device/ProductParameters.h"

class TOrvex;

struct TOrvexVariables {
    // Parameters of the connected product: created by Connect, freed by Disconnect.
    std::unique_ptr<TProductParameters> Parameters;
    // The owning device object: the facade for requests and for the waits.
    TOrvex* Bus = nullptr;
    // Outcome of the last failed variable lookup.
    int32_t ReadStatus = READSTATUS_OK;
    // Shared with the data-log download thread.
    std::atomic<int32_t> DownloadProgress{0};
    std::atomic<bool> DownloadAbort{false};
    // "FlowmeterType" read after the flow-meter flash command.
    int32_t FlowmeterType = 0;
};
