/*
 * Builds the maker's own requests as long frames with C field 73 and hands each to the M-Bus layer
 * together with the kind of answer to wait for. Reads and the information frame wait for data,
 * while writes and the application reset wait for an acknowledgement. Range checks run first, and
 * a value out of range goes to RefuseFrame and returns before anything is sent. Memory requests
 * put the count byte and address word from CountAndAddress right after their CI.
 */
#include "mbus/BlvLayer.h"

#include "mbus/AdvLogging.h"
#include "mbus/ConversionTools.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"

namespace {

const std::string kSendUserData = "73";

// Both bounds are inclusive, so 255 and 65535 still pass.
bool inRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

TBlvMBus_BlvLayer::TBlvMBus_BlvLayer(TVariables* variables, TBlvMBus_MBusLayer* mbusLayer)
    : _Variables(variables), _MBusLayer(mbusLayer) {}

void TBlvMBus_BlvLayer::ApplicationReset(int subCode) {
    // The sub-code becomes the one byte after CI 50, so it must fit 0-255.
    if (!inRange(subCode, 0, 255)) {
        _MBusLayer->RefuseFrame("ApplicationReset : sub-code " + std::to_string(subCode) + " is outside 0-255");
        return;
    }
    _MBusLayer->BuildAndSendLongFrame(kSendUserData, "50" + ByteToHex(subCode),
                                      TBlvMBus_MBusLayer::TExpected::Acknowledge);
}

void TBlvMBus_BlvLayer::ReadRAM(int length, int address) { ReadMemory("A1", length, address); }

void TBlvMBus_BlvLayer::ReadEEPROM(int length, int address) { ReadMemory("A2", length, address); }

void TBlvMBus_BlvLayer::WriteRAM(int address, const std::string& dataHex) { WriteMemory("A3", address, dataHex); }

void TBlvMBus_BlvLayer::WriteEEPROM(int address, const std::string& dataHex) { WriteMemory("A4", address, dataHex); }

void TBlvMBus_BlvLayer::ReadMemory(const std::string& ciField, int length, int address) {
    // The length fills the one-byte count field and the address fills a two-byte word, which sets
    // the bounds checked here.
    if (!inRange(length, 0, 255) || !inRange(address, 0, 65535)) {
        _MBusLayer->RefuseFrame("Memory read : length " + std::to_string(length) + " or address " +
                                std::to_string(address) + " out of range");
        return;
    }
    _MBusLayer->BuildAndSendLongFrame(kSendUserData, ciField + CountAndAddress(length, address),
                                      TBlvMBus_MBusLayer::TExpected::Data);
}

void TBlvMBus_BlvLayer::WriteMemory(const std::string& ciField, int address, const std::string& dataHex) {
    if (!inRange(address, 0, 65535)) {
        _MBusLayer->RefuseFrame("Memory write : address " + std::to_string(address) + " out of range");
        return;
    }
    // Data over 249 bytes or not whole hexadecimal bytes: the M-Bus layer refuses the body.
    const int count = static_cast<int>(dataHex.size() / 2);
    // The count comes from the text length: "0A0B0C" gives 3. An odd-length string is rounded
    // down, so "ABC" gives 1. The hex data is appended after the count and address as given.
    _MBusLayer->BuildAndSendLongFrame(kSendUserData, ciField + CountAndAddress(count, address) + dataHex,
                                      TBlvMBus_MBusLayer::TExpected::Acknowledge);
}

std::string TBlvMBus_BlvLayer::CountAndAddress(int count, int address) {
    // Count byte first, then the address word, in the form ByteToHex and WordToHexSwapped produce.
    return ByteToHex(count) + WordToHexSwapped(address);
}

void TBlvMBus_BlvLayer::BlvInformationFrame() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "BlvInformationFrame");
    BlvSpecialFrame("A6", TBlvMBus_MBusLayer::TExpected::Data);
    Log(logger, LogCategory::Functions, "BlvInformationFrame end");
}

void TBlvMBus_BlvLayer::BlvSpecialFrame(const std::string& blvCode, TBlvMBus_MBusLayer::TExpected expected) {
    TAdvLogging* logger = _Variables->s_Logger;
    LogValue(logger, LogCategory::Functions, "BlvSpecialFrame : BlvCode", blvCode);
    // blvCode is the whole body after the C field; it has no range check here.
    _MBusLayer->BuildAndSendLongFrame(kSendUserData, blvCode, expected);
    Log(logger, LogCategory::Functions, "BlvSpecialFrame end");
}
