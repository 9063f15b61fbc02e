// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device image as a plain value: one chip's program memory, data EEPROM,
// ID words and configuration word, with a flag per area telling whether the
// HEX file last read supplied it. Words are kept whole and unmasked; masking
// happens only where words meet the chip. A new image holds the reset
// values. Its HEX files are read and written by image/HexFile.h.

#include "image/MemoryMap.h"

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
};
