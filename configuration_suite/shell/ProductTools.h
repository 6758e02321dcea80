#pragma once
// What the tool buttons of the tools and exploitation frames share: the
// disconnection, the product-type gate, the function check of the frame
// configuration and the product's lock.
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

// The error of a CheckProductConfigurable code other than 0: communication
// error, not in production state, interface status error, product too old.
void ConfigurableError(TApplicationVariables* variables, int code);
// "The producd will be lock." and "Do you want to continue ?" (Yes/No,
// "Warning"); true only on Yes.
bool ConfirmLock(TApplicationVariables* variables);
// Before a lock: "Product locked" for a product locked already (code 2),
// else ConfigurableError.
void LockRefused(TApplicationVariables* variables, int code);

// Locks the connected product: reads the EEPROM "DeviceSpecific" area, sets
// State_LockedState to LOCKED, writes the area back and restarts the product
// under the wait form; "Product locked" at the end. Each failure stops the
// sequence with its message; a failed write shows `writeFailedText`.
void LockProduct(TApplicationVariables* variables, const QString& writeFailedText);
