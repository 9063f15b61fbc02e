// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex dump of the device image: program memory, data EEPROM, ID words
// and configuration word, one titled and framed section below the other,
// in a fixed-pitch font, the program memory as large as the part in use's,
// the configuration word told in words under its value. The view only draws,
// and marks the one word a compare's list asked to see.

#include <optional>
#include <vector>

#include "framework/CView.h"
#include "image/MemoryMap.h"

class CNorvikDoc;

class CNorvikView : public CScrollView {
public:
    CNorvikView();
    ~CNorvikView() override;

    void OnInitialUpdate() override;
    // The scroll range follows the part in use, then the view repaints.
    // kHintShowWord (ui/NorvikDoc.h) shows its word; any other change of
    // the document takes the mark away.
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* pDC) override;
    // The rows the dump takes: its sections, then the configuration word
    // in words for the part in use.
    int DumpRows() const;
    // The configuration word in words, one line per part it is told for.
    std::vector<CString> ConfigLines() const;
    void Relayout();

    // Scrolls the dump to word `index` of `block` and marks it, framed in
    // the theme's highlight colour, until the document changes.
    void ShowAddress(memmap::ESection block, int index);
    // Where the dump draws a word's four digits, in the drawing's
    // coordinates: the top-left corner of its first digit.
    CPoint WordPosition(memmap::ESection block, int index) const;

    // Draws nCount words from pWords under title nTitleId from row nRow;
    // returns the first row after the section.
    int DrawSection(CDC* pDC, const WORD* pWords, int nRow, int nCount, UINT nTitleId);

    CNorvikDoc* GetDocument() const;

    // "Produzione...": the production window over the document's image.
    void OnProduction();

    // The dump's colours, from the window's palette.
    struct SColours {
        COLORREF text, header, label, mark;
    };
    SColours Colours() const;

    CFont m_font;
    int m_nCharWidth = 0;   // W
    int m_nLineHeight = 0;  // H
    int m_nTextWidth = 0;   // T: the header line's width

    // The word marked, by its block and index.
    struct SMark {
        memmap::ESection block;
        int index;
    };
    std::optional<SMark> m_mark;
    DECLARE_MESSAGE_MAP()
};
