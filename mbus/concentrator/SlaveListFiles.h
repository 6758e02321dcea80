#pragma once
// The concentrator's files: a slave-list text file turned into the 16-byte
// records uploaded to it, and its downloaded memory image turned into text.
#include <ostream>
#include <string>

// The byte-record file that goes with a text file: its extension replaced by
// ".BIN", or ".BIN" appended when it has none.
std::string BinPathOf(const std::string& textPath);

// One line "number;identification;manufacturer;hex;hex;hex[;...]" as its
// 16-byte record. Raises EConvertError for fewer than six fields or a field
// that is not a number of its kind; nothing is written then.
void TextLineToBinRecord(const std::string& line, std::ostream& output);

// 1 done; 0 when the text file can't be read, the ".BIN" file can't be
// created or a line is not a slave (the ".BIN" file is then removed). Blank
// lines are skipped.
int TextFileToBinFile(const std::string& textPath, const std::string& binPath);

// Writes one text line per memory-image record found in the ".BIN" file;
// 1 done, 0 when the ".BIN" file can't be read or the text file can't be
// created (an existing text file is then left as it was). A record cut
// short by the end of the file is dropped.
int BinFileToTextFile(const std::string& textPath, const std::string& binPath);
