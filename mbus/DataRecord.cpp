/*
 * Decodes an M-Bus data-record block with a byte-driven state machine: a byte read in STATE_DIF
 * opens a new TDataRecord at the end of the shared list, and the bytes after it (DIFEs, VIF,
 * secondary or plain-text VIF, VIFEs, value bytes) fill that last record until the state returns
 * to STATE_DIF. ProcessDataRecords converts the hex text and feeds each byte to ParseByte along
 * with the number of bytes after it. It then sets the units and applies the multiplier removal and
 * main units as the options ask. The parser fields carry over between calls, so
 * ParseDataRecordByte must get the bytes of one block in frame order. FormatDataValue turns a
 * record's collected value bytes into text according to its data-field code.
 */
#include "mbus/DataRecord.h"

#include "mbus/AdvLogging.h"
#include "mbus/ConversionTools.h"
#include "mbus/MBusTexts.h"
#include "mbus/ValueTexts.h"

namespace {

// States of ParseByte; STATE_DIF is the only one that creates a record, all others work on the
// last record of the list.
enum : int32_t {
    STATE_DIF = 0,
    STATE_DIFE = 1,
    STATE_VIF = 2,
    STATE_VIFE = 3,
    STATE_DATA = 4,
    STATE_EXTENSION_VIF = 5,
    STATE_TEXT_VIF_LENGTH = 6,
    STATE_TEXT_VIF_CHARACTER = 7,
};

// Negative DataLength codes; a value of zero or more counts the value bytes still to read.
enum : int32_t {
    LENGTH_PREFIX = -1,
    TO_END_OF_BLOCK = -2,
    TO_END_WITHOUT_VALUE = -3,
};

// Kind of a variable-length value (data field 13), chosen by its length-prefix byte.
enum : int32_t { KIND_TEXT = 1, KIND_POSITIVE_BCD = 2, KIND_NEGATIVE_BCD = 3, KIND_BINARY = 4 };

// Bits of a DIFE term that land beyond bit 31 are dropped.
uint32_t ShiftedTerm(uint32_t value, uint32_t shift) {
    // The shift is done in 64 bits and truncated, and shifts of 32 or more give 0, so a long DIFE
    // chain only loses high bits. Example: the fourth DIFE (n = 3) places its storage bits at
    // 4*3+1 = 13.
    return shift < 32 ? static_cast<uint32_t>(static_cast<uint64_t>(value) << shift) : 0;
}

}  // namespace

std::string GetDataFieldName(int dataField) {
    static const std::string names[17] = {"-----", "INT1", "INT2", "INT3", "INT4",  "REAL4", "INT6", "INT8", "SELCT",
                                          "BCD2",  "BCD4", "BCD6", "BCD8", "Vari", "BCD12", "Spec", "UNKNW"};
    // Codes 0-15 index the table; a negative code or one above 15 gives the last entry.
    return names[dataField >= 0 && dataField < 16 ? dataField : 16];
}

std::string GetFunctionName(int function) {
    static const std::string names[5] = {"Inst", "Max", "Min", "Error", "UNKWN"};
    // Functions 0-3 index the table; anything else gives the last entry.
    return names[function >= 0 && function < 4 ? function : 4];
}

int8_t GetDataFieldLength(int dataField, int function) {
    static const int8_t lengths[15] = {0, 1, 2, 3, 4, 4, 6, 8, 0, 1, 2, 3, 4, LENGTH_PREFIX, 6};
    // Code 8 gives 0 (no value bytes) and code 13 gives LENGTH_PREFIX; code 15 gives
    // TO_END_WITHOUT_VALUE only with function 2, and every other code outside 0-14 gives
    // TO_END_OF_BLOCK.
    if (dataField >= 0 && dataField < 15) return lengths[dataField];
    if (dataField == 15 && function == 2) return TO_END_WITHOUT_VALUE;
    return TO_END_OF_BLOCK;
}

TDataRecordDecoder::TDataRecordDecoder(TDataRecordList& records, int32_t& recordNumber, const TMBusTextTable& texts,
                                       const TDataRecordOptions& options)
    : records_(records), recordNumber_(recordNumber), texts_(texts), options_(options) {}

bool TDataRecordDecoder::ProcessDataRecords(const std::string& data) {
    // State, list and counter are reset first, so records of an earlier block never mix with this
    // one.
    ParserState = STATE_DIF;
    ClearDataRecords();
    recordNumber_ = 0;
    bool wellFormed = true;
    try {
        // This conversion runs before any byte is parsed, so when it throws the list is still
        // empty.
        const std::string bytes = HexToBytes(data);
        // Upper case and without a last odd character.
        const std::string hex = BytesToHex(bytes);
        const int count = static_cast<int>(bytes.size());
        std::string byteHex;
        for (int i = 0; i < count; ++i) {
            // The pair is taken from the re-encoded text, so each record's hex fields are upper
            // case whatever case the input had.
            byteHex.assign(hex, 2 * static_cast<size_t>(i), 2);
            // Counts the bytes after this one; a TO_END_OF_BLOCK value is completed on the byte
            // where it reaches 0. Example: with 5 bytes, i = 4 gives 0.
            BytesLeft = count - 1 - i;
            ParseByte(static_cast<uint8_t>(bytes[i]), byteHex);
        }
    } catch (const EConvertError&) {
        wellFormed = false;
    }
    // Runs after a failed conversion too, on whatever the list then holds.
    SetUnitStrings(records_);
    LogInt(options_.Logger, LogCategory::Processing, "DataRecordNumber", recordNumber_);
    // A VIFMainUnits of 1 also switches on the multiplier removal, which runs before the change to
    // main units.
    if (options_.RemoveMultiplier == 1 || options_.VIFMainUnits == 1) {
        Log(options_.Logger, LogCategory::Processing, "Removing multiplier");
        RemoveMultiplier(records_);
    }
    if (options_.VIFMainUnits != 0) {
        Log(options_.Logger, LogCategory::Processing, "Changing units to main units");
        ChangeToMainUnit(records_, options_.Logger);
    }
    return wellFormed;
}

void TDataRecordDecoder::ClearDataRecords() { records_.clear(); }

// A data length of 0 (data fields 0 and 8) means no value bytes, so the record is closed at once
// and the next byte is read as a DIF; negative lengths also go to STATE_DATA.
void TDataRecordDecoder::EndOfVIFPart(TDataRecord& record) {
    ParserState = STATE_DATA;
    if (DataLength == 0) {
        record.DataValue.clear();
        ParserState = STATE_DIF;
    }
}

void TDataRecordDecoder::EndOfTextVIF(TDataRecord& record) {
    // An FC VIF announces VIFEs behind the text, before the data.
    if (record.VIFHex == "FC")
        ParserState = STATE_VIFE;
    else
        EndOfVIFPart(record);
}

void TDataRecordDecoder::ParseDataRecordByte(const std::string& byteHex, int bytesLeft) {
    // BytesLeft has to be set before parsing, because the end-of-block value is set on the byte
    // with no bytes after it.
    BytesLeft = bytesLeft;
    ParseByte(HexToByte(byteHex), byteHex);
}

void TDataRecordDecoder::ParseByte(uint8_t b, const std::string& byteHex) {
    if (ParserState == STATE_DIF) {
        if (b == 0x2F) return;  // idle filler
        auto record = std::make_unique<TDataRecord>();
        record->DIFHex = byteHex;
        // Example: DIF 0x84 gives data field 4, function 0 and storage bit 0, and with bit 7 set a
        // DIFE follows.
        record->DataField = b & 0x0F;
        record->DataFieldStr = GetDataFieldName(record->DataField);
        record->Function = (b >> 4) & 3;
        record->FunctionStr = GetFunctionName(record->Function);
        // Only the lowest storage-number bit comes from the DIF; each DIFE ORs in four more bits
        // starting at bit 1.
        StorageNumberValue = (b >> 6) & 1;
        record->StorageNumber = std::to_string(StorageNumberValue);
        DataLength = GetDataFieldLength(record->DataField, record->Function);
        if (b & 0x80) {
            DIFEIndex = 0;
            ParserState = STATE_DIFE;
        } else if (b == 0x0F || b == 0x1F) {
            // Manufacturer-specific data up to the end of the block, without VIF.
            DataLength = TO_END_OF_BLOCK;
            ParserState = STATE_DATA;
        } else {
            ParserState = STATE_VIF;
        }
        // The record joins the list before its remaining bytes arrive; the states below reach it
        // through records_.back().
        records_.push_back(std::move(record));
        ++recordNumber_;
        return;
    }
    // A byte that arrives outside STATE_DIF while the list is empty has no record to fill and is
    // dropped.
    if (records_.empty()) return;
    TDataRecord& record = *records_.back();
    switch (ParserState) {
    case STATE_DIFE: {
        // Example: the second DIFE (n = 1) with byte 0x25 ORs 5<<5 into the storage number, 2<<2
        // into the tariff and 0<<1 into the subunit.
        const auto n = static_cast<uint32_t>(DIFEIndex);
        record.DIFEHex += byteHex;
        StorageNumberValue |= ShiftedTerm(b & 0x0Fu, 4 * n + 1);
        record.StorageNumber = std::to_string(StorageNumberValue);
        record.Tariff = static_cast<int32_t>(static_cast<uint32_t>(record.Tariff) | ShiftedTerm((b >> 4) & 3u, 2 * n));
        record.Subunit = static_cast<int32_t>(static_cast<uint32_t>(record.Subunit) | ShiftedTerm((b >> 6) & 1u, n));
        ++DIFEIndex;
        ParserState = (b & 0x80) ? STATE_DIFE : STATE_VIF;
        break;
    }
    case STATE_VIF:
        record.VIFHex = byteHex;
        // FD and FB announce a secondary VIF in the next byte; 7C and FC announce a plain-text VIF
        // whose length byte comes next.
        if (b == 0xFD || b == 0xFB) {
            ParserState = STATE_EXTENSION_VIF;
        } else if (b == 0x7C || b == 0xFC) {
            ParserState = STATE_TEXT_VIF_LENGTH;
        } else {
            // Otherwise the text is looked up by the low 7 bits, and bit 7 says whether VIFEs
            // follow.
            record.VIFStr = texts_.GetPrimaryVIFText(b & 0x7F);
            if (b & 0x80)
                ParserState = STATE_VIFE;
            else
                EndOfVIFPart(record);
        }
        break;
    case STATE_VIFE:
        record.VIFEHex += byteHex;
        // Each VIFE adds a '/' and its text to the VIF description.
        record.VIFStr += '/';
        record.VIFStr += texts_.GetVIFEText(b & 0x7F);
        if (b & 0x80)
            ParserState = STATE_VIFE;
        else
            EndOfVIFPart(record);
        break;
    case STATE_DATA:
        // The raw hex becomes the value text when the last byte of the block is collected.
        if (DataLength == TO_END_OF_BLOCK) {
            record.DataHex += byteHex;
            if (BytesLeft == 0) record.DataValue = record.DataHex;
        } else if (DataLength == LENGTH_PREFIX) {
            // The prefix byte itself is not stored. Up to 0xBF it is a text length, and 0xC0-0xCF,
            // 0xD0-0xDF and 0xE0 upwards give positive BCD, negative BCD and binary of b minus the
            // range start. Example: 0xC4 gives 4 positive BCD bytes.
            if (b <= 0xBF) {
                DataLength = b;
                VariableKind = KIND_TEXT;
            } else if (b <= 0xCF) {
                DataLength = b - 0xC0;
                VariableKind = KIND_POSITIVE_BCD;
            } else if (b <= 0xDF) {
                DataLength = b - 0xD0;
                VariableKind = KIND_NEGATIVE_BCD;
            } else {
                DataLength = b - 0xE0;
                VariableKind = KIND_BINARY;
            }
            // An empty variable value ends the record; the next byte is a DIF.
            if (DataLength == 0) {
                record.DataValue.clear();
                ParserState = STATE_DIF;
            }
        } else {
            // TO_END_WITHOUT_VALUE also lands here: counting down from -3 does not reach 0 within
            // a block, so its bytes gather in DataHex and no value text is set. Example: INT2
            // (length 2) is formatted after its second byte.
            record.DataHex += byteHex;
            if (--DataLength == 0) {
                record.DataValue = FormatDataValue(record.DataHex, record.DataField, record.VIFHex);
                ParserState = STATE_DIF;
            }
        }
        break;
    case STATE_EXTENSION_VIF:
        // The secondary table is chosen by the primary VIF byte kept in VIFHex.
        record.VIFStr = record.VIFHex == "FD" ? texts_.GetSecondaryVIFFDText(b & 0x7F)
                                              : texts_.GetSecondaryVIFFBText(b & 0x7F);
        record.SecondaryVIFHex = byteHex;
        if (b & 0x80)
            ParserState = STATE_VIFE;
        else
            EndOfVIFPart(record);
        break;
    case STATE_TEXT_VIF_LENGTH:
        // VIFStr is cleared because the text is built by inserting each character at the front.
        TextVIFLength = b;
        record.VIFStr.clear();
        // A text of length 0 is empty; the data (or the VIFEs) follow at once.
        if (TextVIFLength == 0)
            EndOfTextVIF(record);
        else
            ParserState = STATE_TEXT_VIF_CHARACTER;
        break;
    case STATE_TEXT_VIF_CHARACTER:
        // The text arrives last character first.
        record.VIFStr.insert(record.VIFStr.begin(), static_cast<char>(b));
        if (--TextVIFLength == 0) EndOfTextVIF(record);
        break;
    default:
        break;
    }
}

std::string TDataRecordDecoder::FormatDataValue(const std::string& dataHex, int dataField,
                                                const std::string& vifHex) const {
    switch (dataField) {
    case 0:
    // Codes 0 and 8 carry no value bytes, so the value text is empty.
    case 8:
        return std::string();
    case 1:
    case 3:
    case 6:
    case 7:
        return IntegerToText(dataHex);
    case 2:
        // Two-byte values with VIF 6C or EC go through MBusHexaToText; other two-byte values are
        // read as integers.
        return vifHex == "6C" || vifHex == "EC" ? MBusHexaToText(dataHex, options_.Logger) : IntegerToText(dataHex);
    case 4:
        // The value is formatted while its own record is the last in the list, so the date-time
        // test sees that record's VIF.
        return !records_.empty() && DataRecordIsDateTime(*records_.back(), options_.Logger) ? TypeFToText(dataHex)
                                                                                          : IntegerToText(dataHex);
    case 5:
        // The number of decimals comes from the options.
        return Real4ToText(dataHex, options_.Decimals);
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
        return BCDToText(dataHex);
    case 13:
        // VariableKind is the one set by this record's length prefix; binary variable values give
        // an empty text.
        switch (VariableKind) {
        case KIND_TEXT:
            return HexToAsciiText(dataHex);
        case KIND_POSITIVE_BCD:
            return BCDToText(dataHex);
        case KIND_NEGATIVE_BCD:
            return "-" + BCDToText(dataHex);
        default:
            return std::string();
        }
    default:
        // Code 15 and any unknown code keep the raw hex.
        return dataHex;
    }
}
