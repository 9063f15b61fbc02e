// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chip's words against an image, as verify and blank compare them,
// with the part's one compare (programmer/Parts.h), and what every face
// says of the result.

#include <string>
#include <vector>

#include "base/Types.h"
#include "image/DeviceImage.h"
#include "programmer/Parts.h"
#include "programmer/RunReport.h"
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

// What a verify or a blank check made of the words read.
struct SComparison {
    std::vector<SDifference> differences;
    // The configuration word the check read protects the chip: its program
    // memory and EEPROM read as zeros and are left out of the compare.
    bool protectedChip = false;
    // Protected, and words asked for that could not be compared: the
    // program memory or EEPROM of a verify, anything of a blank check.
    bool unread = false;
    // Every word read 3FFF on a programmer that holds the line high.
    bool blankOrEmpty = false;
    WORD config = 0;  // as the check read it

    bool Passed() const { return differences.empty() && !unread && !blankOrEmpty; }
};

// `chip`, read over `request`'s blocks, against `image`; `check` is what
// the check at the start read, `part` the part it decided.
SComparison CompareWithImage(const STransferRequest& request, const CDeviceImage& image, const CDeviceImage& chip,
                             const SPart& part, const SPartCheck& check);
// The same against an erased chip; a protected chip is not blank.
SComparison CompareWithBlank(const STransferRequest& request, const CDeviceImage& chip, const SPart& part,
                             const SPartCheck& check);

// What the end of a compare says. Passed: `done`, a sentence with its
// stop. Otherwise `clauses`, each as the tool prints it after
// "norvik-cli: " (lower case first, no stop).
struct SCompareVerdict {
    bool passed = false;
    std::string done;
    std::vector<std::string> clauses;
};
// A verify against the image named `image` (a file's name, or how the
// face calls the image).
SCompareVerdict VerifyVerdict(const SComparison& comparison, const std::string& image, const SFaceWords& face);
SCompareVerdict BlankVerdict(const SComparison& comparison, const SFaceWords& face);

// The consequence a compare that did not get to its words adds.
extern const char kNothingCompared[];  // "nothing was compared"
