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
#include "image/DeviceImage.h"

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
