// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chip's words against an image, as verify and blank compare them,
// with the part's one compare (programmer/Parts.h).

#include <vector>

#include "base/Types.h"
#include "image/DeviceImage.h"
#include "programmer/TransferEngine.h"

// A word of the chip that is not what it should be.
struct SDifference {
    memmap::ESection block;
    int index;
    WORD expected, chip;
};

// The words of `request`'s blocks in which `chip` is not `expected` as the
// chip keeps it: 14 bits of a program or ID word, the EEPROM's 8, the
// configuration word with the part's unimplemented bits read as 1.
std::vector<SDifference> Differences(const STransferRequest& request, const CDeviceImage& expected,
                                     const CDeviceImage& chip);

// A read of program words past 511 in which every word from 0x200 that
// was read repeats the word 512 below it, and they are not all blank: a
// PIC16F83, whose addresses wrap at 512 (or a 1024-word chip holding one
// half twice, which its words cannot tell apart). False when the read
// holds no such pair.
bool ProgramWrapsAt512(const STransferRequest& request, const CDeviceImage& chip);

// Drops the differences of program words from 0x200 on where `expected`
// holds nothing (a blank word): on a chip that wraps at 512 they are the
// chip's first words read again, not words it holds there.
void DropWrappedCopies(std::vector<SDifference>& differences, const CDeviceImage& expected);

// An erased chip: every word all ones, the EEPROM's bytes FF.
CDeviceImage ErasedImage();
