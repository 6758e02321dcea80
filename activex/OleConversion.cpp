/*
 * Converts between the control's boundary types and the device object's: UTF-16 BSTR text to and
 * from single-byte Windows-1252, UTF-16 to and from UTF-8, and VARIANT to and from TVariant. The
 * helpers in the anonymous namespace do the work: ansiByte and the 32-entry table cover the one
 * byte range where Windows-1252 and Unicode differ, appendUtf8 and appendUtf16 encode one code
 * point, and nextUtf8 decodes one while advancing an index. No state is kept beyond that constant
 * table.
 */
#include "activex/OleConversion.h"

#include <array>

namespace {

// Code points of the Windows-1252 bytes 80 to 9F; the undefined ones keep
// their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char ansiByte(char16_t c) {
    // Bytes below 0x80 and from 0xA0 to 0xFF hold the same number in both encodings, so only 0x80
    // to 0x9F needs the table; the search maps U+20AC, at index 0, back to byte 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 11 bits, e.g. U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // The code point above 0xFFFF is split into 10-bit halves, e.g. U+1F600 gives 0xF600, so
        // 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// The code point of the UTF-8 sequence at `i`, moving `i` past it; a
// malformed sequence gives the replacement character and moves one byte.
char32_t nextUtf8(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte's pattern sets the length and its payload bits; minimum is the smallest
        // code point that length may carry, checked after decoding.
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text is rejected before any continuation byte is read
    // past the end.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so each following byte is decoded again on its own.
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum 0x80, and ED A0 80 decodes to the surrogate
    // 0xD800; both give U+FFFD.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

}  // namespace

std::string ToAnsi(const BSTR& text) {
    const std::u16string& s = text.text();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A pair of surrogates is one character, so one "?".
        if (isHighSurrogate(s[i]) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) ++i;
        out += ansiByte(s[i]);
    }
    return out;
}

BSTR FromAnsi(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 0x80 to 0x9F go through the table; every other byte becomes the code point of the
        // same value.
        out += (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
    }
    return BSTR(std::move(out));
}

std::string ToUtf8(const BSTR& text) {
    const std::u16string& s = text.text();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (isHighSurrogate(c) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) {
            // A valid pair joins into one code point, e.g. D83D DE00 gives 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

BSTR FromUtf8(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    // nextUtf8 advances i by at least one byte on every call, so the loop always ends.
    for (size_t i = 0; i < text.size();) appendUtf16(out, nextUtf8(text, i));
    return BSTR(std::move(out));
}

TVariant ToDeviceVariant(const VARIANT& value) {
    switch (value.vt) {
    case VT_EMPTY: return TVariant();
    // Every integer kind is read from lVal, where OleVariant stores them all, and narrowed to the
    // kind's width.
    case VT_I2: return TVariant::I2(static_cast<int16_t>(value.lVal));
    case VT_I4: return TVariant::I4(value.lVal);
    case VT_I1: return TVariant::I1(static_cast<int8_t>(value.lVal));
    case VT_UI1: return TVariant::UI1(static_cast<uint8_t>(value.lVal));
    case VT_UI2: return TVariant::UI2(static_cast<uint16_t>(value.lVal));
    case VT_R4: return TVariant::R4(value.fltVal);
    case VT_R8: return TVariant::R8(value.dblVal);
    case VT_DATE: return TVariant::Date(value.dblVal);
    case VT_BSTR: return TVariant::BStr(ToAnsi(value.bstrVal));
    // VT_NULL, VT_BOOL, VT_ERROR and every type with VT_BYREF set land here with their raw vt.
    default: return TVariant::Unsupported(value.vt);
    }
}

VARIANT FromDeviceVariant(const TVariant& value) {
    switch (value.type()) {
    case TVarType::I2:
    case TVarType::I4:
    case TVarType::I1:
    case TVarType::UI1:
    case TVarType::UI2: return VARIANT::Int(static_cast<VARTYPE>(value.type()), value.asInt());
    case TVarType::R4: return VARIANT::R4(static_cast<float>(value.asDouble()));
    case TVarType::R8: return VARIANT::R8(value.asDouble());
    case TVarType::Date: return VARIANT::Date(value.asDouble());
    case TVarType::BStr:
    // Both text kinds become VT_BSTR, widened from Windows-1252 through FromAnsi.
    case TVarType::String: return VARIANT::Str(FromAnsi(value.asText()));
    // Any other device type gives a default VARIANT, whose vt is VT_EMPTY.
    default: return VARIANT();
    }
}
