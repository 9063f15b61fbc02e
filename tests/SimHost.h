// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host side of the programming protocol, byte by byte as the serial link
// drives the parallel port, for tests that talk to the simulated programmer
// directly.

#include <cstdint>

#include "base/Clock.h"
#include "sim/SimPortDevice.h"

namespace simhost {

enum : unsigned {
    kLoadConfiguration = 0,
    kLoadData = 2,
    kLoadDataMemory = 3,
    kReadData = 4,
    kReadDataMemory = 5,
    kIncrement = 6,
    kBeginProgramming = 8,
    kBulkEraseProgram = 9,
};

// The host's byte patterns.
struct Host {
    CSimPortDevice& dev;

    void W(std::uint8_t b) { dev.WriteData(b); }
    // From any state; from program mode it is a leave and a re-entry.
    void Enter()
    {
        W(0x10);
        Sleep(100);
        W(0x08);
        Sleep(100);
    }
    void Idle() { W(0x24); }
    // Clock high with the data bit, then low holding it: the chip latches.
    void Bit(unsigned b)
    {
        W(std::uint8_t(0x0A | b));
        W(std::uint8_t(0x08 | b));
    }
    void Command(unsigned code)
    {
        for (int i = 0; i < 6; ++i)
            Bit((code >> i) & 1);
        W(0x0C);
        Sleep(1);
    }
    void Load(unsigned code, unsigned value)
    {
        Command(code);
        const unsigned frame = (value & 0x3FFF) << 1;
        for (int i = 0; i < 16; ++i)
            Bit((frame >> i) & 1);
    }
    // The 16 status samples of a read, bit k = the sample after clock k+1.
    unsigned ReadFrame(unsigned code, int drivenClock = 0)
    {
        Command(code);
        unsigned raw = 0;
        for (int k = 1; k <= 16; ++k) {
            const bool drive = drivenClock == k || drivenClock == -1;
            W(drive ? 0x0A : 0x0E);
            W(drive ? 0x08 : 0x0C);
            if (dev.ReadStatus() & 0x40)
                raw |= 1u << (k - 1);
        }
        return raw;
    }
    unsigned Read(unsigned code) { return (ReadFrame(code) >> 1) & 0x3FFF; }
    void Program()
    {
        Command(kBeginProgramming);
        Sleep(10);
    }
    void Write(unsigned loadCommand, unsigned value)
    {
        Load(loadCommand, value);
        Program();
    }
    void Increment(unsigned n)
    {
        while (n--)
            Command(kIncrement);
    }
    void DisableProtection()
    {
        Load(kLoadConfiguration, 0x3FFF);
        Increment(7);
        Command(1);
        Command(7);
        Program();
        Command(1);
        Command(7);
    }
};

} // namespace simhost
