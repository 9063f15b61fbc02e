// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/DeviceImage.h"

#include <algorithm>
#include <iterator>

using namespace memmap;

void CDeviceImage::Reset()
{
    std::fill(std::begin(m_wProgram), std::end(m_wProgram), kBlankProgramWord);
    std::fill(std::begin(m_wData), std::end(m_wData), kBlankDataWord);
    std::fill(std::begin(m_wId), std::end(m_wId), kNewIdWord);
    m_wConfig = kNewConfigWord;
    m_bProgramLoaded = m_bDataLoaded = m_bConfigLoaded = m_bIdLoaded = FALSE;
}

const WORD* CDeviceImage::Words(ESection section) const
{
    switch (section) {
    case ESection::program: return m_wProgram;
    case ESection::data: return m_wData;
    case ESection::id: return m_wId;
    case ESection::config: break;
    }
    return &m_wConfig;
}

WORD* CDeviceImage::Words(ESection section)
{
    return const_cast<WORD*>(static_cast<const CDeviceImage&>(*this).Words(section));
}
