/*
 * Tests the built-in M-Bus text tables and TMBusTexts, which swaps between that built-in set and a
 * language INI file. TMBusTextTable::BuiltIn() is the fixed table, and BuiltInIni() gives the same
 * set as INI sections keyed by decimal code. TMBusTexts::Current() hands out the table in use,
 * which stays valid after a later load replaces it. TDataRecordDecoder takes a table and builds
 * record descriptions from it. LoadMBusTexts accepts a file only if it yields usable entries, and
 * it may log each line it skips.
 */
#include "mbus/MBusTexts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mbus/AdvLogging.h"
#include "mbus/DataRecord.h"
#include "platform/Registry.h"
#include "tests/common/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class MBusTextsTest : public ::testing::Test {
protected:
    // Each test gets its own scratch folder; write() stores a file there and returns its path.
    ovtest::TempFolder folder_{"mbustexts-"};
};

// A small translation: no "VIFE" section, "PrimaryVIF" without key 111.
const char* const kFrenchFile =
    "; M-Bus texts\r\n"
    "[Medium]\r\n"
    "4=Chaleur_(sortie)\r\n"
    "[PrimaryVIF]\r\n"
    "6=Energie [kWh]\r\n"
    "4 = Energie [10] [Wh]\r\n"
    "[SecondaryVIFFD]\r\n"
    "17=Client #\r\n";

// Codes that differ only in the high bit give the same text (VIF FF and 7F, FD CF and 4F, VIFE BB
// and 3B), so lookups use the low seven bits. Medium codes past key 31 (0x20, 0xFF) give
// "Reserved", as 0x10 does, while 0x0F gives "Unknown".
TEST_F(MBusTextsTest, BuiltInLookups) {
    const TMBusTextTable& t = *TMBusTextTable::BuiltIn();
    const struct {
        const char* name;
        std::string actual, expected;
    } cases[] = {
        {"medium 04", t.GetMediumName(0x04), "Heat_(outlet)"},
        {"medium 16", t.GetMediumName(0x16), "Cold_Water"},
        {"medium 0F", t.GetMediumName(0x0F), "Unknown"},
        {"medium 10", t.GetMediumName(0x10), "Reserved"},
        {"medium 20", t.GetMediumName(0x20), "Reserved"},
        {"medium FF", t.GetMediumName(0xFF), "Reserved"},
        {"VIF 7F", t.GetPrimaryVIFText(0x7F), "Manufacturer specific"},
        {"VIF FF", t.GetPrimaryVIFText(0xFF), "Manufacturer specific"},
        {"VIF 7E", t.GetPrimaryVIFText(0x7E), "Any VIF"},
        {"VIF 6F", t.GetPrimaryVIFText(0x6F), "Reserved"},
        {"VIF 4F", t.GetPrimaryVIFText(0x4F), "Volume Flow [10] [l/sec]"},
        {"VIF 40", t.GetPrimaryVIFText(0x40), "Volume Flow [100] [\xB5l/min]"},
        {"VIF 5B", t.GetPrimaryVIFText(0x5B), "Flow Temperature [\xB0" "C]"},
        {"VIF 7B", t.GetPrimaryVIFText(0x7B), "Table FB"},
        {"VIF 7D", t.GetPrimaryVIFText(0x7D), "Table FD"},
        {"FD 17", t.GetSecondaryVIFFDText(0x17), "Error Flags (binary)"},
        {"FD 4F", t.GetSecondaryVIFFDText(0x4F), "Voltage [MV]"},
        {"FD CF", t.GetSecondaryVIFFDText(0xCF), "Voltage [MV]"},
        {"FD 70", t.GetSecondaryVIFFDText(0x70), "Date and Time of Battery Change"},
        {"FD 00", t.GetSecondaryVIFFDText(0x00), "Credit 0.001 [currency]"},
        {"FD 07", t.GetSecondaryVIFFDText(0x07), "Debit [currency]"},
        {"FB 08", t.GetSecondaryVIFFBText(0x08), "Energy [100] [MJ]"},
        {"FB 09", t.GetSecondaryVIFFBText(0x09), "Energy [GJ]"},
        {"FB 30", t.GetSecondaryVIFFBText(0x30), "Power [100] [MJ/h]"},
        {"FB 21", t.GetSecondaryVIFFBText(0x21), "Volume 0.1 [feet3]"},
        {"FB 77", t.GetSecondaryVIFFBText(0x77), "Cold / Warm Temperature Limit [\xB0" "C]"},
        {"VIFE 3B", t.GetVIFEText(0x3B), "Accumulation only if Positive Contribution"},
        {"VIFE BB", t.GetVIFEText(0xBB), "Accumulation only if Positive Contribution"},
        {"VIFE 7D", t.GetVIFEText(0x7D), "*10E3"},
    };
    // The trace names the failing case, since every comparison shares one EXPECT line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// The built-in INI has exactly five sections, with 32 medium keys and 128 keys in each of the four
// VIF sections: 32 + 4 × 128 = 544.
TEST_F(MBusTextsTest, BuiltInSetHasEveryKey) {
    const platform::IniFile ini = TMBusTextTable::BuiltInIni();
    const struct {
        const char* section;
        size_t keys;
    } sections[] = {{"Medium", 32}, {"PrimaryVIF", 128}, {"SecondaryVIFFD", 128}, {"SecondaryVIFFB", 128},
                    {"VIFE", 128}};
    size_t total = 0;
    for (const auto& s : sections) {
        SCOPED_TRACE(s.section);
        const std::vector<std::string> keys = ini.sectionKeys(s.section);
        ASSERT_EQ(keys.size(), s.keys);
        // Comparing each key with to_string(k) checks that no code is missing and that the keys
        // come back in ascending decimal order.
        for (size_t k = 0; k < s.keys; ++k) EXPECT_EQ(keys[k], std::to_string(k));
        total += keys.size();
    }
    EXPECT_EQ(total, 544u);
    EXPECT_EQ(ini.sections().size(), 5u);
}

// Every factor group of the built-in set is 10, 100 or 1000, between the
// quantity and the unit.
TEST_F(MBusTextsTest, BuiltInBracketsAreBalanced) {
    const platform::IniFile ini = TMBusTextTable::BuiltInIni();
    for (const std::string& section : ini.sections()) {
        for (const std::string& key : ini.sectionKeys(section)) {
            const std::string text = ini.readString(section, key, "");
            SCOPED_TRACE(section + " " + key + " " + text);
            // Depth counts open brackets. It must stay at 0 or 1, so groups never nest and never
            // close before they open. For example, "Volume Flow [10] [l/sec]" goes 1, 0, 1, 0.
            int depth = 0;
            for (char c : text) {
                depth += c == '[' ? 1 : c == ']' ? -1 : 0;
                EXPECT_TRUE(depth == 0 || depth == 1);
            }
            EXPECT_EQ(depth, 0);
            for (const char* factor : {"[10]", "[100]", "[1000]"}) {
                if (text.find(factor) != std::string::npos) {
                    EXPECT_NE(text.find(std::string(factor) + " ["), std::string::npos);
                }
            }
        }
    }
}

// VIFStr joins the primary text and the extension text with "/". UnitStr is the text of the last
// bracket group, such as "MJ/h" from "Power [100] [MJ/h]", or the whole description when it has no
// brackets.
TEST_F(MBusTextsTest, DecodedDescriptions) {
    const struct {
        const char* block;
        std::string description, unit;
    } cases[] = {
        {"04843B05000000", "Energy [10] [Wh]/Accumulation only if Positive Contribution", "Wh"},
        {"01FD1705", "Error Flags (binary)", "Error Flags (binary)"},
        {"02FB300100", "Power [100] [MJ/h]", "MJ/h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        TDataRecordList records;
        int32_t count = 0;
        // The decoder fills the list and the counter it is given by reference, reading the hex
        // record text and taking its wording from the table passed in.
        TDataRecordDecoder(records, count, *TMBusTextTable::BuiltIn()).ProcessDataRecords(c.block);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->VIFStr, c.description);
        EXPECT_EQ(records[0]->UnitStr, c.unit);
    }
}

// Keys in the file are decimal: 0x11 reads key 17, and 0x86 reads key 134 & 0x7F = 6. A code the
// file lacks gives "Reserved" for a medium and "Unknown" otherwise, never the built-in text.
// Spaces around the key and around "=" are dropped.
TEST_F(MBusTextsTest, LanguageFileOverridesTheTexts) {
    TMBusTexts texts;
    ASSERT_TRUE(texts.LoadMBusTexts(folder_.write("fr.ini", kFrenchFile)));
    const struct {
        const char* name;
        std::string actual, expected;
    } cases[] = {
        {"medium from the file", texts.GetMediumName(4), "Chaleur_(sortie)"},
        {"medium missing in the file", texts.GetMediumName(5), "Reserved"},
        {"VIF from the file", texts.GetPrimaryVIFText(0x86), "Energie [kWh]"},
        {"spaces around the key", texts.GetPrimaryVIFText(0x04), "Energie [10] [Wh]"},
        {"VIF missing in the file", texts.GetPrimaryVIFText(0x6F), "Unknown"},
        {"FD from the file", texts.GetSecondaryVIFFDText(0x11), "Client #"},
        {"FB section missing", texts.GetSecondaryVIFFBText(0x08), "Unknown"},
        {"VIFE section missing", texts.GetVIFEText(0x22), "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    TDataRecordList records;
    int32_t count = 0;
    // The record is decoded through Current(), so its VIF takes key 6 from the file while its
    // extension falls back to "Unknown", because the file has no VIFE section.
    TDataRecordDecoder(records, count, *texts.Current()).ProcessDataRecords("0486222C010000");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->VIFStr, "Energie [kWh]/Unknown");
}

// A path that does not exist counts as success and points Current() back at the very BuiltIn()
// table, not at a copy of it.
TEST_F(MBusTextsTest, MissingLanguageFileKeepsTheBuiltInSet) {
    TMBusTexts texts;
    EXPECT_TRUE(texts.LoadMBusTexts((folder_ / "missing.ini").string()));
    EXPECT_EQ(texts.Current(), TMBusTextTable::BuiltIn());
    EXPECT_EQ(texts.GetMediumName(4), "Heat_(outlet)");

    // A missing file after a language brings the built-in set back, so does an empty name.
    ASSERT_TRUE(texts.LoadMBusTexts(folder_.write("fr.ini", kFrenchFile)));
    EXPECT_EQ(texts.GetMediumName(4), "Chaleur_(sortie)");
    EXPECT_TRUE(texts.LoadMBusTexts((folder_ / "missing.ini").string()));
    EXPECT_EQ(texts.GetMediumName(4), "Heat_(outlet)");
    ASSERT_TRUE(texts.LoadMBusTexts(folder_.write("fr.ini", kFrenchFile)));
    // An empty name acts like a missing file: the result is true and the built-in set returns.
    EXPECT_TRUE(texts.LoadMBusTexts(""));
    EXPECT_EQ(texts.GetMediumName(4), "Heat_(outlet)");
}

TEST_F(MBusTextsTest, BadLanguageFileKeepsTheCurrentTexts) {
    // A folder named like an INI file checks that a path that exists but is no file is refused.
    fs::create_directory(folder_ / "folder.ini");
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"a folder", (folder_ / "folder.ini").string()},
        {"empty file", folder_.write("empty.ini", "")},
        {"comments only", folder_.write("comments.ini", "; nothing\r\n\r\n")},
        {"line without equals sign", folder_.write("noequals.ini", "[Medium]\r\n4 Chaleur\r\n")},
        {"entry before any section", folder_.write("nosection.ini", "4=Chaleur\r\n[Medium]\r\n")},
        {"unclosed section", folder_.write("unclosed.ini", "[Medium\r\n4=Chaleur\r\n")},
        {"empty key", folder_.write("emptykey.ini", "[Medium]\r\n=Chaleur\r\n")},
        {"binary", folder_.write("binary.ini", std::string("[Medium]\r\n4=Cha\0leur\r\n", 21))},
    };
    // Each case loads French into a fresh object first. The bad load must then return false and
    // leave the same table pointer in place, so the earlier texts stay.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMBusTexts texts;
        ASSERT_TRUE(texts.LoadMBusTexts(folder_.write("fr.ini", kFrenchFile)));
        const auto before = texts.Current();
        EXPECT_FALSE(texts.LoadMBusTexts(c.path));
        EXPECT_EQ(texts.Current(), before);
        EXPECT_EQ(texts.GetMediumName(4), "Chaleur_(sortie)");
    }
    // A refused file on a fresh object keeps the built-in table in use.
    TMBusTexts builtIn;
    EXPECT_FALSE(builtIn.LoadMBusTexts(folder_.write("noequals.ini", "[Medium]\r\n4 Chaleur\r\n")));
    EXPECT_EQ(builtIn.Current(), TMBusTextTable::BuiltIn());
}

TEST_F(MBusTextsTest, StrayLinesAreSkippedAndLogged) {
    constexpr const char* kKey = "Software\\Belvion\\MBusTextsTest";
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.openKey(kKey, true));
    registry.writeInteger("Debug", 1);
    registry.writeInteger("AutomaticHorodate", 0);
    TAdvLogging logger;
    ASSERT_TRUE(logger.Init(platform::RegistryRoot::CurrentUser, kKey, folder_.slashed(), "texts"));

    const std::string path = folder_.write("de.ini",
                                           "\xEF\xBB\xBF[Medium]\r\n"
                                           "# Deutsch\r\n"
                                           "4=Waerme_(Ruecklauf)\r\n"
                                           "5 Waerme\r\n"
                                           "[PrimaryVIF\r\n"
                                           "6=lost [kWh]\r\n"
                                           "[PrimaryVIF]\r\n"
                                           "=Energie\r\n"
                                           "19=Volumen [l]\r\n");
    TMBusTexts texts;
    ASSERT_TRUE(texts.LoadMBusTexts(path, &logger));
    EXPECT_EQ(texts.GetMediumName(4), "Waerme_(Ruecklauf)");  // the section behind the byte-order mark
    EXPECT_EQ(texts.GetMediumName(5), "Reserved");
    EXPECT_EQ(texts.GetPrimaryVIFText(0x06), "Unknown");  // behind a broken section line
    EXPECT_EQ(texts.GetPrimaryVIFText(0x13), "Volumen [l]");
    // Stopping the logger before reading texts.log makes every skipped-line message part of the
    // file read below.
    logger.Stop();
    registry.deleteKey(kKey);

    const std::string log = folder_.read("texts.log");
    for (const char* line : {" line 2 skipped: # Deutsch", " line 4 skipped: 5 Waerme", " line 5 skipped: [PrimaryVIF",
                             " line 6 skipped: 6=lost [kWh]", " line 8 skipped: =Energie"}) {
        SCOPED_TRACE(line);
        // Each skip is logged as "LoadMBusTexts : <path> line N skipped: <raw line>" ending in
        // CRLF.
        EXPECT_NE(log.find("LoadMBusTexts : " + path + line + "\r\n"), std::string::npos);
    }
    EXPECT_EQ(log.find("line 3 skipped"), std::string::npos);
}

TEST_F(MBusTextsTest, ReplacedSetLeavesTakenTablesAlone) {
    TMBusTexts texts;
    // The handle taken before the load keeps the table it pointed to: replacing the set neither
    // frees nor changes it.
    const auto taken = texts.Current();
    ASSERT_TRUE(texts.LoadMBusTexts(folder_.write("fr.ini", kFrenchFile)));
    EXPECT_EQ(taken->GetMediumName(4), "Heat_(outlet)");
    EXPECT_EQ(texts.GetMediumName(4), "Chaleur_(sortie)");
    // FillDefaultMBusTexts brings the built-in set back without a file.
    texts.FillDefaultMBusTexts();
    EXPECT_EQ(texts.GetMediumName(4), "Heat_(outlet)");
}

// Readers decode while the host switches languages: each lookup sees one whole table.
TEST_F(MBusTextsTest, LoadsWhileOthersRead) {
    TMBusTexts texts;
    const std::string french = folder_.write("fr.ini", kFrenchFile);
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // Taking Current() once and doing both lookups on that table means a mismatch can
                // only come from a table holding texts of both languages.
                const auto table = texts.Current();
                const bool isFrench = table->GetMediumName(4) == "Chaleur_(sortie)";
                const bool vifFrench = table->GetPrimaryVIFText(6) == "Energie [kWh]";
                if (isFrench != vifFrench) ++mixed;
            }
        });
    }
    // Fifty cycles of load and reset race the readers. Stop is set, and every reader is joined,
    // before the count is checked.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(texts.LoadMBusTexts(french));
        texts.FillDefaultMBusTexts();
    }
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
