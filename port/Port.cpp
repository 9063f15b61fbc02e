// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/Port.h"

#include <string>

#include "base/Clock.h"
#include "base/Trace.h"
#include "port/Wiring.h"

const char kNoPortOpen[] = "no parallel port is open";

namespace {
thread_local CPortBinding* t_binding = nullptr;

// Offers a pause to the bound device, which may make it itself.
bool PauseThroughDevice(std::int64_t ns)
{
    const CPortBinding* b = t_binding;
    return b && b->Device() && b->Device()->TakePause(ns);
}
} // namespace

CPortBinding::CPortBinding(CPortDevice* device)
    : m_device(device), m_previous(t_binding), m_previousPauseTaker(fw::SetThreadPauseTaker(&PauseThroughDevice))
{
    t_binding = this;
}

CPortBinding::~CPortBinding()
{
    PortSync();
    t_binding = m_previous;
    fw::SetThreadPauseTaker(m_previousPauseTaker);
}

void CPortBinding::ClearFailure()
{
    m_accessWithoutDevice = false;
    if (m_device)
        m_device->ClearFailure();
}

void PortWrite(int value)
{
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    fw::TraceWrite(byte);
    CPortBinding* b = t_binding;
    if (b && b->m_device) {
        b->m_device->m_lastAccessFailed = false;
        b->m_device->WriteData(byte);
    } else if (b) {
        b->m_accessWithoutDevice = true;
    }
}

int PortReadBit()
{
    CPortBinding* b = t_binding;
    CPortDevice* device = b ? b->m_device : nullptr;
    if (b && !device)
        b->m_accessWithoutDevice = true;
    if (device)
        device->m_lastAccessFailed = false;
    const int bit = device && (device->ReadStatus() & wiring::kStatusRb7) ? 1 : 0;
    fw::TraceRead(bit);
    return bit;
}

void PortReadBitLater(int* bit)
{
    CPortBinding* b = t_binding;
    if (b && b->m_device) {
        if (b->m_laterCount == b->m_laterReads.size())
            PortSync();
        CPortBinding::SLaterRead& slot = b->m_laterReads[b->m_laterCount];
        slot = {0, bit};
        b->m_device->m_lastAccessFailed = false;
        if (b->m_device->QueueStatusRead(&slot.status)) {
            ++b->m_laterCount;
            return;
        }
    }
    *bit = PortReadBit();
}

void PortSync()
{
    CPortBinding* b = t_binding;
    if (!b || !b->m_device)
        return;
    b->m_device->Sync();
    // Traced as they are answered: a queued device's reads come after the
    // writes that followed them.
    for (std::size_t i = 0; i < b->m_laterCount; ++i) {
        const CPortBinding::SLaterRead& read = b->m_laterReads[i];
        *read.bit = read.status & wiring::kStatusRb7 ? 1 : 0;
        fw::TraceRead(*read.bit);
    }
    b->m_laterCount = 0;
}

bool PortQueuesAccesses()
{
    const CPortBinding* b = t_binding;
    return b && b->m_device && b->m_device->QueuesAccesses();
}

bool LastPortAccessFailed()
{
    const CPortBinding* b = t_binding;
    return b && b->m_device && b->m_device->LastAccessFailed();
}

bool PortFailed()
{
    const CPortBinding* b = t_binding;
    return !b || b->m_accessWithoutDevice || (b->m_device && !b->m_device->Failure().empty());
}

std::string PortFailure()
{
    const CPortBinding* b = t_binding;
    if (b && b->m_device && !b->m_device->Failure().empty())
        return b->m_device->Failure();
    return !b || b->m_accessWithoutDevice ? kNoPortOpen : "";
}
