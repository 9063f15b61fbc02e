// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/Port.h"

#include <string>

#include "framework/Trace.h"
#include "port/Wiring.h"

const char kNoPortOpen[] = "no parallel port is open";

namespace {
thread_local CPortBinding* t_binding = nullptr;
}

CPortBinding::CPortBinding(CPortDevice* device) : m_device(device), m_previous(t_binding) { t_binding = this; }

CPortBinding::~CPortBinding() { t_binding = m_previous; }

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
