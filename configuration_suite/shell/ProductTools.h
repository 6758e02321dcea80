#pragma once
// What the tool buttons of the tools and exploitation frames share: the
// disconnection, the product-type gate and the function check of the frame
// configuration.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

class TApplicationVariables;
class TConnectedProduct;

// Disconnects and shows the splash frame; on failure the plain "Error" box.
// `trace` is the handler's entry trace.
bool DisconnectProduct(TApplicationVariables* variables, const char* trace);

// The types a button refuses, by the button's object name; a button not in
// the table serves every type.
using TProductGate = std::map<QString, std::function<bool(const TConnectedProduct&)>>;

// True when the button serves the connected product; otherwise shows "Not
// available for this type of product" and nothing is sent to the product.
bool GatePasses(TApplicationVariables* variables, const TProductGate& gate, const QString& button);

// Function switches of Mbus_FrameConfig: a set bit means the function is off.
constexpr uint64_t kTariffOff = 0xF000;
constexpr uint64_t kPeaksOff = 0x10000;
constexpr uint64_t kBonusOff = 0x20000;
constexpr uint64_t kDataLoggingOff = 0x1000000;

// Reads the EEPROM "DeviceSpecific" area and its Mbus_FrameConfig; true when
// none of the bits of `offMask` is set. A failed read (or a value that is not
// a decimal number) shows the communication error, a set bit the message of
// string `offMessage`.
bool FunctionActivated(TApplicationVariables* variables, uint64_t offMask, int offMessage);
