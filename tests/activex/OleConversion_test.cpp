// Windows-1252 and UTF-8 conversions of the control's boundary.
#include "activex/OleConversion.h"

#include <gtest/gtest.h>

TEST(OleConversionTest, Windows1252BothWays) {
    struct Case {
        const char* what;
        std::u16string wide;
        std::string ansi;
    };
    const Case toAnsi[] = {
        {"ASCII", u"Abc 1;", "Abc 1;"},
        {"Latin-1 letters", u"\u00E9\u00FF\u00A0", "\xE9\xFF\xA0"},
        {"80 to 9F are letters and signs", u"\u20AC\u0152\u2122\u0178\u017E", "\x80\x8C\x99\x9F\x9E"},
        {"the undefined bytes keep their value", u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
        {"no code: one ? per character", u"\u0416\u4E2D\U0001F600x", "???x"},
        {"a lone surrogate", u"a\xD800z", "a?z"},
    };
    for (const Case& c : toAnsi) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToAnsi(BSTR(c.wide)), c.ansi);
    }
    // A null BSTR converts to an empty string.
    EXPECT_EQ(ToAnsi(BSTR()), "");
    // Every byte comes back.
    for (int b = 1; b < 256; ++b) {
        // Bytes 1 to 255, the undefined ones included, must come back unchanged through FromAnsi
        // and then ToAnsi.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(ToAnsi(FromAnsi(one)), one) << b;
    }
    EXPECT_EQ(FromAnsi("\x80\x8C\xE9").text(), u"\u20AC\u0152\u00E9");
    // An empty input still yields a non-null BSTR.
    EXPECT_FALSE(FromAnsi("").isNull());
}

TEST(OleConversionTest, Utf8ForPaths) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"ASCII", "/tmp/a b", u"/tmp/a b"},
        {"two and three bytes", "Produits-\xC3\xA9\xE2\x82\xAC", u"Produits-\u00E9\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FromUtf8(c.utf8).text(), c.wide);
        EXPECT_EQ(ToUtf8(BSTR(c.wide)), c.utf8);
    }
    // A sequence cut short at the end of the input gives a single U+FFFD.
    EXPECT_EQ(FromUtf8("a\xC3").text(), u"a\uFFFD");        // cut sequence
    // An overlong encoding is rejected byte by byte, so two bytes give two U+FFFD.
    EXPECT_EQ(FromUtf8("\xC0\xAF").text(), u"\uFFFD\uFFFD");  // overlong
    // A lone low surrogate becomes U+FFFD, written as three UTF-8 bytes.
    EXPECT_EQ(ToUtf8(BSTR(u"\xDC00")), "\xEF\xBF\xBD");
}
