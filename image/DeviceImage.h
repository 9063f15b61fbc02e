// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device image as a plain value: one chip's program memory, data EEPROM,
// ID words and configuration word, with a flag per area telling whether the
// HEX file last read supplied it. Words are kept whole and unmasked; masking
// happens only where words meet the chip. A new image holds the reset
// values. Its HEX files are read and written by image/HexFile.h.

#include <cstdint>

#include "base/CString.h"
#include "image/MemoryMap.h"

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

class CDeviceImage {
public:
    CDeviceImage() { Reset(); }

    WORD m_wProgram[memmap::kProgramWords];
    WORD m_wData[memmap::kDataWords];  // the chip's byte is the low byte
    WORD m_wConfig;
    WORD m_wId[memmap::kIdWords];
    BOOL m_bProgramLoaded;
    BOOL m_bDataLoaded;
    BOOL m_bConfigLoaded;
    BOOL m_bIdLoaded;

    // The reset values, every loaded flag clear.
    void Reset();

    // The words of a section, memmap::kSections' `words` long.
    WORD* Words(memmap::ESection section);
    const WORD* Words(memmap::ESection section) const;

    // One HEX line: TRUE when accepted (applied or ignored), FALSE when it
    // breaks a rule, in which case nothing was changed.
    BOOL ParseHexLine(const CString& line, EHexRecords records = EHexRecords::bytes);
    static int HexDigitValue(char c);
    // The characters the line filter keeps: codes 0x21-0x7F.
    static bool IsRecordChar(char c);
    // The longest record: 255 data words, 11 + 4 * 255 kept characters (255
    // data bytes take 11 + 2 * 255 = 521).
    static constexpr size_t kMaxRecordChars = 1031;
};
