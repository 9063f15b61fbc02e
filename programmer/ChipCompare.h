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
    // Taken for a PIC16F83 from its words (TakeWrappedCopies): the
    // differences from 0x0200 on that were its first words read again are
    // gone.
    bool wrapsAt512 = false;

    bool Passed() const { return differences.empty() && !unread && !blankOrEmpty; }
};

// `chip`, read over `request`'s blocks, against `image`; `check` is what
// the check at the start read, `part` the part it decided.
SComparison CompareWithImage(const STransferRequest& request, const CDeviceImage& image, const CDeviceImage& chip,
                             const SPart& part, const SPartCheck& check);
// The same against an erased chip; a protected chip is not blank.
SComparison CompareWithBlank(const STransferRequest& request, const CDeviceImage& chip, const SPart& part,
                             const SPartCheck& check);

// Under auto, a chip that shows neither a PIC16F84A's device ID nor
// protection and whose program words from 0x0200 repeat those below
// (ProgramWrapsAt512) is a PIC16F83 reading its first words again.
bool ReadsAsWrappedPic16f83(const SPartChoice& choice, const SPartCheck& check, const STransferRequest& request,
                            const CDeviceImage& chip);
// On such a chip, drops the differences that are its first words read
// again, where `expected` holds nothing, and marks the comparison. True
// when it did.
bool TakeWrappedCopies(SComparison& comparison, const SPartChoice& choice, const SPartCheck& check,
                       const STransferRequest& request, const CDeviceImage& expected, const CDeviceImage& chip);
// A read, verify or blank check that took the chip for a PIC16F83 from
// its words says so, with what followed (`consequence`, in the run's
// language), and that naming a PIC16F84 the face's way (`namingF84`:
// "--part 16f84") takes all 1024 words.
std::string WrappedChipText(const char* consequence, const std::string& namingF84);
// The consequences the faces give.
extern const char kWrappedSaved[];     // "the first 512 were saved"
extern const char kWrappedCompared[];  // "from 0x0200 only the words the file holds there were compared"
extern const char kWrappedListed[];    // "only its 512 words are listed"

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
