// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chips of the PIC16x8x family that the same serial algorithm and the
// same board program, and what sets them apart for a user: program memory
// size, device ID, the configuration word's bits and code protection.
//
// Sources: Debian's gputils headers (/usr/share/gputils/header/p16c84.inc,
// p16f84.inc, p16f84a.inc, p16f83.inc): _CP_ON is 3FEF on the 16C84 (bit 4)
// and 000F on the F8x parts (bits 13-4); _PWRTE_ON is 3FFF on the 16C84
// (bit 3 set: on) and 3FF7 on the F8x parts (bit 3 clear: on); _WDT_ON and
// the oscillators (bits 2 and 1:0) are alike on all four. Microchip's data
// sheets: the PIC16C84 implements configuration bits 4-0 only (the others
// read 1); the PIC16F83 has 512 words of program memory, the others 1024,
// all 64 bytes of data EEPROM; the PIC16F84A alone has a device ID, at
// 0x2006: 0x0560 with the revision in bits 4-0 (DS35007).
// Cycle times, the longest each data sheet gives: the PIC16C84 programs a
// word and an EEPROM byte in 10 ms (DS30189); the PIC16F84 and PIC16F83
// program a word in 10 ms but may take 20 ms for an EEPROM byte (DS30430,
// TDEW); the PIC16F84A takes at most 8 ms for either (DS35007, TPEW and
// TDEW). Bulk erase, from the programming specifications: the PIC16F8X's
// (DS30262) erases after Load Data 3FFF, Bulk Erase, Begin Programming and
// 10 ms; the PIC16F84A's (DS39589) needs no load before it. The PIC16C84's
// sheet (DS30189) names the same commands, but its chips are known not to
// carry them out as written: its program memory is erased with the disable
// sequence. The simulator keeps its own copy of these rows, written from
// the same sheets; a test holds the two tables to each other.

#include <optional>
#include <string>

#include "base/Types.h"
#include "image/DeviceImage.h"
#include "port/PortDevice.h"

enum class EPart { pic16c84, pic16f84, pic16f84a, pic16f83 };

// One row per part: everything the programmer does differently for it.
struct SPart {
    EPart part;
    const char* key;      // as --part takes it: "16f84a"
    const char* name;     // as a user reads it: "PIC16F84A"
    int programWords;     // 1024, or 512 on the F83, whose addresses alias modulo 512
    int dataWords;        // 64 bytes of data EEPROM on all four
    WORD deviceId;        // at kDeviceIdAddress with the revision in bits 4-0; 0: none
    WORD configImplemented;  // the configuration bits the chip keeps; the others read 1
    WORD cpBits;             // code protection: on while any of these reads 0
    bool pwrteOnWhenSet;     // power-up timer bit 3: 1 = on (16C84) or 0 = on (F8x)
    // The longest a programming cycle takes, the wait after Begin Programming.
    unsigned programCycleMs, dataCycleMs;
    // The code-protection disable sequence: Load Configuration with this
    // word, up to the configuration word, then these commands, the second
    // group after the first group's cycle.
    WORD disableLoad;
    int disableFirst[3], disableSecond[2];
    // Bulk erase: the commands the part carries out (Bulk Erase Program
    // Memory 09, Bulk Erase Data Memory 0B, each followed by Begin
    // Programming and the erase cycle), and whether a Load Data of 3FFF
    // must come before them. A part without one erases that memory another
    // way: program memory through the disable sequence, which erases the
    // whole chip, data EEPROM byte by byte.
    bool bulkEraseProgram, bulkEraseData;
    bool bulkEraseLoadsOnes;
    unsigned eraseCycleMs;

    // The configuration word as the chip keeps it: 14 bits, the
    // unimplemented ones 1.
    WORD ChipConfig(WORD config) const { return WORD((config & configImplemented & 0x3FFF) | (~configImplemented & 0x3FFF)); }
    bool CodeProtected(WORD config) const { return (config & cpBits) != cpBits; }
    bool PowerUpTimerOn(WORD config) const { return ((config & 0x0008) != 0) == pwrteOnWhenSet; }
    // A configuration word no such chip can read back: bits it does not
    // implement read 0.
    bool ConfigImpossible(WORD chip) const { return (chip & ~configImplemented & 0x3FFF) != (~configImplemented & 0x3FFF); }

    // What the chip holds counts as the image's word: program, ID and
    // configuration words in the 14 bits the chip keeps (configuration bits
    // it does not implement read 1), EEPROM bytes in 8. One compare for the
    // write's skip and read-back, verify and blank.
    bool SameProgram(WORD image, WORD chip) const { return ((image ^ chip) & 0x3FFF) == 0; }
    bool SameData(WORD image, WORD chip) const { return ((image ^ chip) & 0x00FF) == 0; }
    bool SameId(WORD image, WORD chip) const { return ((image ^ chip) & 0x3FFF) == 0; }
    bool SameConfig(WORD image, WORD chip) const { return ChipConfig(image) == (chip & 0x3FFF); }
};

// The configuration word read back as `part` keeps it, or with c84OrF84
// as either a PIC16C84 or a PIC16F84 keeps it: the write's read-back and
// verify.
bool ConfigVerifies(const SPart& part, bool c84OrF84, WORD image, WORD chip);

// The configuration word's fuses as a user sets them, for `part`: the
// oscillator (bits 1:0), the watchdog (bit 2), the power-up timer (bit 3,
// with the part's polarity) and code protection (the part's CP bits).
enum class EOscillator { lp, xt, hs, rc };
struct SConfigFuses {
    EOscillator oscillator = EOscillator::rc;
    bool watchdog = true;
    bool powerUpTimer = false;
    bool codeProtected = false;
};
SConfigFuses ConfigFuses(const SPart& part, WORD config);
// `config` with `fuses` set: the bits the fuses do not name stay as they
// are, except that those the part does not implement become 1, as the chip
// keeps them. Protection on clears every CP bit, off sets them; a word
// whose protection already says what `fuses` say keeps its CP bits.
WORD ConfigWithFuses(const SPart& part, WORD config, const SConfigFuses& fuses);
// "LP", "XT", "HS" or "RC": the oscillator bits 1:0 of `config`.
const char* OscillatorName(WORD config);
// The configuration word in words for `part`, in the run's language:
// "oscillatore XT, watchdog spento, power-up timer acceso, protezione
// disattivata".
std::string DescribeConfig(const SPart& part, WORD config);

// Where the family keeps its device ID word.
inline constexpr WORD kDeviceIdAddress = 0x2006;

const SPart& PartInfo(EPart part);

// The first program word of `image` past the part's program memory that is
// not blank (3FFF as the chip keeps it): on a small chip, whose addresses
// alias, writing it would land on an earlier word. Nothing when none is.
std::optional<int> FirstWordPastTheEnd(const SPart& part, const CDeviceImage& image);
// The part taken where nothing tells another: its ranges and compares.
inline constexpr EPart kDefaultPart = EPart::pic16c84;

// A part as the user names it: 16c84, 16f84, 16f84a, 16f83 in any case and
// with an optional "pic" prefix, or auto, the default: the check at the
// start of a run tells the part (CheckPart, DecidePart).
struct SPartChoice {
    bool autoDetect = true;
    EPart part = kDefaultPart;
};
std::optional<SPartChoice> ParsePart(const std::string& text);
// What ParsePart takes, for an error line.
extern const char kAcceptedParts[];  // "16c84, 16f84, 16f84a, 16f83, auto"

// The PIC16F84A's revision when `id` is its device ID (0560-057F).
std::optional<int> F84aRevision(WORD id);

// The check a run makes before it programs anything, in one stay in
// program/verify mode: word 0; with `aliasPair` word 512 too (512 Increment
// Address on the way), which a PIC16F83 reads as word 0 again; then the ID
// words, the device ID and the configuration word. With `loopback`, a
// check that read only ones ends with the probe's loopback. The lines idle
// after it.
struct SPartCheck {
    bool aliasPairRead = false;
    WORD word0 = 0, word512 = 0;
    WORD id[4] = {};
    WORD deviceId = 0, config = 0;
    // When every word read all ones (a blank chip, an empty socket on a
    // line held high, or nothing on the port) and it was asked, the check
    // ends with the probe's loopback: did the line follow RB7, and does it
    // stay high released?
    bool loopbackRead = false, programmerAnswered = true, pullsHigh = false;
    std::string portFailure;  // set: nothing above is to be trusted

    // Every word read was 0: an empty socket on a status line that falls low,
    // or an F8x part protected with ID words and configuration word 0000.
    bool AllZero() const;
    bool AllOnes() const;
    // A blank chip or an empty socket: the words cannot tell.
    bool BlankOrEmpty() const { return AllOnes() && pullsHigh; }
};
SPartCheck CheckPart(CPortDevice& port, bool aliasPair, bool loopback);

// What the check tells, for the part the user chose.
struct SPartDecision {
    EPart part = kDefaultPart;
    // No device ID and nothing else tells a PIC16C84 from a PIC16F84 (or an
    // F83 from either, when the size is not settled).
    bool c84OrF84 = false;
    // Words 0 and 512 read alike: the chip may be a PIC16F83. A write that
    // changes word 0 settles it at word 512 (STransferRequest::word0Before).
    bool sizeOpen = false;
    // The part named that the chip contradicts, and what the chip showed.
    std::optional<EPart> contradicted;
    enum class EFound { f84a, noDeviceId, notC84, words1024, smallChip } found = EFound::noDeviceId;
};
SPartDecision DecidePart(const SPartChoice& choice, const SPartCheck& check);
// What the chip showed, in the run's language, after "but ": "the chip
// answers with a PIC16F84A's device ID (0561)".
std::string PartFoundText(const SPartCheck& check, SPartDecision::EFound found);


