#pragma once
// The class library's message-dialog buttons, modal results and glyph types,
// as the message dialog and its callers pass them.
#include <cstdint>
#include <initializer_list>

enum TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp
};

// A set of buttons.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons) bits_ |= Bit(b);
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & Bit(b)) != 0; }
    constexpr int Count() const {
        int n = 0;
        for (uint16_t v = bits_; v != 0; v &= v - 1) ++n;
        return n;
    }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    static constexpr uint16_t Bit(TMsgDlgBtn b) { return uint16_t(1u << b); }
    uint16_t bits_ = 0;
};

// Modal results.
enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

// Glyph of a message: 0 warning, 1 error, 2 information, 3 confirmation, 4 message.
using TGlyphType = uint8_t;
enum : TGlyphType { gtWarning = 0, gtError = 1, gtInformation = 2, gtConfirmation = 3, gtMessage = 4 };
