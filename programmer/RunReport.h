// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run on the chip found, and how every face tells it: the window's
// boxes, the command-line tool's lines and the batch say the same words for
// the same finding. A finding is one row of the table in RunReport.cpp.

#include <optional>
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
    notProtected,    // the chip was not protected before (`config`): erased all the same
    // The check at the start, before anything is programmed:
    wrongPart,         // the part named (`named`) is not the chip's: `check` and `found` say why
    protectedRefused,  // a write to a protected chip (`config`)
    sizeUntold,        // words 0 and 512 both read `config`, and the write does not change word 0
    zerosNotC84,       // every word read 0 with a PIC16C84 named, which reads bits 13-5 as 1
    zerosUntold,       // every word read 0: an empty socket, or an F8x part protected with zeros
    // The write found a PIC16F83 at word 512; nothing past 511 was programmed:
    smallChipPast,   // the image has words past 511
    smallChipNamed,  // the part named (`named`) is not a PIC16F83
    // Before any port traffic: the image has a program word (`address`,
    // `word`) past the named part's (`named`) memory, which would land on
    // an earlier word.
    wordPastTheEnd,
    // Every word read 3FFF on a programmer that holds the line high: a blank
    // chip and an empty socket read alike.
    blankOrEmpty,           // a claim (`subject`) made with that doubt
    blankOrEmptyRead,       // a read; `subject` says where it went
    blankOrEmptyUnprotect,  // a protection removal: was there a chip to erase?
};

struct SRunReport {
    EFinding finding = EFinding::done;
    bool write = false;
    STransferResult result;  // the counts, the failed word, the port's failure
    WORD config = 0;         // protectedChip and the protection's rows: the configuration word read
    // The check at the start: the part named and what the chip showed.
    EPart named = kDefaultPart;
    SPartCheck check;
    SPartDecision::EFound found = SPartDecision::EFound::noDeviceId;
    std::string subject;  // blankOrEmpty: the claim; blankOrEmptyRead: where the words went
    int address = 0;      // wordPastTheEnd
    WORD word = 0;
};

// A write of `image` to `part`, a chip too small for one of its program
// words; nothing when it fits.
std::optional<SRunReport> WordPastTheEnd(const SPart& part, const CDeviceImage& image);

// A finding a face knows without the probe, with what it says.
SRunReport Report(EFinding finding, const STransferResult& result = {}, bool write = false, WORD config = 0);

// The engine's result as a finding, as far as it tells without the probe.
SRunReport OutcomeReport(const STransferRequest& request, const STransferResult& result);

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
    std::string partSetting = "--part";     // where the user names the part
    std::string partAuto = "--part auto";   // the same, set to tell the part itself
    std::string image;      // the image written: its file's name, or how the face calls it
};

// What was found and what to do, in the run's language: one sentence
// without its final stop, starting lower case, as the tool prints it after
// "norvik-cli: ". Empty for done and for a verify error, whose own text
// is the verify error's format (resources/Texts.h); `unprotected` and
// `notProtected` say it as a sentence of its own, with its stop.
std::string FindingText(const SRunReport& report, const SFaceWords& face);

// A check of a command's own that did not get to its words (a stop, no
// programmer, a port failure, or what the check at the start refused),
// then, but for a refusal that says it itself, `consequence` ("nothing
// was compared").
std::string UnfinishedText(const SRunReport& report, const SFaceWords& face, const std::string& consequence);

// What each face does with a finding: the tool's exit, the batch log's
// result and detail.
enum class EExitClass {
    ok,         // 0
    chipFault,  // 1: the chip is not what was asked, or no chip answered
    usage,      // 2: what the user asked cannot be done on that part
    portFault,  // 3: no port, no programmer, or the part named is not the chip's
    stopped,    // 128 + the signal
};
struct SFaceOutcome {
    EExitClass exit = EExitClass::ok;
    const char* logResult = "ok";  // "ok", "verify-error", "port-failed", "stopped", "wrong-part"
    std::string logDetail;         // in the log's fixed English; empty for ok
};
// `signal`: the signal that stopped a run, for the log's detail; 0 when
// the user stopped it from the face.
SFaceOutcome FaceOutcome(const SRunReport& report, int signal = 0);

// The check at the start of a write, decided for `choice`: `request` takes
// the part the chip showed, and, when words 0 and 512 read alike, the
// word-512 test of a write that changes word 0. The finding when the write
// must not go on: a part named that the chip contradicts, a protected chip,
// or a size nothing this write changes can tell.
std::optional<SRunReport> DecideWrite(const SPartChoice& choice, const SPartCheck& check, STransferRequest& request,
                                      const CDeviceImage& image);
