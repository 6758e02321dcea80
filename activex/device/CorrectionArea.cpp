/*
 * Holds a correction grid and converts it to and from its area image. The setters keep the axes
 * and the matrix in step: a count change rebuilds the matrix as temp-count rows of flow-count
 * zeros. DecodeImage reads an image fetched by ReadGrid. EncodeImage lays out the optional two
 * grid-number bytes, the two counts, 4-byte flows, 2-byte corrections row by row and 1-byte
 * temperatures, then pads with zero bytes and appends a checksum byte over everything before it.
 * Whether the grid-number bytes exist depends on the product type and version in the context's
 * parameters, so these decide both directions.
 */
#include "activex/device/CorrectionArea.h"

#include "activex/device/OrvexVariables.h"
#include "activex/device/ProductParameters.h"
#include "mbus/ConversionTools.h"

namespace {

// Compact products with a version number above this one carry grid-number bytes.
constexpr int32_t LastCompactWithoutGridNumbers = 0x1921;
// Flows decode from 4 bytes unsigned; a value above the int32 range is stored as 0.
constexpr int32_t MaxFlow = 2147483647;
// Corrections are signed 16-bit in the image.
constexpr int32_t MinCorrection = -32768;
constexpr int32_t MaxCorrection = 32767;

// A negative index casts to a huge unsigned value, so it fails the same test as one past the end.
bool InRange(int32_t i, size_t count) { return static_cast<uint32_t>(i) < count; }

// The n points of an axis after a count change: n zeros, none for n of 0 or less.
TLongVector Zeros(int32_t n) { return TLongVector(n > 0 ? static_cast<size_t>(n) : 0, 0); }

}  // namespace

TCorrectionArea::TCorrectionArea(const std::string& key, TMemory* memory, bool writable,
                                 bool individuallyWritable, std::vector<std::string>& mapLines,
                                 TOrvexVariables* context)
    : TArea(key, memory, writable, individuallyWritable, mapLines, context) {
    // The image is replaced here, after the base constructor, because the grid layout sets the
    // image size, not map variables.
    ResetImage(GridImageSize);
    StartAddress = GridStartAddress;
}

void TCorrectionArea::ResetImage(int32_t imageSize) {
    ImageSize = imageSize;
    // Two hex characters per byte, all 'F' until a read or an encode fills it.
    Image.assign(2 * static_cast<size_t>(imageSize), 'F');
}

bool TCorrectionArea::HasGridNumbers(int32_t productType, int32_t versionNumber) {
    return (productType == PRODUCTTYPE_COMPACT_REMOVABLE && versionNumber > LastCompactWithoutGridNumbers) ||
           productType == PRODUCTTYPE_INTERFACE || productType == PRODUCTTYPE_WATERMETER;
}

bool TCorrectionArea::HasGridNumbers() const {
    if (Context == nullptr || Context->Parameters == nullptr) return false;
    const TProductParameters& parameters = *Context->Parameters;
    return HasGridNumbers(parameters.ProductType, parameters.GetVersionNumber());
}

int32_t TCorrectionArea::GetTempCount() const { return static_cast<int32_t>(TempPoints.size()); }

int32_t TCorrectionArea::GetQCount() const { return static_cast<int32_t>(FlowPoints.size()); }

void TCorrectionArea::SetTempCount(int32_t n) {
    if (n > MaxCount) return;
    TempPoints = Zeros(n);
    // Rebuilt in full even when only one axis changed, so any earlier correction values are lost.
    Corrections.assign(TempPoints.size(), TLongVector(FlowPoints.size(), 0));
}

void TCorrectionArea::SetQCount(int32_t n) {
    if (n > MaxCount) return;
    FlowPoints = Zeros(n);
    Corrections.assign(TempPoints.size(), TLongVector(FlowPoints.size(), 0));
}

int32_t TCorrectionArea::GetTemp(int32_t i) const { return InRange(i, TempPoints.size()) ? TempPoints[i] : 0; }

int32_t TCorrectionArea::GetQ(int32_t i) const { return InRange(i, FlowPoints.size()) ? FlowPoints[i] : 0; }

bool TCorrectionArea::SetTemp(int32_t i, int32_t value) {
    if (!InRange(i, TempPoints.size()) || value < 0 || value > MaxTemp) return false;
    TempPoints[i] = value;
    return true;
}

bool TCorrectionArea::SetQ(int32_t i, int32_t value) {
    if (!InRange(i, FlowPoints.size()) || value < 0) return false;
    FlowPoints[i] = value;
    return true;
}

int32_t TCorrectionArea::GetCorrection(int32_t t, int32_t q) const {
    return InRange(t, TempPoints.size()) && InRange(q, FlowPoints.size()) ? Corrections[t][q] : 0;
}

bool TCorrectionArea::SetCorrection(int32_t t, int32_t q, int32_t value) {
    if (!InRange(t, TempPoints.size()) || !InRange(q, FlowPoints.size())) return false;
    if (value < MinCorrection || value > MaxCorrection) return false;
    Corrections[t][q] = value;
    return true;
}

int32_t TCorrectionArea::GetMainGridNumber() const { return MainGridNumber; }

void TCorrectionArea::SetMainGridNumber(int32_t n) {
    if (n >= 0 && n <= 255) MainGridNumber = n;
}

int32_t TCorrectionArea::GetSecondaryGridNumber() const { return SecondaryGridByte >> 1; }

void TCorrectionArea::SetSecondaryGridNumber(int32_t n) {
    // Stored doubled in the byte's upper seven bits; the getter shifts it back, so 5 is kept as
    // 10.
    if (n >= 0 && n <= 127) SecondaryGridByte = 2 * n;
}

int32_t TCorrectionArea::LayoutBytes() const {
    const int64_t t = GetTempCount();
    const int64_t q = GetQCount();
    // Header, two counts, 4 bytes per flow, 2 per correction, 1 per temperature; with grid
    // numbers, t=3 and q=4 give 2+2+16+24+3 = 47 bytes.
    return static_cast<int32_t>((HasGridNumbers() ? 2 : 0) + 2 + 4 * q + 2 * t * q + t);
}

void TCorrectionArea::DecodeImage() {
    const std::string bytes = HexToBytes(Image);
    const auto at = [&bytes](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
    // The last byte must equal HexChecksum over every hex character before it; the emptiness and
    // even-length tests come first, so bytes.size() - 1 is never taken on an empty image.
    const bool sumRight = !Image.empty() && Image.size() % 2 == 0 &&
                          HexChecksum(Image.substr(0, Image.size() - 2)) == at(bytes.size() - 1);
    const size_t h = HasGridNumbers() ? 2 : 0;
    const size_t t = at(h);
    const size_t q = at(h + 1);
    // The layout must end before the checksum byte.
    if (!sumRight || h + 2 + 4 * q + 2 * t * q + t > bytes.size() - 1) {
        ChecksumState = false;
        SetTempCount(0);
        SetQCount(0);
        return;
    }
    ChecksumState = true;
    // Grid numbers are taken only after the checksum passed, so a bad image keeps the previous
    // ones.
    if (h == 2) {
        SecondaryGridByte = at(0);
        SetMainGridNumber(at(1));
    }
    SetTempCount(static_cast<int32_t>(t));
    SetQCount(static_cast<int32_t>(q));
    // Skips the header and the two count bytes: 8 hex characters with grid numbers, 4 without.
    size_t p = 2 * (h + 2);  // hex position
    for (int32_t& flow : FlowPoints) {
        // Flows are 8 hex characters with the least significant byte first.
        const int64_t value = std::stoll(SwappedHexToDecimal(Image.substr(p, 8)));
        // Values that do not fit int32 are stored as 0 rather than wrapped.
        flow = value > MaxFlow ? 0 : static_cast<int32_t>(value);
        p += 8;
    }
    for (TLongVector& row : Corrections)
        for (int32_t& value : row) {
            // Corrections follow in temperature-major order, 4 hex characters each, read as signed
            // 16-bit.
            value = SwappedHexToSmallInt(Image.substr(p, 4));
            p += 4;
        }
    for (int32_t& temp : TempPoints) {
        // Temperatures come last, one byte each.
        temp = HexToByte(Image.substr(p, 2));
        p += 2;
    }
}

bool TCorrectionArea::EncodeImage() {
    // One byte is kept free for the checksum, so the 256-byte grid holds at most 255 layout bytes.
    if (LayoutBytes() > ImageSize - 1) return false;
    std::string image;
    // Only the upper bits of the stored secondary byte are kept, as the setter wrote them.
    if (HasGridNumbers()) image = ByteToHex(SecondaryGridByte & 0xFF) + ByteToHex(MainGridNumber);
    image += ByteToHex(GetTempCount()) + ByteToHex(GetQCount());
    for (int32_t flow : FlowPoints) image += DecimalToSwappedHex(std::to_string(flow));
    for (const TLongVector& row : Corrections)
        for (int32_t value : row) image += SmallIntToHexSwapped(value);
    for (int32_t temp : TempPoints) image += ByteToHex(temp);
    // Pads with zero bytes up to the checksum byte; the size test above rules out truncation.
    image.resize(2 * static_cast<size_t>(ImageSize - 1), '0');
    // The checksum byte is appended after the padding, so it covers the padding too.
    Image = image + ByteToHex(HexChecksum(image));
    return true;
}

TReadStatus TCorrectionArea::ReadGrid() {
    // Any read failure is reported as a communication error; a bad image still returns OK, and
    // TestGridChecksum reports it.
    if (ReadArea() != READSTATUS_OK) return READSTATUS_COMM_ERROR;
    DecodeImage();
    return READSTATUS_OK;
}

TWriteArea TCorrectionArea::WriteGrid() {
    // Nothing is sent when the grid does not fit the image.
    if (!EncodeImage()) return WRITEAREA_VARIABLE_VALUE_UNKNOWN;
    return Write();
}

TTestAreaChecksum TCorrectionArea::TestGridChecksum() const {
    // The checksum state is meaningful only after a read.
    if (!AreaRead) return TESTCHECKSUM_AREA_NOT_READ;
    return ChecksumState ? TESTCHECKSUM_OK : TESTCHECKSUM_CHECKSUM_ERROR;
}

TDefaultConfEEP TCorrectionArea::WriteDefaultGrid() {
    // A 2x2 grid: temperatures 1 and 2, flows 10 and 20, every correction 0, written straight
    // away.
    SetTempCount(2);
    SetQCount(2);
    SetTemp(0, 1);
    SetTemp(1, 2);
    SetQ(0, 10);
    SetQ(1, 20);
    return DefaultConfResult(WriteGrid());
}

TCorrectionAreaStandAlone::TCorrectionAreaStandAlone(const std::string& key, TMemory* memory, bool writable,
                                                     bool individuallyWritable, std::vector<std::string>& mapLines,
                                                     TOrvexVariables* context)
    : TCorrectionArea(key, memory, writable, individuallyWritable, mapLines, context) {
    // The stand-alone board's grid is 186 bytes, so its layout may take at most 185.
    ResetImage(StandAloneImageSize);
    // Without parameters the default address is used; the area then keeps it even after parameters
    // arrive.
    StartAddress = context != nullptr && context->Parameters != nullptr
                       ? context->Parameters->StandAloneCorrectionGrid
                       : TProductParameters::DefaultStandAloneCorrectionGrid;
}
