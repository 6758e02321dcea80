// The settings of the meter's own modem: calling on or off with the date of
// the next call, the call-back number and the alert number, each a maker
// command of the 51 0F family.
#include <string>

#include "activex/device/CommandData.h"
#include "activex/device/Orvex.h"
#include "mbus/ConversionTools.h"

namespace {

constexpr size_t PhoneNumberLength = 25;
constexpr size_t FirstPartLength = 13;
// Years that a type F date holds.
constexpr int FirstTypeFYear = 2000;
constexpr int LastTypeFYear = 2127;

// The country as three decimal digits, each sent as its character code;
// empty when it does not fit three digits.
std::string CountryHex(int32_t CountryCode) {
    if (CountryCode < 0 || CountryCode > 999) return "";
    return BytesToHex(PadLeft(std::to_string(CountryCode), "0", 3));
}

// The number padded on the left with spaces to 25 characters, or cut to its first 25.
std::string PhoneNumberText(const std::string& PhoneNumber) {
    return PadLeft(PhoneNumber.substr(0, PhoneNumberLength), " ", PhoneNumberLength);
}

}  // namespace

bool TOrvex::MODEM_SetCallDate(int32_t ModemActivation, TDateTime CallDate) {
    const int year = DecodeDateTime(CallDate).Year;
    if (year < FirstTypeFYear || year > LastTypeFYear) return false;
    return SendCommand("510F04" + CommandByte(ModemActivation) + DateTimeToTypeFHex(CallDate));
}

bool TOrvex::MODEM_SetPhoneNumber(int32_t CountryCode, const std::string& PhoneNumber) {
    const std::string country = CountryHex(CountryCode);
    if (country.empty()) return false;
    const std::string number = PhoneNumberText(PhoneNumber);
    const TCallLock lock = LockCalls();
    // The second frame only follows an acknowledged first one: the meter
    // would otherwise hold the new end of the number after the old start.
    return SendCommand("510F05" + country + BytesToHex(number.substr(0, FirstPartLength))) &&
           SendCommand("510F06" + BytesToHex(number.substr(FirstPartLength)));
}

bool TOrvex::MODEM_SetAlertPhoneNumber(int32_t CountryCode, const std::string& PhoneNumber) {
    const std::string country = CountryHex(CountryCode);
    if (country.empty()) return false;
    return SendCommand("510F0B" + country + BytesToHex(PhoneNumberText(PhoneNumber)));
}
