// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window that lists what a compare found: a verify's words that differ
// from the image, a blank check's words that are not erased. A double click
// (or Enter) on a row shows that word in the dump.

#include <vector>

#include "base/CString.h"
#include "programmer/ChipCompare.h"

class CNorvikDoc;
class QDialog;

// The rows the window shows; a line under them counts the rest.
inline constexpr size_t kListedDifferences = 100;

// What the window shows.
struct SCompareList {
    bool blank = false;  // a blank check: the expected column holds the erased values
    std::vector<SDifference> differences;
    CString verdict;     // what was found, in sentences
};

// Shows `list` over the main window, in place of what it showed before; a
// row's word is shown in `doc`'s views.
void ShowCompareWindow(CNorvikDoc& doc, const SCompareList& list);
// The window, while it is open (for the tests and the pictures).
QDialog* CompareWindow();
