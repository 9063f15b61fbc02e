// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Erases the chosen memories of the chip in the socket with the part's own
// sequence, then reads them back to confirm they are blank. A function of
// values, like the transfer engine: the port, the request; the lines idle
// after it, however it ends.

#include <string>

#include "base/Types.h"
#include "image/MemoryMap.h"
#include "port/PortDevice.h"
#include "programmer/Parts.h"

struct SEraseRequest {
    bool program = false;  // the part's whole program memory
    bool data = false;     // the whole data EEPROM
    EPart part = kDefaultPart;
    // The chip may be a PIC16C84 or a PIC16F84: erased the PIC16C84's way,
    // which both take.
    bool c84OrF84 = false;
    // The check at the start read the protection on: only the disable
    // sequence erases such a chip, and all of it.
    bool chipProtected = false;
};

enum class EEraseOutcome {
    confirmed,    // every erased word read back blank
    notBlank,     // some did not: notBlank, firstBlock, firstIndex
    notRestored,  // a word kept across the whole-chip erase did not verify when written back
    portFailed,   // portFailure
    // A read on the way found every word all ones and the status line not
    // following RB7: nothing answers, and the read says nothing of a chip.
    noProgrammer,
};

struct SEraseResult {
    EEraseOutcome outcome = EEraseOutcome::confirmed;
    // What the run erased. With wholeChip the disable sequence erased the
    // chip: what was not asked for and could be read before was written
    // back (`restored`), the rest is erased too.
    bool program = false, data = false, id = false, config = false;
    bool wholeChip = false;
    bool restored = false;
    bool maybeC84 = false;  // erased the PIC16C84's way, the chip may be one
    int notBlank = 0;  // erased words that read back otherwise
    memmap::ESection firstBlock = memmap::ESection::program;
    int firstIndex = 0;  // the first of them, within its block
    std::string portFailure;
};

SEraseResult RunErase(CPortDevice& port, const SEraseRequest& request);

// What the run did and what the read found, as one sentence with its stop,
// in the run's language: the window's box and the tool's line.
std::string EraseReportText(const SEraseResult& result, const SPart& part);

// The question a face asks before it erases, in the run's language.
std::string EraseQuestion(bool program, bool data);
