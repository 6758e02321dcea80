/*
 * Converts a slave list between semicolon-separated text lines and 16-byte binary records, and
 * recovers text lines from a binary memory image. TextFileToBinFile feeds each non-empty line to
 * TextLineToBinRecord, which parses six fields into one record and throws EConvertError on a short
 * line or a bad decimal number; the whole output file is then discarded. BinFileToTextFile slides
 * a 16-byte window over the image to find records holding a long frame, and writes one text line
 * for each.
 */
#include "mbus/concentrator/SlaveListFiles.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "mbus/ConversionTools.h"

namespace {

constexpr size_t kSlaveFields = 6;
constexpr size_t kWindow = 16;
constexpr uint8_t kLongStart = 0x68;
// A memory-image record is its 12-byte head, the frame's 6 bytes of framing and L.
constexpr int kRecordOverhead = 18;

// The low 8 bits of a decimal number ("-1" gives FF).
uint8_t decimalByte(const std::string& text) {
    int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A leading '+' is skipped because from_chars accepts only '-'; empty text, trailing
    // characters or a value outside int64 throw.
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    if (first == last || result.ec != std::errc() || result.ptr != last)
        throw EConvertError("'" + text + "' is not a valid integer value");
    // The cast keeps the low 8 bits: "300" gives 2C.
    return static_cast<uint8_t>(value);
}

// Three letters as the 16-bit manufacturer code, high byte first; 0000 for
// any other length.
std::array<uint8_t, 2> manufacturerBytes(const std::string& letters) {
    if (letters.size() != 3) return {0, 0};
    int code = 0;
    // Each letter keeps its low 5 bits: "ABC" gives 1, 2 and 3, so the code is 0x0443 and the
    // bytes are 04 43.
    for (char c : letters) code = (code << 5) | (static_cast<uint8_t>(c) & 0x1F);
    return {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code & 0xFF)};
}

}  // namespace

std::string BinPathOf(const std::string& textPath) {
    const size_t nameStart = textPath.find_last_of("/\\");
    const size_t dot = textPath.find_last_of('.');
    // A dot counts only after the last separator: "lists.d/slaves" gives "lists.d/slaves.BIN", and
    // "slaves.txt" gives "slaves.BIN".
    const bool hasExtension =
        dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
    return (hasExtension ? textPath.substr(0, dot) : textPath) + ".BIN";
}

void TextLineToBinRecord(const std::string& line, std::ostream& output) {
    const std::vector<std::string> fields = SplitText(line, ";");
    if (fields.size() < kSlaveFields)
        throw EConvertError("'" + line + "' has fewer than " + std::to_string(kSlaveFields) + " fields");
    std::string identification = fields[1];
    // Short numbers are zero-padded on the left; longer ones are cut to their first 8 digits.
    if (identification.size() < 8) identification = PadLeft(identification, "0", 8);
    identification.resize(8);

    std::array<uint8_t, 16> record{};
    record[0] = decimalByte(fields[0]);
    // Digit pairs are stored last pair first: "12345678" gives 78 56 34 12 in bytes 1 to 4.
    for (int pair = 0; pair < 4; ++pair)
        record[static_cast<size_t>(1 + pair)] = HexToByte(identification.substr(static_cast<size_t>(6 - 2 * pair), 2));
    const std::array<uint8_t, 2> manufacturer = manufacturerBytes(fields[2]);
    record[5] = manufacturer[0];
    record[6] = manufacturer[1];
    record[7] = HexToByte(fields[3]);
    record[8] = HexToByte(fields[4]);
    record[9] = HexToByte(fields[5]);
    // Bytes 10 to 15 are filled with spaces.
    for (size_t i = 10; i < record.size(); ++i) record[i] = 0x20;
    output.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
}

int TextFileToBinFile(const std::string& textPath, const std::string& binPath) {
    std::ifstream text(textPath, std::ios::binary);
    if (!text) return 0;
    // The old binary file is removed first, so a failed conversion leaves none behind.
    std::remove(binPath.c_str());
    std::ofstream bin(binPath, std::ios::binary | std::ios::trunc);
    if (!bin) return 0;
    std::string line;
    try {
        while (std::getline(text, line)) {
            // A CR left by CRLF line ends is dropped, and blank lines give no record.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            TextLineToBinRecord(line, bin);
        }
    } catch (const EConvertError&) {
        bin.close();
        // The file is closed before removal, so no partial record file remains.
        std::remove(binPath.c_str());
        return 0;
    }
    bin.close();
    // Success also needs every write and the close to have left the stream good.
    return bin ? 1 : 0;
}

int BinFileToTextFile(const std::string& textPath, const std::string& binPath) {
    std::ifstream binFile(binPath, std::ios::binary);
    if (!binFile) return 0;
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(binFile), std::istreambuf_iterator<char>()};
    std::ofstream text(textPath, std::ios::binary | std::ios::trunc);
    if (!text) return 0;

    std::array<uint8_t, kWindow> window{};
    size_t position = 0;  // next byte of the image
    while (position < image.size()) {
        bool found = false;
        while (position < image.size() && !found) {
            std::copy(window.begin() + 1, window.end(), window.begin());
            window[kWindow - 1] = image[position++];
            // A match is a long-frame header in window bytes 12 to 15: 68, L, L, 68.
            found = window[12] == kLongStart && window[15] == kLongStart && window[13] == window[14];
        }
        // A header that ends at the image's last byte has none of the frame's remaining bytes
        // after it, so the scan stops.
        if (position >= image.size()) break;
        // The record's first byte must be its length, L + 18; otherwise the window slides on by
        // one byte. With L = 3 the record is 21 bytes, and 5 of them follow the window.
        if (!found || window[0] != window[14] + kRecordOverhead) continue;
        const size_t rest = window[0] - kWindow;
        if (image.size() - position < rest) break;  // record cut short by the end of the file

        // Bytes 2 to 7 and 8 to 11 are copied as characters, not as hex.
        std::string line(window.begin() + 2, window.begin() + 8);
        line += ' ';
        line.append(window.begin() + 8, window.begin() + 12);
        line += ' ';
        std::string frame(window.begin() + 12, window.end());
        frame.append(image.begin() + static_cast<std::ptrdiff_t>(position),
                     image.begin() + static_cast<std::ptrdiff_t>(position + rest));
        line += BytesToHex(frame);
        line += '\n';
        text.write(line.data(), static_cast<std::streamsize>(line.size()));
        position += rest;
    }
    text.close();
    // 1 is returned once both files opened, even when no record was found.
    return 1;
}
