// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stand-in kernel behind the real ppdev device: each data write and status
// read goes to a simulated chip, until one kind of ioctl starts failing at
// its Nth call, as when a USB parallel adapter is pulled out. The chip may
// also start seeing the data lines only after they have gone idle a number
// of times, or stop seeing them between two idles (a programmer that never
// passes a sequence on).

#include <cerrno>

#include <linux/ppdev.h> // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>

#include "port/PortSyscalls.h"
#include "sim/SimPortDevice.h"

struct FakePpdev {
    CSimPortDevice* chip = nullptr;  // null: nothing answers, the status reads 0
    unsigned long failing = 0;       // PPWDATA or PPRSTATUS; 0: nothing fails
    int failFrom = 0;                // the first failing call of `failing`, from 1
    int idlesBeforeChip = 0;
    int blindAfterIdles = -1;  // the chip sees nothing between this idle byte and the next
    int idles = 0;
    int calls = 0;
    bool failed = false;
    int accessesAfterFailure = 0;
    int lastWritten = -1;            // the last byte that reached the chip

    // The kernel the tests install with CPortSyscallsGuard.
    static FakePpdev& Current()
    {
        static FakePpdev kernel;
        return kernel;
    }
    static PortSyscalls Syscalls() { return {Open, Ioctl, Close, NoIoperm, NoOutb, NoInb}; }

private:
    static int Open(const char*, int) { return 7; }
    static int Close(int) { return 0; }
    static int Ioctl(int, unsigned long request, void* arg)
    {
        FakePpdev& k = Current();
        if (request != PPWDATA && request != PPRSTATUS)
            return 0;  // claim and release
        if (k.failed)
            ++k.accessesAfterFailure;
        if (request == k.failing && ++k.calls >= k.failFrom) {
            k.failed = true;
            errno = ENODEV;
            return -1;
        }
        auto* byte = static_cast<unsigned char*>(arg);
        if (request == PPWDATA && k.chip) {
            const bool blind = k.idles == k.blindAfterIdles;
            if (*byte == 0x24)
                ++k.idles;
            if (blind) {
            } else if (k.idlesBeforeChip == 0) {
                k.chip->WriteData(*byte);
                k.lastWritten = *byte;
            } else if (*byte == 0x24) {
                --k.idlesBeforeChip;
            }
        }
        if (request == PPRSTATUS)
            *byte = k.chip ? k.chip->ReadStatus() : 0;
        return 0;
    }
    static int NoIoperm(unsigned long, unsigned long, int) { return -1; }
    static void NoOutb(unsigned char, unsigned short) {}
    static unsigned char NoInb(unsigned short) { return 0; }
};
