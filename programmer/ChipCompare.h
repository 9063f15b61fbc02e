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

// An erased chip: every word all ones, the EEPROM's bytes FF.
CDeviceImage ErasedImage();
