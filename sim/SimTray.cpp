// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimTray.h"

#include <utility>

CSimTray::CSimTray(std::string dir, int chips, std::int64_t swapNs)
    : m_dir(std::move(dir)), m_chips(chips), m_swapNs(swapNs), m_inSocket(chips > 0)
{
}

CSimTray::EChange CSimTray::Step(std::int64_t nowNs, bool idle, std::int64_t idleSinceNs, bool programmed)
{
    if (!idle)
        return EChange::none;
    if (m_inSocket) {
        if (!programmed || nowNs - idleSinceNs < m_swapNs)
            return EChange::none;
        m_inSocket = false;
        m_outNs = idleSinceNs + m_swapNs;
        m_seenEmpty = false;
        ++m_chip;
        return EChange::takenOut;
    }
    if (m_chip > m_chips || !m_seenEmpty || nowNs - m_outNs < m_swapNs)
        return EChange::none;
    m_inSocket = true;
    return EChange::putIn;
}

std::string CSimTray::ChipPath(int chip) const { return m_dir + "/chip-" + std::to_string(chip) + ".hex"; }
