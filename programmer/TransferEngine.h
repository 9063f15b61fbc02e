// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transfer engine: writes the selected blocks of an image into the chip
// with read-back verification of every word, or reads them into the image.
// A function of values: the port device it drives, a request, the image and
// an observer; it returns the result. Every run ends with the lines idle,
// however it ends. Runs in different threads on different devices are
// independent.

#include <string>

#include "base/Types.h"
#include <optional>

#include "image/DeviceImage.h"
#include "port/PortDevice.h"
#include "programmer/Parts.h"

// What to transfer. Ranges are first..last within their block, first <= last.
struct STransferRequest {
    bool write = false;  // false: read
    bool program = false;
    bool data = false;
    bool id = false;      // always all four
    bool config = false;
    UINT progFrom = 0, progTo = memmap::kProgramLast;
    int programWords = memmap::kProgramWords;  // the part's program memory: the walk's length
    UINT dataFrom = 0, dataTo = memmap::kDataLast;
    bool autoSkip = true;  // write only: leave words that already match
    // The part whose compares and cycles the run uses. With c84OrF84 the
    // chip may be either of the two, which keep different configuration
    // bits: a configuration word is left alone only when it holds all 14
    // bits of the image's, and verifies as either part keeps it; an EEPROM
    // byte gets the longer of their cycles.
    EPart part = kDefaultPart;
    bool c84OrF84 = false;
    // Write only: the chip may be a PIC16F83 and this run changes word 0,
    // which held this before. At word 512, before it is programmed, the
    // chip reads the image's word 0 there only when its addresses alias.
    std::optional<WORD> word0Before;
    // With word0Before: a PIC16F83 found may take the image (the part was
    // not named): the walk then ends at word 511 when the image is blank
    // past it.
    bool smallChipMayFit = false;

    bool RangesInOrder() const { return progFrom <= progTo && dataFrom <= dataTo; }
    bool AnyBlockSelected() const { return program || data || id || config; }
    // Words a complete run handles: the progress range.
    int ProgressTotal() const;
};

enum class ETransferOutcome {
    completed,    // every selected word handled
    stopped,      // the observer asked to stop
    verifyError,  // a word read back wrong: failedBlock, failedIndex
    portFailed,   // the port failed: portFailure
    // Every word read as all ones and the status line did not follow RB7:
    // nothing is on the port, and the words read say nothing of a chip.
    noProgrammer,
    // Word 512 read back the image's word 0: the chip is a PIC16F83, which
    // the part named contradicts or the image does not fit. Nothing at or
    // past 512 was programmed.
    smallChip,
};

struct STransferResult {
    int done = 0;       // words handled: written, skipped or read
    int unchanged = 0;  // words skipped because they already matched
    ETransferOutcome outcome = ETransferOutcome::completed;
    memmap::ESection failedBlock = memmap::ESection::program;
    int failedIndex = 0;      // within its block; 0 for the configuration word
    std::string portFailure;  // the device's name and cause
    bool foundSmallChip = false;  // word 512 aliased word 0: a PIC16F83

    int Written() const { return done - unchanged; }
};

class CTransferObserver {
public:
    virtual ~CTransferObserver() = default;
    // After every word handled, with the new count.
    virtual void OnProgress(int done) { (void)done; }
    // A word read back wrong, while the lines are still active; the run
    // ends after it.
    virtual void OnVerifyError(memmap::ESection block, int index) { (void)block, (void)index; }
    // Asked at every word boundary: true ends the run there.
    virtual bool StopRequested() { return false; }
};

// Carries the request out on `port`. Write mode reads the image; read mode
// stores the words read into it, a word only when all of it came through
// the port. A port failure from an earlier run is forgotten first.
//
// A status line that nothing drives may float high, so an unplugged cable
// reads like a blank chip. When a run that completed read every word as all
// ones, it checks, after its own traffic, that the programmer answers (the
// probe's loopback); a run that read anything else makes no extra access.
// A write of `request` on a PIC16F83 would land every program word at or
// past 512 on a word it also writes with the same value: the size need not
// be known.
bool AliasingHarmless(const STransferRequest& request, const CDeviceImage& image);

STransferResult RunTransfer(CPortDevice& port, const STransferRequest& request, CDeviceImage& image,
                            CTransferObserver& observer);
