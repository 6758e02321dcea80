#pragma once
// The memory map of the connected product: its RAM and EEPROM as named areas
// loaded from the product's .map file, each area with a hexadecimal image of
// its bytes and its variables, moved to and from the product in chunks.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activex/OrvexTypes.h"
#include "activex/device/AreaVariable.h"

class TArea;
struct TOrvexVariables;

enum TWriteBytesResult : int32_t {
    WRITEBYTES_CHUNK_FAILED = 0,
    WRITEBYTES_READBACK_FAILED = 1,
    WRITEBYTES_READBACK_DIFFERS = 2,
    WRITEBYTES_DONE = 3,
};

// The fields of a .map line, split at ";" and at blanks and control
// characters, a field in double quotes taken whole ("" inside is one quote).
// Empty (no value) when a quoted field is not closed.
std::optional<std::vector<std::string>> SplitMapLine(const std::string& line);

// The .map keys of the two correction grids, whose images follow the grid
// layout instead of .map lines.
constexpr const char* CorrectionAreaKey = "CORRECTION";
constexpr const char* StandAloneCorrectionAreaKey = "SA_CORRECTION";

// A variable line of a .map file has exactly this many fields.
constexpr size_t MapLineFieldCount = 10;

class TMemory {
public:
    virtual ~TMemory();
    TMemory(const TMemory&) = delete;
    TMemory& operator=(const TMemory&) = delete;

    // The .map file name of a product, without the folder.
    static std::string MapFileName(const std::string& metrologicalVersion,
                                   const std::string& applicativeVersion, int32_t productType);

    virtual bool IsRAM() const = 0;
    // The `size` bytes at `address` (a line number in line-addressed EEPROM) as
    // hexadecimal text, read with the maker RAM or EEPROM request of the device
    // object; empty on any failure. The answer's three leading bytes are not
    // the memory's: an answer whose leading bytes name another of the last
    // reads of this memory is that read's late answer, and fails.
    virtual std::string Read(int32_t address, int32_t size);
    // Writes the bytes of the hexadecimal text with the maker request; true when
    // the product acknowledged.
    virtual bool Write(int32_t address, const std::string& data);

    // The first area whose interface name equals `name` without regard to
    // case; none when the .map file was missing.
    TArea* GetArea(const std::string& name) const;

    // An entry of an area table.
    struct TAreaKind {
        const char* Name;  // interface name
        const char* Key;   // .map area key
        bool Writable;
        bool IndividuallyWritable;
    };

    std::vector<std::string> MapLines;
    bool MapNotFound = false;
    bool CheckWriting = false;
    // Addresses count 16-byte lines (EEPROM of every product type but
    // PRODUCTTYPE_ADVANCED and PRODUCTTYPE_KT310).
    bool LineAddressed = false;
    TOrvexVariables* Context = nullptr;

protected:
    struct TNamedArea {
        std::string Name;
        std::unique_ptr<TArea> Area;
    };

    TMemory(bool checkWriting, bool lineAddressed, TOrvexVariables* context);
    // Loads MapLines from the product's .map file in the folder, or sets
    // MapNotFound; then builds the areas of `creation` in that order and keeps
    // them in the order of `lookup`. Raises EConvertError for a bad number.
    void Build(const std::string& metrologicalVersion, const std::string& applicativeVersion,
               int32_t productType, const std::string& mapFolder,
               const std::vector<TAreaKind>& lookup, const std::vector<const char*>& creation);

    // In lookup order.
    std::vector<TNamedArea> Areas;

private:
    // Count and address of the last reads handed over, as the read frames
    // carry them, the newest last.
    std::deque<std::string> RecentReads;

    // A plain area, or a correction grid for the grid keys.
    std::unique_ptr<TArea> MakeArea(const TAreaKind& kind);
};

// The product's RAM, byte-addressed.
class TRAM : public TMemory {
public:
    TRAM(const std::string& metrologicalVersion, const std::string& applicativeVersion,
         int32_t productType, const std::string& mapFolder, bool checkWriting,
         TOrvexVariables* context);

    bool IsRAM() const override { return true; }
};

// The product's EEPROM, line-addressed for most product types.
class TEEPROM : public TMemory {
public:
    TEEPROM(const std::string& metrologicalVersion, const std::string& applicativeVersion,
            int32_t productType, const std::string& mapFolder, bool checkWriting,
            TOrvexVariables* context);

    bool IsRAM() const override { return false; }

    static bool IsLineAddressed(int32_t productType);
};

class TArea {
public:
    // Builds the area with LoadFromMap (the lines it uses leave the list).
    TArea(const std::string& key, TMemory* memory, bool writable, bool individuallyWritable,
          std::vector<std::string>& mapLines, TOrvexVariables* context);
    virtual ~TArea();
    TArea(const TArea&) = delete;
    TArea& operator=(const TArea&) = delete;

    // Takes the variable lines of the key out of the list, sets StartAddress
    // from the first one and sizes the image from the largest offset + size
    // (whole lines in line-addressed EEPROM). Raises EConvertError for a
    // field that is no number, for a negative size or offset and for a
    // variable that ends beyond 64 KiB.
    void LoadFromMap(const std::string& key, std::vector<std::string>& lines);

    // Transfers between the product and the image (Memory.cpp).
    bool ReadBytes(int32_t offset, int32_t count);
    TWriteBytesResult WriteBytes(int32_t offset, const std::string& data);
    void StoreBytes(int32_t offset, const std::string& data);
    TReadStatus ReadArea();
    TWriteArea Write();
    TReadContiguousRAM ReadContiguous(const std::string& from, const std::string& to);

    // The variables and the image (AreaVariable.cpp).
    TAreaVariable* FindVariable(const std::string& name) const;
    TVariant ReadVariable(const std::string& name);
    TVariant GetVariableValue(const std::string& name) const;
    TSetVariableValue SetVariableValue(const std::string& name, const TVariant& value);
    TSetVariableValue SetVariableValueText(const std::string& name, const std::string& text);
    TWriteVariable WriteVariable(const std::string& name, const TVariant& value);
    int ComputeChecksum() const;
    void UpdateChecksum();
    TTestAreaChecksum TestChecksum() const;
    std::string GetDump() const;
    std::string GetVariableList() const;
    void ApplyDefaults();
    TDefaultConfEEP WriteDefaults();
    bool Pox();
    void MarkAllKnown(bool known);

    bool Writable;
    bool IndividuallyWritable;
    TMemory* Memory;
    int32_t StartAddress = 0;
    bool AreaRead = false;
    TOrvexVariables* Context;
    TAreaVariables Variables;
    std::string Image;
};
