// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex-dump text of an image section, shared by the view and the
// command-line dump: one line per eight words, the label being the index of
// the line's first word within the section.

#include "base/CString.h"

// " %04X" of the index of the line's first word.
CString DumpLineLabel(int first);
// Up to eight words from `first`, each " %04X" (the whole 16-bit word).
CString DumpLineValues(const WORD* words, int first, int count);
// Number of dump lines of a section of `count` words.
inline int DumpLineCount(int count) { return (count + 7) / 8; }
