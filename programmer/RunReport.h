// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run on the chip found, and how every face tells it: the window's
// boxes, the command-line tool's lines and the batch say the same words for
// the same finding. A finding is one row of the table in RunReport.cpp.

#include <string>

#include "image/DeviceImage.h"
#include "port/PortDevice.h"
#include "programmer/Parts.h"
#include "programmer/TransferEngine.h"

enum class EFinding {
    done,           // the run did its work
    stopped,        // stopped at a word boundary, by the user or a signal
    verifyError,    // a word read back wrong from a chip that answers
    portFailed,     // the port failed on the way
    noProgrammer,   // the status line does not follow RB7: nothing on the port
    noChip,         // the programmer answers, every word reads 0: an empty socket
    protectedChip,  // the chip is code-protected: its memory reads as zeros
    // The protection removal, by the configuration word read after it:
    unprotected,     // no protection left: the chip is erased
    stillProtected,  // the protection bits still read 0
    noChipConfig,    // the configuration word read 0: no chip answered
    // The check at the start refused the part, or the write found a
    // PIC16F83 at word 512: `refusal` says which, in the face's words.
    refused,
};

struct SRunReport {
    EFinding finding = EFinding::done;
    bool write = false;
    STransferResult result;  // the counts, the failed word, the port's failure
    WORD config = 0;         // protectedChip: the configuration word read
    std::string refusal;     // refused: why
};

// A finding a face knows without the probe, with what it says.
SRunReport Report(EFinding finding, const STransferResult& result = {}, bool write = false, WORD config = 0);

// The engine's result as a finding. A write of which no word verified, or a
// read that found only zeros, looks alike for an empty socket, a protected
// chip and a dead programmer: the probe (programmer/Probe.h) then tells
// which, after the run, the lines idle again after it.
SRunReport DiagnoseRun(CPortDevice& port, const STransferRequest& request, const STransferResult& result,
                       const CDeviceImage& image, const SPart& part);

// The protection removal's result, from the configuration word read in a
// run of its own after it (`check`, `config` valid when it completed).
SRunReport UnprotectReport(const STransferResult& check, WORD config, const SPart& part);

// Every word `request` read into `image` is 0. No chip reads so (the
// 16C84's unimplemented configuration bits read 1); an empty socket on a
// status line that falls low does.
bool EveryWordReadIsZero(const STransferRequest& request, const CDeviceImage& image);

// How a face names what the advice points to.
struct SFaceWords {
    std::string portName;   // as the user chose the port: "/dev/parport0", "sim:..."
    std::string unprotect;  // the command that removes protection
};

// What was found and what to do, in the run's language: one sentence
// without its final stop, starting lower case, as the tool prints it after
// "norvik-cli: ". Empty for done and for a verify error, whose own text
// is the verify error's format (resources/Texts.h); `unprotected` says it
// as a sentence of its own, with its stop.
std::string FindingText(const SRunReport& report, const SFaceWords& face);
