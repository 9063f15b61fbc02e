// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Is the programmer there, and is a chip in it? Our wiring lets the port
// see its own output: with bit 2 clear, data bit 0 drives RB7 and status
// bit 6 reads RB7, chip or no chip. So the probe holds the chip in reset
// (powered, MCLR low, RB7 an input), drives RB7 high, low and lets it go,
// reading the status line each time; then, if the line followed, it enters
// program/verify mode and reads the ID words, the device ID and the
// configuration word.

#include <array>
#include <string>

#include "base/Types.h"
#include "port/PortDevice.h"

struct SProbeResult {
    // The status line with RB7 driven high, driven low, and released.
    int drivenHigh = 0, drivenLow = 0, released = 0;
    // The line followed RB7: a programmer is on the port.
    bool programmerAnswered = false;
    // Read only when the programmer answered.
    WORD config = 0;
    std::array<WORD, 4> id{};
    WORD deviceId = 0;  // 0x2006: the PIC16F84A's device ID, 3FFF on the others
    // The port's failure (its name and cause); empty when every access worked.
    std::string portFailure;

    // Every word read as 0, the device ID word too: no chip on a programmer
    // whose line falls low, or an F8x part protected with its ID words and
    // configuration word 0000, which is legal.
    bool AllZero() const;
    // Every word read as 0x3FFF: a blank chip, or an empty socket on a
    // programmer that pulls the line high.
    bool AllOnes() const;
};

// Runs the probe on `port` and leaves the lines idle.
SProbeResult ProbeProgrammer(CPortDevice& port);

// The first half of the probe on the port bound to this thread: RB7 driven
// high, then low, with the chip held in reset, the status line read each
// time. It leaves the chip in reset; the caller sets the lines idle.
struct SLoopback {
    int drivenHigh = 0, drivenLow = 0;
    // The line followed RB7: a programmer is on the port.
    bool Followed() const { return drivenHigh == 1 && drivenLow == 0; }
};
SLoopback CheckLoopback();
// Then RB7 let go with the chip still in reset: 1 when the programmer holds
// the released line high, so that an empty socket reads all ones.
int ReleasedLevel();

