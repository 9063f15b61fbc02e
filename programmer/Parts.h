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

#include <optional>
#include <string>

#include "framework/Types.h"
#include "image/DeviceImage.h"
#include "port/PortDevice.h"

enum class EPart { pic16c84, pic16f84, pic16f84a, pic16f83 };

struct SPart {
    EPart part;
    const char* key;      // as --part takes it: "16f84a"
    const char* name;     // as a user reads it: "PIC16F84A"
    int programWords;     // 1024, or 512 on the F83
    WORD configImplemented;  // the configuration bits the chip keeps; the others read 1
    WORD cpBits;             // code protection: on while any of these reads 0
    bool pwrteOnWhenSet;     // power-up timer bit 3: 1 = on (16C84) or 0 = on (F8x)

    // The configuration word as the chip keeps it: 14 bits, the
    // unimplemented ones 1.
    WORD ChipConfig(WORD config) const { return WORD((config & configImplemented & 0x3FFF) | (~configImplemented & 0x3FFF)); }
    bool CodeProtected(WORD config) const { return (config & cpBits) != cpBits; }
    bool PowerUpTimerOn(WORD config) const { return ((config & 0x0008) != 0) == pwrteOnWhenSet; }
};

const SPart& PartInfo(EPart part);

// The first program word of `image` past the part's program memory that is
// not blank (3FFF as the chip keeps it): on a small chip, whose addresses
// alias, writing it would land on an earlier word. Nothing when none is.
std::optional<int> FirstWordPastTheEnd(const SPart& part, const CDeviceImage& image);
// The part of today's default, whose traffic every earlier run had.
inline constexpr EPart kDefaultPart = EPart::pic16c84;

// A part as the user names it: 16c84, 16f84, 16f84a, 16f83 in any case and
// with an optional "pic" prefix, or auto (read the device ID first).
struct SPartChoice {
    bool autoDetect = false;
    EPart part = kDefaultPart;
};
std::optional<SPartChoice> ParsePart(const std::string& text);
// What ParsePart takes, for an error line.
extern const char kAcceptedParts[];  // "16c84, 16f84, 16f84a, 16f83, auto"

// The device ID word at 0x2006 and what it says.
inline constexpr WORD kF84aDeviceId = 0x0560;
// The PIC16F84A's revision when `id` is its device ID (0560-057F).
std::optional<int> F84aRevision(WORD id);

// Reads the device ID at 0x2006 on `port` in one stay in program/verify
// mode, the lines idle after it; `portFailure` says why it is not to be
// trusted.
struct SDeviceIdRead {
    WORD id = 0;
    std::string portFailure;
};
SDeviceIdRead ReadDeviceId(CPortDevice& port);
