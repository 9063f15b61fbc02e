// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex dump of the device image: program memory, data EEPROM, ID words
// and configuration word, one titled and framed section below the other,
// in a fixed-pitch font. The view only draws.

#include "framework/CView.h"

class CNorvikDoc;

class CNorvikView : public CScrollView {
public:
    CNorvikView();
    ~CNorvikView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    // Draws nCount words from pWords under title nTitleId from row nRow;
    // returns the first row after the section.
    int DrawSection(CDC* pDC, const WORD* pWords, int nRow, int nCount, UINT nTitleId);

    CNorvikDoc* GetDocument() const;

    // "Produzione...": the production window over the document's image.
    void OnProduction();

    // The dump's colours, from the window's palette.
    struct SColours {
        COLORREF text, header, label;
    };
    SColours Colours() const;

    CFont m_font;
    int m_nCharWidth = 0;   // W
    int m_nLineHeight = 0;  // H
    int m_nTextWidth = 0;   // T: the header line's width

    DECLARE_MESSAGE_MAP()
};
