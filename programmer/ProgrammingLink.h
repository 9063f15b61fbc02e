// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chip's serial program/verify protocol over the parallel port: a clock
// and a data line driven bit by bit from software, paced by the timing
// profile in force (programmer/Timing.h).
// The meaning of each port bit is in port/Wiring.h.

#include "base/Types.h"
#include "port/Wiring.h"

// PIC16C84 program/verify command codes.
enum PicCommandCode : int {
    kLoadConfiguration = 0,
    kCodeProtectStep1 = 1,
    kLoadData = 2,
    kLoadDataForDataMemory = 3,
    kReadData = 4,
    kReadDataFromDataMemory = 5,
    kIncrementAddress = 6,
    kCodeProtectStep7 = 7,
    kBeginProgramming = 8,
    kBulkEraseProgram = 9,
    kBulkEraseData = 11,
};

// The whole bytes the link writes besides the bit steps.
enum : int {
    kPortEntryPower = wiring::kPowerMclrLow,                 // 0x10: first entry step
    kPortEntryVpp = wiring::kVppOnMclr,                      // 0x08: second entry step, RB6/RB7 low
    kPortReleased = wiring::kVppOnMclr | wiring::kReleaseRb7, // 0x0C: RB7 left to the chip
    kPortIdle = wiring::kIdle | wiring::kReleaseRb7,          // 0x24
};

// Puts the chip into program/verify mode with its address at 0: 0x10 for
// 100 ms, then 0x08 for 100 ms. May follow commands directly.
void EnterProgramMode();

// Sends one 6-bit command with its data phase. Returns the word read for
// Read Data (14 bits) and Read Data from Data Memory (8 bits), otherwise 1.
int PicCommand(int cmd, WORD data);

// A Read Data or Read Data from Data Memory whose answer may come later:
// on a device that queues its accesses the frame's samples are answered by
// the next PortSync, so that the frame travels in one USB transfer with
// what is sent after it. The samples are written there: the read must
// stay in place until then.
struct SLaterRead {
    int cmd = kReadData;
    int samples[16] = {};  // -1 until answered
    // Answered in order, so the last sample tells.
    bool Answered() const { return samples[15] >= 0; }
};
// Sends the command and its frame, the samples to come into `read`.
void SendRead(int cmd, SLaterRead& read);
// The word read (14 bits, or the EEPROM's 8), once PortSync has answered.
int LaterReadValue(const SLaterRead& read);

// Begin Programming with the part's own cycle: its command bits, then
// `cycleMs` for the cell to be written. PicCommand's waits 10 ms.
void BeginProgramming(unsigned cycleMs);

// Sends Increment Address `count` times, as on the way from the ID words
// to the configuration word at 0x2007.
void AdvanceAddress(int count);

// Idle state (0x24), written again a few times while the write fails. Also
// flushes the port trace.
void SetIdleLines();
