#pragma once
// The correction grids: temperature points, flow points and a correction value
// for every pair, kept in a memory area whose image follows the fixed grid
// layout instead of .map lines. TCorrectionArea is the product's EEPROM grid,
// TCorrectionAreaStandAlone the stand-alone flow board's RAM grid.
#include <cstdint>
#include <string>
#include <vector>

#include "activex/device/Memory.h"

// Interface names of the two grid areas.
constexpr const char* CorrectionAreaName = "DeviceSpecificCorrection";
constexpr const char* StandAloneCorrectionAreaName = "StandAlone_Correction";

using TLongVector = std::vector<int32_t>;
using TCorrectionMatrix = std::vector<TLongVector>;

class TCorrectionArea : public TArea {
public:
    static constexpr int32_t GridImageSize = 256;
    static constexpr int32_t GridStartAddress = 0x1000;
    // Counts and temperature points are one byte each.
    static constexpr int32_t MaxCount = 255;
    static constexpr int32_t MaxTemp = 255;

    TCorrectionArea(const std::string& key, TMemory* memory, bool writable, bool individuallyWritable,
                    std::vector<std::string>& mapLines, TOrvexVariables* context);

    // Grid numbers for a compact product above version 0x1921, the interface
    // and the water meter.
    static bool HasGridNumbers(int32_t productType, int32_t versionNumber);
    // By the connected product's parameters; false without them.
    bool HasGridNumbers() const;

    int32_t GetTempCount() const;
    int32_t GetQCount() const;
    // A count clears its axis and every correction value; counts above 255
    // are ignored, 0 or less empty the axis.
    void SetTempCount(int32_t n);
    void SetQCount(int32_t n);
    // Points and values: 0 (get) or false (set) for an index out of range; a
    // set refuses a value its image field can't hold.
    int32_t GetTemp(int32_t i) const;
    int32_t GetQ(int32_t i) const;
    bool SetTemp(int32_t i, int32_t value);
    bool SetQ(int32_t i, int32_t value);
    int32_t GetCorrection(int32_t t, int32_t q) const;
    bool SetCorrection(int32_t t, int32_t q, int32_t value);
    // Out-of-range numbers are ignored.
    int32_t GetMainGridNumber() const;
    void SetMainGridNumber(int32_t n);
    int32_t GetSecondaryGridNumber() const;
    void SetSecondaryGridNumber(int32_t n);

    // Image to grid; a wrong checksum, or a layout larger than the image,
    // leaves an empty grid with ChecksumState false and the grid numbers kept.
    void DecodeImage();
    // Grid to image; false, with the image untouched, when the grid does not fit.
    bool EncodeImage();
    // Bytes the grid takes before the padding and the checksum.
    int32_t LayoutBytes() const;

    TReadStatus ReadGrid();
    // WRITEAREA_VARIABLE_VALUE_UNKNOWN, with nothing sent, for a grid that does not fit.
    TWriteArea WriteGrid();
    TTestAreaChecksum TestGridChecksum() const;
    TDefaultConfEEP WriteDefaultGrid();

    TLongVector TempPoints;
    TLongVector FlowPoints;
    TCorrectionMatrix Corrections;
    bool ChecksumState = false;
    int32_t MainGridNumber = 0;
    int32_t SecondaryGridByte = 0;
    int32_t ImageSize = GridImageSize;

protected:
    void ResetImage(int32_t imageSize);
};

class TCorrectionAreaStandAlone : public TCorrectionArea {
public:
    static constexpr int32_t StandAloneImageSize = 186;

    // Placed at the parameters' StandAloneCorrectionGrid, or at its default
    // while the context has no parameters yet.
    TCorrectionAreaStandAlone(const std::string& key, TMemory* memory, bool writable, bool individuallyWritable,
                              std::vector<std::string>& mapLines, TOrvexVariables* context);
};
