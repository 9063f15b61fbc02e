// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device image as a plain value: one chip's program memory, data EEPROM,
// ID words and configuration word, with a flag per area telling whether the
// HEX file last read supplied it. Words are kept whole and unmasked; masking
// happens only where words meet the chip. A new image holds the reset
// values, as after DeleteContents.

#include <cstdint>

#include "framework/CArchive.h"
#include "image/MemoryMap.h"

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

    // Applies every valid data record of a HEX file; returns the number of
    // lines rejected. Areas that received a word are flagged loaded.
    std::uint64_t ReadHex(CArchive& ar);
    // The fixed layout: an extended-address record, program memory, data
    // EEPROM, ID words and configuration word in records of eight words,
    // then the end record. `selection` leaves out sections or words.
    void WriteHex(CArchive& ar, const SHexSelection& selection = {}) const;

    // One HEX line: TRUE when accepted (applied or ignored), FALSE when it
    // breaks a rule, in which case nothing was changed.
    BOOL ParseHexLine(const CString& line);
    static int HexDigitValue(char c);
    // The characters the line filter keeps: codes 0x21-0x7F.
    static bool IsRecordChar(char c);
    // A record holds at most 255 data bytes: 11 + 2 * 255 kept characters.
    static constexpr size_t kMaxRecordChars = 521;
    static void WriteHexRecords(CArchive& ar, const WORD* words, UINT first, UINT count);
};
