// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device image's HEX files, read and written as plain functions. A file
// does not say whether its records count bytes or words: it is read both
// ways, and the reading that rejects fewer of its lines is the file's (byte
// records on a tie). Writing follows the fixed layout: an extended-address
// record (INHX32 only), program memory, data EEPROM, ID words and
// configuration word in records of eight words, then the end record.

#include <cstdint>
#include <optional>
#include <string>

#include "base/LineReader.h"
#include "base/SafeFile.h"
#include "base/CString.h"
#include "image/DeviceImage.h"

// How a HEX file's records count and place their data. INHX8M and INHX32
// count bytes at byte addresses, a word's low byte first; INHX16 (gpasm's
// -a inhx16) counts words at word addresses, a word's high byte first.
enum class EHexRecords { bytes, words };

// The layouts a save writes: INHX32, the fixed layout, opens with an
// extended linear address record; INHX8M is the same records without it,
// for tools that know no record type but data and end of file.
enum class EHexSaveFormat { inhx32, inhx8m };

// The words a save writes: per section (in memmap::ESection's order)
// whether it is written and which of its words, from..to, clamped to its
// size. By default every word of every section.
struct SHexSelection {
    struct SRange {
        bool on = true;
        UINT from = 0, to = ~UINT(0);
    };
    SRange section[4];
};

// One HEX line onto `image`: TRUE when accepted (applied or ignored), FALSE
// when it breaks a rule, in which case nothing was changed.
BOOL ParseHexLine(CDeviceImage& image, const CString& line, EHexRecords records = EHexRecords::bytes);
int HexDigitValue(char c);
// The characters the line filter keeps: codes 0x21-0x7F.
bool IsRecordChar(char c);
// The longest record: 255 data words, 11 + 4 * 255 kept characters (255
// data bytes take 11 + 2 * 255 = 521).
inline constexpr size_t kMaxRecordChars = 1031;

// An image as a HEX file gave it, and the file's lines that were not
// valid records: what is left is then not the file's image.
struct SHexRead {
    CDeviceImage image;
    std::uint64_t rejectedLines = 0;
};

// Applies every valid data record of the text `source` gives onto `image`;
// areas that received a word are flagged loaded. Returns the lines
// rejected. A failure of the source passes through as it is thrown.
std::uint64_t ReadHex(CDeviceImage& image, const fw::LineReader::Source& source);

// The file at `path` read onto a new image, or why it could not be read.
std::optional<SHexRead> ReadHexFile(const std::string& path, fw::FileFailure* failure);

// The text of `image`'s HEX file; `selection` leaves out sections or words.
std::string HexText(const CDeviceImage& image, EHexSaveFormat format = EHexSaveFormat::inhx32,
                    const SHexSelection& selection = {});

// Replaces the file at `path` with `image`'s HEX file, safely (base/SafeFile.h).
std::optional<fw::FileFailure> WriteHexFile(const std::string& path, const CDeviceImage& image,
                                            EHexSaveFormat format = EHexSaveFormat::inhx32,
                                            const SHexSelection& selection = {});
