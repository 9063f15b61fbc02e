// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ImageDump.h"

CString DumpLineLabel(int first)
{
    return CString::Formatted(" %04X", first);
}

CString DumpLineValues(const WORD* words, int first, int count)
{
    CString text;
    for (int j = 0; j < 8 && first + j < count; ++j)
        text += CString::Formatted(" %04X", unsigned(words[first + j]));
    return text;
}
