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

bool CDeviceImage::IsRecordChar(char c) { return static_cast<signed char>(c) > 0x20; }

int CDeviceImage::HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

BOOL CDeviceImage::ParseHexLine(const CString& line, EHexRecords records)
{
    // Keep only printable ASCII: blanks, control characters and bytes
    // 0x80-0xFF (negative as signed chars) drop out wherever they stand.
    CString s;
    s.Reserve(size_t(line.GetLength()));
    for (int i = 0; i < line.GetLength(); ++i) {
        const char c = line[i];
        if (IsRecordChar(c))
            s += c;
    }

    const int len = s.GetLength();
    if (len < 11 || s[0] != ':')
        return FALSE;
    auto byteAt = [&](int i) { return 16 * HexDigitValue(s[i]) + HexDigitValue(s[i + 1]); };
    const bool inWords = records == EHexRecords::words;
    const int n = byteAt(1);
    const int a = 256 * byteAt(3) + byteAt(5);
    if (len - (inWords ? 4 : 2) * n != 11)
        return FALSE;

    int sum = 0;
    for (int i = 1; i <= len - 4; i += 2)
        sum += byteAt(i);
    if ((256 - sum % 256) % 256 != byteAt(len - 2))
        return FALSE;

    if (s[7] != '0' || s[8] != '0')
        return TRUE;  // not a data record: accepted, nothing to store
    if (!inWords && (a % 2 != 0 || n % 2 != 0))
        return FALSE;

    const int words = inWords ? n : n / 2;
    const int first = inWords ? a : a / 2;
    const int lowAt = inWords ? 11 : 9;
    const int highAt = inWords ? 9 : 11;
    for (int k = 0; k < words; ++k) {
        const UINT w = UINT(first + k);
        const WORD v = WORD(256 * byteAt(highAt + 4 * k) + byteAt(lowAt + 4 * k));
        if (w <= kProgramLast) {
            m_wProgram[w] = v;
            m_bProgramLoaded = TRUE;
        } else if (w >= kIdAddress && w < kIdAddress + kIdWords) {
            m_wId[w - kIdAddress] = v;
            m_bIdLoaded = TRUE;
        } else if (w == kConfigAddress) {
            m_wConfig = v;
            m_bConfigLoaded = TRUE;
        } else if (w >= kDataAddress && w <= kDataAddress + kDataLast) {
            m_wData[w - kDataAddress] = v;
            m_bDataLoaded = TRUE;
        }
    }
    return TRUE;
}
