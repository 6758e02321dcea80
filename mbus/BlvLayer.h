#pragma once
// The maker's own frames: memory read and write, information frame,
// application reset and a free frame, each an SND_UD long frame (C 73) to the
// current primary address sent through the M-Bus layer. An argument out of
// range ends the exchange with ANSWER_NONE and ERR_INTERNAL_ERROR and sends
// nothing.
#include <string>

#include "mbus/MBusLayer.h"

class TVariables;

class TBlvMBus_BlvLayer {
public:
    TBlvMBus_BlvLayer(TVariables* variables, TBlvMBus_MBusLayer* mbusLayer);
    TBlvMBus_BlvLayer(const TBlvMBus_BlvLayer&) = delete;
    TBlvMBus_BlvLayer& operator=(const TBlvMBus_BlvLayer&) = delete;

    // Selects the telegram of the next read-out (CI 50); sub-code 0-255.
    void ApplicationReset(int subCode);
    // CI A1 / A2: `length` bytes (0-255) from `address` (0-65535).
    void ReadRAM(int length, int address);
    void ReadEEPROM(int length, int address);
    // CI A3 / A4: the bytes of `dataHex` from `address` (0-65535).
    void WriteRAM(int address, const std::string& dataHex);
    void WriteEEPROM(int address, const std::string& dataHex);
    // CI A6, answered with data.
    void BlvInformationFrame();
    // The CI and data given, sent unchanged; any answer ends the exchange
    // unless another kind is expected.
    void BlvSpecialFrame(const std::string& blvCode,
                         TBlvMBus_MBusLayer::TExpected expected = TBlvMBus_MBusLayer::TExpected::AnyAnswer);

    // Count and address as a memory request carries them after its CI, and as
    // the meter's read answer echoes them before the bytes.
    static std::string CountAndAddress(int count, int address);

private:
    void ReadMemory(const std::string& ciField, int length, int address);
    void WriteMemory(const std::string& ciField, int address, const std::string& dataHex);

    TVariables* _Variables;
    TBlvMBus_MBusLayer* _MBusLayer;
};
