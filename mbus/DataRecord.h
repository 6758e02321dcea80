#pragma once
// Data records of an RSP_UD answer and the byte-at-a-time decoder of the
// data-record block (DIF, DIFEs, VIF, VIFEs, value bytes).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAdvLogging;
class TMBusTextTable;

// One decoded data record. Hex texts hold two upper-case digits per byte in
// frame order.
class TDataRecord {
public:
    std::string DIFHex;
    std::string DIFEHex;
    uint8_t Function = 0;  // DIF bits 4-5
    std::string FunctionStr;
    uint8_t DataField = 0;  // DIF bits 0-3
    std::string DataFieldStr;
    std::string VIFHex;
    std::string VIFEHex;
    std::string DataHex;
    std::string SecondaryVIFHex;
    std::string VIFStr;
    std::string StorageNumber;
    int32_t Subunit = 0;
    int32_t Tariff = 0;
    std::string UnitStr;
    std::string DataValue;
};

using TDataRecordList = std::vector<std::unique_ptr<TDataRecord>>;

std::string GetDataFieldName(int dataField);
std::string GetFunctionName(int function);
// Value bytes of a data field: -1 a length prefix follows, -2 every byte to the
// end of the block, -3 likewise but the value text stays empty.
int8_t GetDataFieldLength(int dataField, int function);

// Switches and settings the decoder reads (fields of TVariables).
struct TDataRecordOptions {
    int RemoveMultiplier = 0;          // s_RemoveMultiplier
    int VIFMainUnits = 0;              // s_VIFMainUnits
    int Decimals = 3;                  // s_Decimals
    TAdvLogging* Logger = nullptr;     // s_Logger, may be null
};

// Decodes a data-record block into a record list. The decoder works on the
// list and counter it is given (TVariables::s_DataRecords and
// s_DataRecordNumber) and looks the descriptions up in one text table.
class TDataRecordDecoder {
public:
    TDataRecordDecoder(TDataRecordList& records, int32_t& recordNumber, const TMBusTextTable& texts,
                       const TDataRecordOptions& options = {});

    // Replaces the list by the records of the block (hex text of the user data
    // behind the fixed header, without checksum and stop byte), then sets the
    // units and applies the multiplier removal and main units as switched on.
    // A last odd character is ignored. False when the text holds a pair that is
    // not hexadecimal: nothing is decoded then and the list stays empty.
    bool ProcessDataRecords(const std::string& data);
    // Decodes one byte of the block, given as two upper-case hex digits;
    // bytesLeft is the number of block bytes after it.
    void ParseDataRecordByte(const std::string& byteHex, int bytesLeft);
    void ClearDataRecords();

    // Value text of the current record's value bytes.
    std::string FormatDataValue(const std::string& dataHex, int dataField, const std::string& vifHex) const;

private:
    void ParseByte(uint8_t b, const std::string& byteHex);
    void EndOfVIFPart(TDataRecord& record);
    void EndOfTextVIF(TDataRecord& record);

    TDataRecordList& records_;
    int32_t& recordNumber_;
    const TMBusTextTable& texts_;
    TDataRecordOptions options_;

    int32_t ParserState = 0;
    int32_t BytesLeft = 0;
    int32_t DataLength = 0;
    int32_t DIFEIndex = 0;
    int32_t TextVIFLength = 0;
    int32_t VariableKind = 4;
    uint32_t StorageNumberValue = 0;  // StorageNumber of the current record
};
