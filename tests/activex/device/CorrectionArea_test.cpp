// The correction grid without a meter: grid numbers by product, the limits of
// the setters, and the image in both directions.
#include "activex/device/CorrectionArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "activex/device/OrvexVariables.h"
#include "mbus/ConversionTools.h"

namespace {

// A grid of a product of that type and version; no memory, no traffic.
class GridFixture {
public:
    // Sets the product parameters before making the grid, because the grid is given `&context`,
    // and its start address and image size differ by product (checked below). The stand-alone flag
    // picks `TCorrectionAreaStandAlone`, which is held through the `TCorrectionArea` pointer.
    GridFixture(int32_t productType, const std::string& metrological, const std::string& applicative,
                bool standAlone = false) {
        context.Parameters =
            std::make_unique<TProductParameters>(metrological, applicative, productType, "/nonexistent");
        std::vector<std::string> noLines;
        if (standAlone)
            grid = std::make_unique<TCorrectionAreaStandAlone>("SA_CORRECTION", nullptr, true, false, noLines,
                                                               &context);
        else
            grid = std::make_unique<TCorrectionArea>("CORRECTION", nullptr, true, false, noLines, &context);
    }

    // Declared before `grid`, so `grid` is destroyed first and never outlives the context it
    // points to.
    TOrvexVariables context;
    std::unique_ptr<TCorrectionArea> grid;
};

// The image of a grid: the bytes given, 00 up to the checksum, the checksum.
std::string imageOf(const std::string& head, size_t size) {
    // Pads the head with '0' to 2*(size-1) hex characters, leaving one byte for the checksum. For
    // size 256 that is 510 characters plus 2 for the checksum, which gives the 512 of a new EEPROM
    // grid.
    std::string image = head;
    image.resize(2 * (size - 1), '0');
    return image + ByteToHex(HexChecksum(image));
}

// `HasGridNumbers` must follow the product type and version alone: both grid kinds of each case
// give the same answer.
TEST(CorrectionAreaTest, GridNumbersByProductTypeAndVersion) {
    struct Case {
        int32_t type;
        const char* metrological;
        const char* applicative;
        bool numbers;
    };
    const Case cases[] = {
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "21", false}, {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "22", true},
        {PRODUCTTYPE_STANDARD, "20", "00", false},          {PRODUCTTYPE_ADVANCED, "20", "00", false},
        {PRODUCTTYPE_INTERFACE, "10", "00", true},          {PRODUCTTYPE_WATERMETER, "10", "00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.metrological + c.applicative);
        for (bool standAlone : {false, true})
            EXPECT_EQ(GridFixture(c.type, c.metrological, c.applicative, standAlone).grid->HasGridNumbers(), c.numbers);
    }
}

// A new EEPROM grid starts at 0x1000 with 256 bytes (512 hex characters) of FF. A stand-alone grid
// has 186 bytes (372 characters) at its default address.
TEST(CorrectionAreaTest, ANewGridIsEmptyWithDefinedNumbersAndAnImageOfFF) {
    const GridFixture eeprom(PRODUCTTYPE_STANDARD, "11", "25");
    EXPECT_EQ(eeprom.grid->StartAddress, 0x1000);
    EXPECT_EQ(eeprom.grid->Image, std::string(512, 'F'));
    const GridFixture ram(PRODUCTTYPE_INTERFACE, "20", "10", true);
    EXPECT_EQ(ram.grid->StartAddress, TProductParameters::DefaultStandAloneCorrectionGrid);
    EXPECT_EQ(ram.grid->Image, std::string(372, 'F'));
    for (const TCorrectionArea* grid : {eeprom.grid.get(), ram.grid.get()}) {
        EXPECT_EQ(grid->GetTempCount(), 0);
        EXPECT_EQ(grid->GetQCount(), 0);
        EXPECT_FALSE(grid->ChecksumState);
        EXPECT_EQ(grid->GetMainGridNumber(), 0);
        EXPECT_EQ(grid->GetSecondaryGridNumber(), 0);
        EXPECT_EQ(grid->TestGridChecksum(), TESTCHECKSUM_AREA_NOT_READ);
    }
}

// With 2 temperatures and 5 flows, the first index of `SetCorrection` must be below 2 and the
// second below 5. Values must fit a signed 16-bit range, so 40000 and -32769 are refused.
TEST(CorrectionAreaTest, SettersKeepIndexesCountsNumbersAndValuesInTheirFields) {
    const GridFixture fixture(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "45");
    TCorrectionArea& grid = *fixture.grid;
    grid.SetTempCount(2);
    grid.SetQCount(5);
    EXPECT_TRUE(grid.SetCorrection(1, 4, -32768));
    EXPECT_TRUE(grid.SetCorrection(0, 0, 32767));
    EXPECT_FALSE(grid.SetCorrection(0, 5, 1));
    EXPECT_EQ(grid.GetCorrection(0, 5), 0);
    EXPECT_FALSE(grid.SetCorrection(-1, 0, 1));
    EXPECT_FALSE(grid.SetCorrection(0, 1, 40000));
    EXPECT_FALSE(grid.SetCorrection(0, 1, -32769));
    // Temperatures take 0..255 and flows take 0..2147483647. An index outside the count is refused
    // on set and reads as 0 on get.
    EXPECT_TRUE(grid.SetTemp(1, 255));
    EXPECT_FALSE(grid.SetTemp(0, 256));
    EXPECT_FALSE(grid.SetTemp(0, -1));
    EXPECT_FALSE(grid.SetTemp(2, 1));
    EXPECT_TRUE(grid.SetQ(4, 2147483647));
    EXPECT_FALSE(grid.SetQ(0, -1));
    EXPECT_EQ(grid.GetTemp(1), 255);
    EXPECT_EQ(grid.GetTemp(-1), 0);
    EXPECT_EQ(grid.GetQ(4), 2147483647);
    EXPECT_EQ(grid.GetCorrection(1, 4), -32768);
    EXPECT_EQ(grid.GetCorrection(0, 1), 0);  // refused values changed nothing

    // A count clears its axis and every value; huge counts are ignored.
    grid.SetQCount(3);
    // Setting the flow count cleared the corrections but kept the temperatures, so 255 is still
    // there.
    EXPECT_EQ(grid.GetCorrection(0, 0), 0);
    EXPECT_EQ(grid.GetTemp(1), 255);
    // Counts that are too large leave the old count in place, while -4 leaves 0 rather than being
    // ignored.
    grid.SetTempCount(2000000000);
    grid.SetQCount(256);
    EXPECT_EQ(grid.GetTempCount(), 2);
    EXPECT_EQ(grid.GetQCount(), 3);
    grid.SetTempCount(-4);
    EXPECT_EQ(grid.GetTempCount(), 0);

    // The main number takes 0..255, and values outside that are dropped.
    grid.SetMainGridNumber(255);
    grid.SetMainGridNumber(256);
    grid.SetMainGridNumber(-1);
    EXPECT_EQ(grid.GetMainGridNumber(), 255);
    // The secondary number is kept shifted left one bit in `SecondaryGridByte`, so 5 becomes 0x0A.
    // 128 and -1 are dropped, so it takes 0..127.
    grid.SetSecondaryGridNumber(5);
    EXPECT_EQ(grid.SecondaryGridByte, 0x0A);
    grid.SetSecondaryGridNumber(128);
    grid.SetSecondaryGridNumber(-1);
    EXPECT_EQ(grid.GetSecondaryGridNumber(), 5);
}

// Without grid numbers the image starts with the counts. Then come 4-byte little-endian flows
// (0A000000 = 10, 14000000 = 20), 2*2 two-byte corrections of zero, and then the temperatures 01
// and 02.
TEST(CorrectionAreaTest, DefaultGridImageWithoutGridNumbers) {
    const GridFixture fixture(PRODUCTTYPE_STANDARD, "11", "25");
    TCorrectionArea& grid = *fixture.grid;
    grid.SetMainGridNumber(7);  // not written without grid numbers
    grid.SetTempCount(2);
    grid.SetQCount(2);
    grid.SetTemp(0, 1);
    grid.SetTemp(1, 2);
    grid.SetQ(0, 10);
    grid.SetQ(1, 20);
    ASSERT_TRUE(grid.EncodeImage());
    const std::string expected = imageOf("02020A000000140000000000000000000000" "0102", 256);
    EXPECT_EQ(grid.Image, expected);
    // The last two hex characters are the checksum byte.
    EXPECT_EQ(grid.Image.substr(510), "DA");
}

// With grid numbers, the secondary byte and the main number come before the counts.
TEST(CorrectionAreaTest, ImageRoundTripWithGridNumbersKeepsTheSecondaryByte) {
    const GridFixture fixture(PRODUCTTYPE_INTERFACE, "20", "10", true);
    TCorrectionArea& grid = *fixture.grid;
    // Secondary byte 0B, main 3, T 1, Q 2, flows 100 and FFFFFFFF, corrections -2 and 300, temp 40.
    grid.Image = imageOf("0B03" "0102" "64000000" "FFFFFFFF" "FEFF" "2C01" "28", 186);
    grid.DecodeImage();
    EXPECT_TRUE(grid.ChecksumState);
    EXPECT_EQ(grid.GetSecondaryGridNumber(), 5);
    EXPECT_EQ(grid.GetMainGridNumber(), 3);
    EXPECT_EQ(grid.GetQ(0), 100);
    EXPECT_EQ(grid.GetQ(1), 0);  // above 2147483647
    // Corrections are little-endian signed: FEFF is -2 and 2C01 is 300. The temperature byte 28 is
    // 40.
    EXPECT_EQ(grid.GetCorrection(0, 0), -2);
    EXPECT_EQ(grid.GetCorrection(0, 1), 300);
    EXPECT_EQ(grid.GetTemp(0), 40);
    // With the secondary number unchanged, encoding keeps the low bit of the decoded byte 0B. Only
    // `SetSecondaryGridNumber` rewrites it as 0A.
    ASSERT_TRUE(grid.EncodeImage());
    EXPECT_EQ(grid.Image.substr(0, 4), "0B03");
    EXPECT_EQ(grid.Image.size(), 372u);
    grid.SetSecondaryGridNumber(5);
    ASSERT_TRUE(grid.EncodeImage());
    EXPECT_EQ(grid.Image.substr(0, 2), "0A");
}

TEST(CorrectionAreaTest, BadImagesEmptyTheGridAndKeepTheNumbers) {
    const GridFixture fixture(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "45");
    TCorrectionArea& grid = *fixture.grid;
    const std::string good = imageOf("0B03" "0101" "64000000" "0500" "28", 256);
    std::string wrongSum = good;
    // Flips the last hex character so that only the checksum is wrong.
    wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
    const struct {
        const char* name;
        std::string image;
    } cases[] = {
        {"wrong checksum", wrongSum},
        // 15 x 15 needs 4*15 + 2*225 + 15 + 4 = 529 bytes.
        {"layout larger than the image", imageOf("0B03" "0F0F", 256)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a filled grid with one temperature, so emptying is seen.
        grid.Image = good;
        grid.DecodeImage();
        ASSERT_EQ(grid.GetTempCount(), 1);
        // Set after the good decode: 9 surviving shows that a bad image does not load its own main
        // number 3.
        grid.SetMainGridNumber(9);
        grid.Image = c.image;
        grid.DecodeImage();
        EXPECT_FALSE(grid.ChecksumState);
        EXPECT_EQ(grid.GetTempCount(), 0);
        EXPECT_EQ(grid.GetQCount(), 0);
        EXPECT_EQ(grid.GetMainGridNumber(), 9);
        EXPECT_EQ(grid.GetSecondaryGridNumber(), 5);
    }
}

TEST(CorrectionAreaTest, AGridTooLargeForItsImageIsNotEncodedNorWritten) {
    const GridFixture fixture(PRODUCTTYPE_INTERFACE, "20", "10", true);
    TCorrectionArea& grid = *fixture.grid;
    // 2 + 2 + 4*9 + 2*8*9 + 8 = 192 bytes: more than the 185 of the stand-alone grid.
    grid.SetTempCount(8);
    grid.SetQCount(9);
    // A refused encode leaves the old image as it was.
    const std::string before = grid.Image;
    EXPECT_FALSE(grid.EncodeImage());
    EXPECT_EQ(grid.Image, before);
    // Refused before any transfer: the grid has no memory here.
    EXPECT_EQ(grid.WriteGrid(), WRITEAREA_VARIABLE_VALUE_UNKNOWN);
    grid.SetQCount(8);  // 2 + 2 + 32 + 128 + 8 = 172 bytes fit
    EXPECT_TRUE(grid.EncodeImage());
}

}  // namespace
