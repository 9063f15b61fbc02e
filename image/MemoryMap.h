// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chip's memory map as the image and its HEX files see it: the four
// sections, their sizes and their word addresses (a HEX byte address is
// twice the word address).

#include <array>

#include "base/Types.h"

namespace memmap {

inline constexpr int kProgramWords = 1024;
inline constexpr UINT kProgramLast = kProgramWords - 1;
inline constexpr int kDataWords = 64;
inline constexpr UINT kDataLast = kDataWords - 1;
inline constexpr int kIdWords = 4;
inline constexpr int kConfigWords = 1;

inline constexpr UINT kProgramAddress = 0x0000;
inline constexpr UINT kIdAddress = 0x2000;
inline constexpr UINT kConfigAddress = 0x2007;
inline constexpr UINT kDataAddress = 0x2100;

// The image's reset values: an erased chip's words, IDs cleared, and the
// configuration word of a new image.
inline constexpr WORD kBlankProgramWord = 0x3FFF;
inline constexpr WORD kBlankDataWord = 0x00FF;
inline constexpr WORD kNewIdWord = 0x0000;
inline constexpr WORD kNewConfigWord = 0x3FF1;

enum class ESection { program, data, id, config };

struct SSection {
    ESection section;
    int words;
    UINT address;   // word address of its first word
};

// In the order the view, the dump and the HEX writer follow. Every section
// dumps whole 16-bit words (image/ImageDump.h).
inline constexpr std::array<SSection, 4> kSections = {{
    {ESection::program, kProgramWords, kProgramAddress},
    {ESection::data, kDataWords, kDataAddress},
    {ESection::id, kIdWords, kIdAddress},
    {ESection::config, kConfigWords, kConfigAddress},
}};

} // namespace memmap
