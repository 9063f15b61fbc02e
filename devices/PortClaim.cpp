// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/PortClaim.h"

#include "base/Clock.h"

namespace {

// Set by a release that could not keep what the device held.
bool g_releaseFailed = false;

} // namespace

CPortClaim::~CPortClaim()
{
    if (m_device)
        Release();
}

bool CPortClaim::Open(const SSetting& port)
{
    if (m_device)
        Release();
    m_setting = port.value;
    SOpenedDevice opened = OpenDevice(port);
    // Simulated time is a choice of the whole program, made here where the
    // program is assembled, not a side effect of building the chip.
    if (opened.virtualClock)
        fw::SetVirtualClock(true);
    m_device = std::move(opened.device);
    m_cause = std::move(opened.cause);
    m_badSetting = opened.badSetting;
    return m_device != nullptr;
}

bool CPortClaim::Release()
{
    const bool kept = ReleaseDevice(m_device);
    if (!kept)
        g_releaseFailed = true;
    return kept;
}

bool CPortClaim::TakeReleaseFailure()
{
    const bool failed = g_releaseFailed;
    g_releaseFailed = false;
    return failed;
}

std::string CPortClaim::PortName() const
{
    if (m_device && !m_device->Name().empty())
        return m_device->Name();
    return PortSettingName(m_setting);
}
