// The simulated product's frames as the built control decodes them.
#include <gtest/gtest.h>

#include "activex/IOrvexX.h"
#include "tests/activex/library/LibraryRig.h"
#include "tests/sim/SimProductTelegrams.h"

using namespace ovtest;

namespace {

// One record's texts as the DR_ getters return them. function stays -1 unless DR_Function writes
// it.
struct TDecoded {
    std::string description, value, unit, hex;
    int32_t function = -1;
};

// Reads every selectable frame of the product with its telegrams, checking each frame's record
// count and that every record decodes to a description and a value.
TEST(ProductTelegramsTest, TheControlDecodesEveryFrame) {
    Meter meter(sim::withProductTelegrams(sim::sampleProduct(kSamples, "COMPACT_19-45")));
    ASSERT_TRUE(meter.meter.setVariable("Mbus_KT20", {0}));
    Library library;
    IOrvexX* control = library.Create();
    ASSERT_EQ(control->put_MapFolder(U16(kSamples)), S_OK);
    TDirectConnection direct{};
    ASSERT_EQ(control->CreateDirectConnection(2400, kPort, &direct), S_OK);
    ASSERT_EQ(direct, DIRECTCONNECTION_OK);
    // Selects the frame, then requests it, and reads every record it holds. Frame numbers go in as
    // TMBusFrames, and failures are tagged with the frame. The DR_ getters' return codes are not
    // checked here.
    const auto read = [&](int frame) {
        std::vector<TDecoded> records;
        TOrvexReceiveError error{};
        EXPECT_EQ(control->MBUS_SelectFrame(TMBusFrames(frame), &error), S_OK);
        EXPECT_EQ(error, ERR_NOERROR) << frame;
        EXPECT_EQ(control->MBUS_REQUD2(&error), S_OK);
        EXPECT_EQ(error, ERR_NOERROR) << frame;
        int32_t count = 0;
        EXPECT_EQ(control->get_DR_DataRecordNumber(&count), S_OK);
        for (int32_t i = 0; i < count; ++i) {
            TDecoded r;
            BSTR text;
            control->DR_VIFStr(i, &text);
            r.description = Utf8(text);
            control->DR_DataValue(i, &text);
            r.value = Utf8(text);
            control->DR_UnitStr(i, &text);
            r.unit = Utf8(text);
            control->DR_DataHex(i, &text);
            r.hex = Utf8(text);
            control->DR_Function(i, &r.function);
            records.push_back(r);
        }
        return records;
    };
    // Maps each frame number to its expected record count. Frames 13 and 19 return no records.
    const std::map<int, size_t> counts = {{0, 14}, {1, 4}, {2, 12}, {11, 11}, {12, 3}, {13, 0}, {14, 11},
                                          {15, 6}, {16, 5}, {17, 4}, {18, 9}, {19, 0}};
    for (const auto& [frame, count] : counts) {
        SCOPED_TRACE(frame);
        const std::vector<TDecoded> records = read(frame);
        ASSERT_EQ(records.size(), count);
        for (const TDecoded& r : records) {
            EXPECT_FALSE(r.description.empty()) << r.hex;
            EXPECT_FALSE(r.value.empty()) << r.description;
        }
    }
    // Frame 0 is read again after the others. No language file is set in this test, and the
    // description reads "Energy [kWh]".
    const std::vector<TDecoded> standard = read(0);
    EXPECT_EQ(standard[1].description, "Energy [kWh]");
    EXPECT_EQ(standard[1].unit, "kWh");
    EXPECT_EQ(standard.back().hex, "0300");
    EXPECT_EQ(read(18).back().hex, "8200");
    EXPECT_EQ(read(15).back().function, 3);
    VARIANT_BOOL done = 0;
    // Ends the link before the last Release, which must bring the count to 0.
    control->TerminateDirectConnection(&done);
    EXPECT_EQ(control->Release(), 0u);
}

}  // namespace
