/*
 * Checks the INI reader and writer. Most tests load one shared text, then query strings, integers,
 * and the order of sections and keys. The write tests check that a write replaces the first
 * matching key or appends a new key or section. A file test loads a large file with no final line
 * break, then shows that failed loads leave the earlier contents in place. The last test renders
 * text and reads it back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "tests/common/TempFolder.h"

namespace {

using platform::IniFile;

// Mixes CRLF and LF line endings. Each line targets one parsing rule that the cases check: padded
// key and value, a duplicate key differing only in case, a line without "=", a comment, a key
// before any section, several integer forms, and "[general]" reappearing later in other case.
const char* const kText =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[General]\r\n"
    "  Name =  Meter 1  \r\n"
    "name=second wins never\r\n"
    "Empty=\r\n"
    "Equals=a=b\r\n"
    "no equals sign\r\n"
    "; Commented=1\r\n"
    "Dec=42\n"
    "Neg=-17\n"
    "Hex=0x1F\n"
    "Dollar=$ff\n"
    "Pattern=$FFFFFFFF\n"
    "Junk=12abc\n"
    "TwoPrefixes=0x0x10\n"
    "Big=4294967296\n"
    "Blank=   \n"
    "[ Second ]\n"
    "Key=other\n"
    "[general]\n"
    "Late=continued\n";

TEST(IniFile, ReadStringCases) {
    IniFile ini;
    ini.loadFromText(kText);
    struct Case { const char* section; const char* key; const char* expected; };
    const Case cases[] = {
        {"General", "Name", "Meter 1"},        // trimmed key and value
        {"GENERAL", "NAME", "Meter 1"},        // no case; first of two equal keys wins
        {"General", "Empty", ""},              // present and empty
        {"General", "Equals", "a=b"},          // only the first "=" splits
        {"General", "Commented", "dflt"},      // comment lines are no keys
        {"General", "no equals sign", "dflt"},
        {"General", "orphan", "dflt"},         // keys before any section are dropped
        {"Second", "Key", "other"},            // section names trimmed
        {"General", "Late", "continued"},      // a repeated section continues the first
        {"Missing", "Name", "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(c.section, c.key, "dflt"), c.expected);
    }
    EXPECT_TRUE(ini.valueExists("general", "empty"));
    EXPECT_FALSE(ini.valueExists("general", "Commented"));
    EXPECT_TRUE(ini.sectionExists("SECOND"));
    EXPECT_FALSE(ini.sectionExists("Third"));
    // Sections come in first-seen order. The later "[general]" merges into "General", which keeps
    // its first spelling, so only two sections remain.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"General", "Second"}));
    // Keys keep file order, and "Late" from the repeated section goes at the end. The duplicate
    // "name", the comment and the line without "=" do not appear.
    EXPECT_EQ(ini.sectionKeys("general"),
              (std::vector<std::string>{"Name", "Empty", "Equals", "Dec", "Neg", "Hex", "Dollar", "Pattern", "Junk", "TwoPrefixes",
                                        "Big", "Blank", "Late"}));
}

TEST(IniFile, ReadIntegerCases) {
    IniFile ini;
    ini.loadFromText(kText);
    struct Case { const char* key; int expected; };
    // Decimal, negative, "0x" and "$" forms all parse, and "$FFFFFFFF" wraps to -1 as a 32-bit
    // pattern. These give the default -5: trailing junk, a doubled prefix, 4294967296 (2^32,
    // beyond 32 bits), blank text, empty text, non-numeric text, and an absent key.
    const Case cases[] = {
        {"Dec", 42}, {"Neg", -17}, {"Hex", 31}, {"Dollar", 255}, {"Pattern", -1},
        {"Junk", -5}, {"TwoPrefixes", -5}, {"Big", -5}, {"Blank", -5}, {"Empty", -5}, {"Name", -5}, {"Absent", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readInteger("General", c.key, -5), c.expected);
    }
}

TEST(IniFile, WriteStringReplacesFirstOrAppends) {
    IniFile ini;
    ini.loadFromText("[A]\nk=1\nK=2\n");
    // Section "a" and key "K" match "A" and the first "k" without regard to case. The key keeps
    // its spelling "k", and the duplicate "K=2" does not remain as a separate key.
    ini.writeString("a", "K", "changed");
    ini.writeString("a", "new", "x");
    // Writing to a missing section appends that section after the existing ones.
    ini.writeString("B", "k", "y");
    EXPECT_EQ(ini.readString("A", "k", ""), "changed");
    EXPECT_EQ(ini.sectionKeys("A"), (std::vector<std::string>{"k", "new"}));
    EXPECT_EQ(ini.readString("b", "K", ""), "y");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "B"}));
}

TEST(IniFile, LoadReplacesAndClearEmpties) {
    IniFile ini;
    ini.loadFromText("[A]\nk=1\n");
    // A second load replaces everything rather than merging, so "A" is gone.
    ini.loadFromText("[B]\nk=2\n");
    EXPECT_FALSE(ini.sectionExists("A"));
    ini.clear();
    EXPECT_TRUE(ini.sections().empty());
}

TEST(IniFile, LoadFromFileReadsWholeFileAndKeepsContentOnFailure) {
    const ovtest::TempFolder dir("ovis-ini-test-");
    std::string text = "[Big]\n";
    // About 5000 lines plus a last line without a line break. Reading "Key4999" and "Last" shows
    // the whole file was parsed.
    for (int i = 0; i < 5000; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "Last=end";  // no final line break
    const std::string path = dir.write("big.ini", text);
    IniFile ini;
    ASSERT_TRUE(ini.loadFromFile(path));
    EXPECT_EQ(ini.readInteger("Big", "Key4999", -1), 4999);
    EXPECT_EQ(ini.readString("Big", "Last", ""), "end");
    std::remove(path.c_str());

    // Both failed loads return false and keep the contents loaded before, as the check that
    // follows confirms.
    EXPECT_FALSE(ini.loadFromFile(path));  // gone
    EXPECT_FALSE(ini.loadFromFile(dir.str()));  // a folder
    EXPECT_EQ(ini.readString("Big", "Last", ""), "end");
}

TEST(IniFile, ToTextRendersSectionsInOrderAndReadsBack) {
    IniFile ini;
    EXPECT_EQ(ini.toText(), "");
    ini.writeString("Product", "NumSerie", "00001234");
    ini.writeString("Frequence", "FreqGexp", "60");
    ini.writeString("Frequence", "FreqQus", "1");
    ini.writeString("product", "numserie", "00005678");  // replaces, keeps the first spelling
    const std::string text = ini.toText();
    // Output has sections in creation order, CRLF endings, and one blank line between sections but
    // none after the last. Each key keeps the spelling of its first write, while the value is the
    // latest.
    EXPECT_EQ(text, "[Product]\r\nNumSerie=00005678\r\n\r\n[Frequence]\r\nFreqGexp=60\r\nFreqQus=1\r\n");
    IniFile back;
    back.loadFromText(text);
    // Loading the rendered text and rendering again gives identical text.
    EXPECT_EQ(back.toText(), text);
}

}  // namespace
