#pragma once
// The kind of answer error kept by the communication library; the control
// hands it to hosts as the result of MBUS_SelectFrame and MBUS_REQUD2. Stored
// one value at a time, never combined.
#include <cstdint>

enum TOrvexReceiveError : int32_t {
    ERR_NOERROR = 0,
    ERR_TIMEOUT = 1,
    ERR_CHECKSUM = 2,
    ERR_STARTSIGN = 4,
    ERR_STOPSIGN = 8,
    ERR_LENGTH = 16,
    ERR_FRAME = 32,
    ERR_INTERNAL_ERROR = 64,
};
