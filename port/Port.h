// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's only road to the programmer hardware: PortWrite and
// PortReadBit reach the device bound to the calling thread. A run binds the
// device it drives for its duration (CPortBinding), so that runs in two
// threads each reach their own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/PortDevice.h"

// Writes the low 8 bits of value to the data register.
void PortWrite(int value);
// The bound device refused the latest access (false with no device: there
// is nothing to ask again).
bool LastPortAccessFailed();
// 1 when bit 6 of the status register is set, else 0.
int PortReadBit();

// Reads the status line as PortReadBit does, into *bit, which a device that
// queues its accesses fills only by the next PortSync: a frame of reads
// then costs one USB round trip, not one each. Other devices read at once.
void PortReadBitLater(int* bit);
// Answers every PortReadBitLater so far.
void PortSync();
// The bound device queues its accesses: PortReadBitLater's answers wait
// for PortSync, which costs a USB round trip.
bool PortQueuesAccesses();

// TRUE once a port access of this thread's binding has failed: the device
// reported a failure, or there was no device to reach; always TRUE on a
// thread with no binding. PortFailure() says which, naming the device and
// the cause.
bool PortFailed();
std::string PortFailure();

// The failure of an access with no device to reach.
extern const char kNoPortOpen[];  // "no parallel port is open"

// Binds `device` to the calling thread for the binding's lifetime, then
// restores the binding it replaced. A null device binds none: every access
// fails with "no parallel port is open".
class CPortBinding {
public:
    explicit CPortBinding(CPortDevice* device);
    explicit CPortBinding(CPortDevice& device) : CPortBinding(&device) {}
    ~CPortBinding();
    CPortBinding(const CPortBinding&) = delete;
    CPortBinding& operator=(const CPortBinding&) = delete;

    CPortDevice* Device() const { return m_device; }
    // Forgets an earlier failure at the start of a run, so that a user who
    // plugged the cable back in can simply run again; a port still broken
    // fails again with a fresh cause.
    void ClearFailure();

private:
    friend void PortWrite(int);
    friend int PortReadBit();
    friend void PortReadBitLater(int*);
    friend void PortSync();
    friend bool PortQueuesAccesses();
    friend bool PortFailed();
    friend bool LastPortAccessFailed();
    friend std::string PortFailure();

    CPortDevice* m_device;
    CPortBinding* m_previous;
    bool (*m_previousPauseTaker)(std::int64_t);
    // Reads waiting for PortSync: the device's answer, and where it goes;
    // a frame's worth and more, so that no access allocates.
    struct SLaterRead {
        std::uint8_t status;
        int* bit;
    };
    std::array<SLaterRead, 64> m_laterReads{};
    std::size_t m_laterCount = 0;
    bool m_accessWithoutDevice = false;
};
