#pragma once
// Conversions between the boundary types and the device object's types:
// UTF-16 strings and the control's 8-bit texts (Windows-1252 both ways),
// UTF-16 and UTF-8 for file-system paths, and variants.
#include <string>

#include "activex/OleTypes.h"
#include "activex/device/AreaVariable.h"

// A null string reads as empty. A character without a Windows-1252 code
// becomes "?"; the five bytes that code page leaves undefined (81, 8D, 8F,
// 90, 9D) map to the code points of the same value, both ways.
std::string ToAnsi(const BSTR& text);
BSTR FromAnsi(const std::string& text);

// Paths: UTF-8 on the file system. Malformed UTF-8 reads as U+FFFD, an
// unpaired surrogate writes as U+FFFD.
std::string ToUtf8(const BSTR& text);
BSTR FromUtf8(const std::string& text);

// VARIANT_BOOL out: 1 or 0.
inline VARIANT_BOOL ToVariantBool(bool value) { return value ? 1 : 0; }

// The variant handed to the device object: same type number and value, texts
// in Windows-1252. A by-reference variant or a type the device object does
// not know keeps its type number without a value, so the operation judges it.
TVariant ToDeviceVariant(const VARIANT& value);
// The caller's copy of a device value; 8-bit texts become BSTR variants.
VARIANT FromDeviceVariant(const TVariant& value);
