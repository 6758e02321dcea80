/*
 * Tests TProductParameters, which finds a product's .prm file in a map folder by a name built from
 * the product type and the two version texts, and reads its [Globals], [Test] and five error-bit
 * sections into limits, addresses and bit texts. Every value has a default that stays when the
 * file, a section or a usable number is missing. Load writes one text into a fresh temporary
 * folder and builds the object from it. The object must read everything in its constructor,
 * because that folder is gone once Load returns. The tests cover the file name, number parsing and
 * limits, conversion errors, bit texts, missing parts, the file lookup, the version number and
 * StrToInt.
 */
#include "activex/device/ProductParameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "activex/OrvexTypes.h"
#include "mbus/ConversionTools.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Holds .prm files that each lack one named section, copied in by
// EachMissingSectionGivesItsDefaults.
const fs::path kFixtures = fs::path(OV_TEST_DIR) / "fixtures";

using ovtest::TempFolder;

// Parameters of a compact product 19-34 whose .prm holds `text`.
TProductParameters Load(const std::string& text) {
    TempFolder folder;
    folder.write("COMPACT_19-34.prm", text);
    // The name written above is the one FileName gives for "19", "34" and
    // PRODUCTTYPE_COMPACT_REMOVABLE, so the constructor finds it.
    return TProductParameters("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, folder.path().string());
}

}  // namespace

TEST(ProductParametersTest, FileNameFollowsTheProductWord) {
    // BENCH_1 and BENCH_4 share the word of BENCH, while RFBOARD and an unknown type such as -1
    // give no word, so their names start with the underscore.
    const struct {
        int32_t type;
        const char* name;
    } cases[] = {
        {PRODUCTTYPE_COMPACT_REMOVABLE, "COMPACT_19-34.prm"}, {PRODUCTTYPE_STANDARD, "STANDARD_19-34.prm"},
        {PRODUCTTYPE_ADVANCED, "ADVANCED_19-34.prm"},         {PRODUCTTYPE_FLOWMETER, "FLOWMETER_19-34.prm"},
        {PRODUCTTYPE_INTERFACE, "INTERFACE_19-34.prm"},       {PRODUCTTYPE_WATERMETER, "WATERMETER_19-34.prm"},
        {PRODUCTTYPE_KT310, "KT310_19-34.prm"},               {PRODUCTTYPE_BENCH, "BENCH_19-34.prm"},
        {PRODUCTTYPE_BENCH_1, "BENCH_19-34.prm"},             {PRODUCTTYPE_BENCH_4, "BENCH_19-34.prm"},
        {PRODUCTTYPE_RFBOARD, "_19-34.prm"},                  {-1, "_19-34.prm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(TProductParameters::FileName("19", "34", c.type), c.name);
    }
}

// Limit keys accept decimal, 0x or $ hex. Text that does not parse (abc, empty, a bare 0x), zero
// or a negative value keeps the default instead of throwing. Values above one frame are capped at
// MaxFrameReadBytes or MaxFrameWriteBytes. EEPROM limits are rounded down to a multiple of 16, and
// fall back when that gives 0: write 40 gives 32, read 100 gives 96, and write 8 or read 15 keep
// 16 and 96. DataloggingBeginAddress=0500 reads as hex 0x500. The last case shows that section and
// key names match without case.
TEST(ProductParametersTest, NumberRulesAndLimits) {
    const struct {
        const char* text;
        int32_t ramRead, eepRead, ramWrite, eepWrite;
        int32_t high, low, maskCrc, datalog, grid;
    } cases[] = {
        // No [Globals]: every default.
        {"[Test]\nEEPROM_High=90\n", 98, 96, 98, 16, 90, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxRAMAnywhereReadBytes=0x40\n", 64, 96, 98, 16, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxRAMAnywhereReadBytes=$40\n", 64, 96, 98, 16, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxRAMAnywhereReadBytes=abc\n", 98, 96, 98, 16, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxRAMAnywhereReadBytes=\n", 98, 96, 98, 16, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxRAMAnywhereReadBytes=0x\n", 98, 96, 98, 16, 80, 0, 0x200, 0x423, 0x3C8},
        // Limits that allow no progress fall back; none exceeds one frame.
        {"[Globals]\nMaxRAMAnywhereReadBytes=0\nMaxRAMAnywhereWriteBytes=-4\n", 98, 96, 98, 16, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxRAMAnywhereReadBytes=1000\nMaxRAMAnywhereWriteBytes=1000\n", MaxFrameReadBytes, 96,
         MaxFrameWriteBytes, 16, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxEEPROMAnywhereWriteBytes=8\nMaxEEPROMAnywhereReadBytes=15\n", 98, 96, 98, 16, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxEEPROMAnywhereWriteBytes=40\nMaxEEPROMAnywhereReadBytes=100\n", 98, 96, 98, 32, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nMaxEEPROMAnywhereWriteBytes=1000\nMaxEEPROMAnywhereReadBytes=1000\n", 98,
         MaxFrameReadBytes / 16 * 16, 98, MaxFrameWriteBytes / 16 * 16, 80, 0, 0x200, 0x423, 0x3C8},
        {"[Globals]\nDataloggingBeginAddress=0500\n", 98, 96, 98, 16, 80, 0, 0x200, 0x500, 0x3C8},
        {"[Globals]\nStandAloneCorrectionGrid=968\n", 98, 96, 98, 16, 80, 0, 0x200, 0x423, 968},
        {"[Globals]\nStandAloneCorrectionGrid=0x3C8\n", 98, 96, 98, 16, 80, 0, 0x200, 0x423, 968},
        {"[Globals]\nStandAloneCorrectionGrid=$3C8\n", 98, 96, 98, 16, 80, 0, 0x200, 0x423, 968},
        {"[test]\nmask_crc=0x0400\neeprom_low=0x10\neeprom_high=zz\n", 98, 96, 98, 16, 80, 16, 0x400, 0x423, 0x3C8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets its own temporary folder, so no file carries over between cases.
        const TProductParameters p = Load(c.text);
        EXPECT_FALSE(p.FileNotFound);
        EXPECT_EQ(p.MaxRAMAnywhereReadBytes, c.ramRead);
        EXPECT_EQ(p.MaxEEPROMAnywhereReadBytes, c.eepRead);
        EXPECT_EQ(p.MaxRAMAnywhereWriteBytes, c.ramWrite);
        EXPECT_EQ(p.MaxEEPROMAnywhereWriteBytes, c.eepWrite);
        EXPECT_EQ(p.EEPROM_High, c.high);
        EXPECT_EQ(p.EEPROM_Low, c.low);
        EXPECT_EQ(p.Mask_CRC, c.maskCrc);
        EXPECT_EQ(p.DataloggingBeginAddress, c.datalog);
        EXPECT_EQ(p.StandAloneCorrectionGrid, c.grid);
    }
}

// Unlike the limit keys, these keys throw. DataloggingBeginAddress takes bare hex only, so 0x0500,
// an empty text and 04G3 fail. StandAloneCorrectionGrid takes decimal or prefixed hex, so a bare
// 3C8 fails. Mask_CRC must parse as a number.
TEST(ProductParametersTest, BadNumberTextsRaiseConversionErrors) {
    const char* cases[] = {
        "[Globals]\nDataloggingBeginAddress=0x0500\n",
        "[Globals]\nDataloggingBeginAddress=\n",
        "[Globals]\nDataloggingBeginAddress=04G3\n",
        "[Globals]\nStandAloneCorrectionGrid=\n",
        "[Globals]\nStandAloneCorrectionGrid=3C8\n",
        "[Test]\nMask_CRC=mask\n",
        "[Test]\nMask_CRC=\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Load(text), EConvertError);
    }
}

TEST(ProductParametersTest, ErrorTextsByBitKeys) {
    // Only keys spelled bit followed by the bare number count: "3" and "bit03" are ignored, so bit
    // 3 reads "Clock stopped".
    const TProductParameters p = Load(
        "[Error_Internal]\nbit3=Clock stopped\n3=Not a key\nbit03=Not a key either\n"
        "[Error_External]\nbit0=Inlet open\nbit15=Low power\n"
        "[Flow_Error_Internal]\nbit1=Transducer\n[SA_Error_Internal]\nbit2=Board\n"
        "[Flow_Acq_Treat_Bits]\nbit4=Acquiring\n");
    for (int bit = 0; bit < 16; ++bit) {
        SCOPED_TRACE(bit);
        EXPECT_EQ(p.GetErrorDescription(ERROR_INTERNAL, bit), bit == 3 ? "Clock stopped" : "Not Used");
    }
    // The internal table has all 16 entries even though the file names one bit, with unnamed bits
    // reading "Not Used".
    EXPECT_EQ(p.ErrorInternalTexts.size(), 16u);
    EXPECT_EQ(p.GetErrorDescription(ERROR_EXTERNAL, 0), "Inlet open");
    EXPECT_EQ(p.GetErrorDescription(ERROR_EXTERNAL, 15), "Low power");
    EXPECT_EQ(p.GetErrorDescription(FLOW_ERROR_INTERNAL, 1), "Transducer");
    EXPECT_EQ(p.GetErrorDescription(STANDALONE_ERROR_INTERNAL, 2), "Board");
    EXPECT_EQ(p.GetErrorDescription(FLOW_ACQ_TREAT_BITS, 4), "Acquiring");
    // An unknown error type (7, -1) or a bit outside 0..15 reads "Not Used" rather than failing.
    EXPECT_EQ(p.GetErrorDescription(7, 3), "Not Used");
    EXPECT_EQ(p.GetErrorDescription(-1, 3), "Not Used");
    EXPECT_EQ(p.GetErrorDescription(ERROR_INTERNAL, 16), "Not Used");
    EXPECT_EQ(p.GetErrorDescription(ERROR_INTERNAL, -1), "Not Used");
}

// Each fixture holds values that differ from every default (64, 48, 32, 32, 0x800, 0x700; 300, 4,
// 0x400; bit texts as prefix plus bit number), so any value equal to its default shows that its
// section was the one taken out.
TEST(ProductParametersTest, EachMissingSectionGivesItsDefaults) {
    const std::vector<std::string> sections = {"Globals", "Test", "Error_Internal", "Error_External",
                                               "Flow_Error_Internal", "SA_Error_Internal", "Flow_Acq_Treat_Bits"};
    const int32_t errorTypes[] = {ERROR_INTERNAL, ERROR_EXTERNAL, FLOW_ERROR_INTERNAL, STANDALONE_ERROR_INTERNAL,
                                  FLOW_ACQ_TREAT_BITS};
    const char* prefixes[] = {"Internal ", "External ", "Flow ", "Board ", "Acquisition "};
    for (const std::string& missing : sections) {
        SCOPED_TRACE(missing);
        TempFolder folder;
        // The copy is named as FileName gives it for KT310 10-18, so each fixture is found under
        // the same name.
        fs::copy_file(kFixtures / ("without_" + missing + ".prm"), folder.path() / "KT310_10-18.prm");
        const TProductParameters p("10", "18", PRODUCTTYPE_KT310, folder.path().string());
        ASSERT_FALSE(p.FileNotFound);
        const bool globals = missing != "Globals";
        EXPECT_EQ(p.MaxRAMAnywhereReadBytes, globals ? 64 : 98);
        EXPECT_EQ(p.MaxEEPROMAnywhereReadBytes, globals ? 48 : 96);
        EXPECT_EQ(p.MaxRAMAnywhereWriteBytes, globals ? 32 : 98);
        EXPECT_EQ(p.MaxEEPROMAnywhereWriteBytes, globals ? 32 : 16);
        EXPECT_EQ(p.DataloggingBeginAddress, globals ? 0x800 : 0x423);
        EXPECT_EQ(p.StandAloneCorrectionGrid, globals ? 0x700 : 0x3C8);
        const bool test = missing != "Test";
        EXPECT_EQ(p.EEPROM_High, test ? 300 : 80);
        EXPECT_EQ(p.EEPROM_Low, test ? 4 : 0);
        EXPECT_EQ(p.Mask_CRC, test ? 0x400 : 0x200);
        // sections[i + 2] lines up with errorTypes[i] and prefixes[i], because the first two
        // section names are Globals and Test.
        for (size_t i = 0; i < 5; ++i) {
            const bool present = sections[i + 2] != missing;
            for (int bit : {0, 9, 15})
                EXPECT_EQ(p.GetErrorDescription(errorTypes[i], bit),
                          present ? prefixes[i] + std::to_string(bit) : "Not Used");
        }
    }
}

// A missing file still sets FilePath to the name the lookup would use and keeps the constructor's
// arguments, with every other value at its default.
TEST(ProductParametersTest, MissingFileKeepsDefaults) {
    TempFolder folder;
    const TProductParameters p("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, folder.path().string());
    EXPECT_TRUE(p.FileNotFound);
    EXPECT_EQ(p.FilePath, (folder.path() / "COMPACT_19-34.prm").string());
    EXPECT_EQ(p.ProductType, PRODUCTTYPE_COMPACT_REMOVABLE);
    EXPECT_EQ(p.MetrologicalVersion, "19");
    EXPECT_EQ(p.ApplicativeVersion, "34");
    EXPECT_EQ(p.MaxRAMAnywhereReadBytes, 98);
    EXPECT_EQ(p.MaxEEPROMAnywhereReadBytes, 96);
    EXPECT_EQ(p.MaxRAMAnywhereWriteBytes, 98);
    EXPECT_EQ(p.MaxEEPROMAnywhereWriteBytes, 16);
    EXPECT_EQ(p.EEPROM_High, 80);
    EXPECT_EQ(p.EEPROM_Low, 0);
    EXPECT_EQ(p.Mask_CRC, 0x200);
    EXPECT_EQ(p.DataloggingBeginAddress, 0x423);
    EXPECT_EQ(p.StandAloneCorrectionGrid, 0x3C8);
    EXPECT_EQ(p.GetErrorDescription(ERROR_INTERNAL, 0), "Not Used");
}

TEST(ProductParametersTest, FileFoundWithoutCaseAndThroughEitherTrailingSeparator) {
    TempFolder folder;
    folder.write("compact_19-34.PRM", "[Globals]\nMaxRAMAnywhereReadBytes=50\n");
    const std::string dir = folder.path().string();
    for (const std::string& mapFolder : {dir, dir + "/", dir + "\\"}) {
        SCOPED_TRACE(mapFolder);
        const TProductParameters p("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, mapFolder);
        EXPECT_FALSE(p.FileNotFound);
        EXPECT_EQ(p.FilePath, (folder.path() / "compact_19-34.PRM").string());
        EXPECT_EQ(p.MaxRAMAnywhereReadBytes, 50);
    }
    // The exact name wins over a name that differs in case.
    folder.write("COMPACT_19-34.prm", "[Globals]\nMaxRAMAnywhereReadBytes=60\n");
    EXPECT_EQ(TProductParameters("19", "34", PRODUCTTYPE_COMPACT_REMOVABLE, dir).MaxRAMAnywhereReadBytes, 60);
}

// Both texts are read as hex, metrological as the high byte and applicative as the low: "10" and
// "1F" give 0x101F. No file is needed, and "1G" throws only when the number is asked for.
TEST(ProductParametersTest, VersionNumberReadsBothVersionsAsHex) {
    const TProductParameters a("19", "06", PRODUCTTYPE_WATERMETER, "/nonexistent");
    EXPECT_EQ(a.GetVersionNumber(), 0x1906);
    const TProductParameters b("10", "1F", PRODUCTTYPE_KT310, "/nonexistent");
    EXPECT_EQ(b.GetVersionNumber(), 0x101F);
    const TProductParameters bad("1G", "00", PRODUCTTYPE_KT310, "/nonexistent");
    EXPECT_THROW(bad.GetVersionNumber(), EConvertError);
}

// A sign may come before decimal or $ hex. $FFFFFFFF wraps to -1 as 32 bits, but decimal
// 2147483648 and hex beyond 32 bits throw. Spaces, bare hex letters, a double prefix and a
// fraction throw too.
TEST(ProductParametersTest, StrToIntTakesDecimalAndPrefixedHex) {
    const struct {
        const char* text;
        int32_t value;
    } good[] = {{"0", 0}, {"42", 42}, {"-7", -7}, {"+7", 7}, {"0x1F", 31}, {"0X1f", 31}, {"$3C8", 968},
                {"-$10", -16}, {"$FFFFFFFF", -1}, {"2147483647", 2147483647}};
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
    for (const char* text : {"", "-", "$", "0x", "1A", "12 ", " 12", "0x0x10", "2147483648", "$100000000", "1.5"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(StrToInt(text), EConvertError);
    }
}
