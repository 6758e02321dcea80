#pragma once
// Secondary selection, address writes, baud-rate switch and scans of the
// M-Bus layer. The operations are members of TBlvMBus_MBusLayer
// (mbus/MBusLayer.h) and are defined in MBusSelection.cpp.
#include <cstdint>

// Outcome of a secondary selection.
enum TSelectResult : int32_t {
    SELECT_ACKNOWLEDGED = 0,
    SELECT_COLLISION = 1,  // something answered, but not one clean acknowledgement
    SELECT_NO_ANSWER = 2,
};
