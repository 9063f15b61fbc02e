// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/ProgrammingLink.h"

#include <algorithm>
#include <iterator>

#include "base/Clock.h"
#include "base/Trace.h"
#include "port/Port.h"
#include "port/Wiring.h"
#include "programmer/Timing.h"

using namespace wiring;

namespace {

// The pause after a clock edge: the clock's high or low time, spun on the
// clock in either profile. A yield here would hand the processor to any
// busy process for the rest of its time slice, twice per bit.
void AfterClockEdge(bool high)
{
    const STiming& t = CurrentTiming();
    ShortPause(high ? t.clockHighNs : t.clockLowNs);
}

// The pause after a command's bits, before its data or the next command.
void AfterCommand()
{
    const STiming& t = CurrentTiming();
    if (t.Fast())
        ShortPause(t.gapNs);
    else
        Sleep(1);
}

// After a data frame, before the next command's clock rises (TDLY2): on a
// fast port the next command's first edge would otherwise follow at once.
void AfterFrame() { ShortPause(CurrentTiming().gapNs); }

// The data bit rises with the clock and is held through its falling edge,
// on which the chip latches it.
void SendBit(int bit)
{
    PortWrite(kVppOnMclr | kClockRb6 | bit);
    AfterClockEdge(true);
    PortWrite(kVppOnMclr | bit);
    AfterClockEdge(false);
}

} // namespace

void EnterProgramMode()
{
    PortWrite(kPortEntryPower);
    Sleep(100);
    PortWrite(kPortEntryVpp);
    Sleep(100);
}

namespace {

void SendCommandBits(int cmd)
{
    for (int i = 0; i < 6; ++i)
        SendBit((cmd >> i) & 1);
    PortWrite(kPortReleased);
    AfterCommand();
}

// A read frame's sixteen samples, taken in turn and looked at once the
// frame is done, so that a USB adapter answers them in one round trip.
void ReadFrame(int (&samples)[16])
{
    for (int& s : samples) {
        PortWrite(kPortReleased | kClockRb6);
        AfterClockEdge(true);
        PortWrite(kPortReleased);
        PortReadBitLater(&s);
        AfterClockEdge(false);
    }
}

// The samples shifted in from the top: the start bit drops out, samples
// 1-14 land on bits 0-13, the stop bit on bit 14.
int FrameValue(int cmd, const int (&samples)[16])
{
    unsigned acc = 0;
    for (const int s : samples) {
        if (s)
            acc |= 0x8000;
        acc >>= 1;
    }
    return (cmd & 0x3F) == kReadData ? int(acc & 0x3FFF) : int(acc & 0xFF);
}

int SendCommand(int cmd, WORD data, unsigned cycleMs)
{
    SendCommandBits(cmd);

    switch (cmd & 0x3F) {
    case kBeginProgramming:
        Sleep(cycleMs);
        return 1;
    case kLoadConfiguration:
    case kLoadData:
    case kLoadDataForDataMemory: {
        // Start bit, 14 data bits, stop bit.
        const unsigned v = (data & 0x3FFFu) << 1;
        for (int i = 0; i < 16; ++i)
            SendBit((v >> i) & 1);
        AfterFrame();
        return 1;
    }
    case kReadData:
    case kReadDataFromDataMemory: {
        int samples[16];
        ReadFrame(samples);
        PortSync();
        const int value = FrameValue(cmd, samples);
        AfterFrame();
        return value;
    }
    default:
        return 1;
    }
}

} // namespace

void SendRead(int cmd, SLaterRead& read)
{
    read.cmd = cmd;
    std::fill(std::begin(read.samples), std::end(read.samples), -1);
    SendCommandBits(cmd);
    ReadFrame(read.samples);
    AfterFrame();
}

int LaterReadValue(const SLaterRead& read) { return FrameValue(read.cmd, read.samples); }

int PicCommand(int cmd, WORD data) { return SendCommand(cmd, data, 10); }

void BeginProgramming(unsigned cycleMs) { SendCommand(kBeginProgramming, 0, cycleMs); }

void AdvanceAddress(int count)
{
    for (int i = 0; i < count; ++i)
        PicCommand(kIncrementAddress, 0);
}

void SetIdleLines()
{
    // A port that fails for a few accesses (a USB adapter's hiccup) must
    // still take the programming voltage off the chip: the idle byte is
    // written again, a millisecond apart, until a write goes through.
    constexpr int kIdleAttempts = 10;
    PortWrite(kPortIdle);
    for (int attempt = 1; attempt < kIdleAttempts && LastPortAccessFailed(); ++attempt) {
        Sleep(1);
        PortWrite(kPortIdle);
    }
    fw::TraceFlush();
}
