// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NorvikView.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "resources/Resource.h"
#include "image/ImageDump.h"
#include "ui/NorvikDoc.h"
#include "ui/ProductionDlg.h"

namespace {

COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

} // namespace

CNorvikView::SColours CNorvikView::Colours() const
{
    // The theme's colours: text and labels as the theme draws text and
    // links (black and blue on a light theme), the header red, lighter
    // on a dark background so that it stays legible.
    const QWidget* w = GetWidget();
    const QPalette pal = w ? w->palette() : QApplication::palette();
    const bool dark = pal.color(QPalette::Base).lightness() < 128;
    return {ToColorRef(pal.color(QPalette::Text)), dark ? RGB(255, 110, 110) : RGB(255, 0, 0),
            ToColorRef(pal.color(QPalette::Link))};
}

MESSAGE_MAP(CNorvikView, CScrollView, fw::OnCommand(ID_INTERFACE_PRODUCTION, &CNorvikView::OnProduction))

void CNorvikView::OnProduction()
{
    if (CNorvikDoc* doc = GetDocument())
        OpenProductionWindow(*doc, doc->GetPathName().IsEmpty() ? doc->GetTitle().str() : doc->GetPathName().str(),
                             GetWidget() ? GetWidget()->window() : nullptr);
}

CNorvikView::CNorvikView()
{
    m_font.Attach(CreateFontA(0, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Courier New"));
}

CNorvikView::~CNorvikView() { m_font.DeleteObject(); }

CNorvikDoc* CNorvikView::GetDocument() const { return dynamic_cast<CNorvikDoc*>(m_pDocument); }

void CNorvikView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    const CString header = LoadResourceString(IDS_DUMP_HEADER);

    HDC hdc = ::GetDC(this);
    CDC* pDC = CDC::FromHandle(hdc);
    CFont* previous = pDC->SelectObject(&m_font);
    SIZE extent;
    GetTextExtentPointA(hdc, header, header.GetLength(), &extent);
    pDC->SelectObject(previous);
    ::ReleaseDC(this, hdc);

    m_nLineHeight = int(double(extent.cy) * 1.1);
    m_nCharWidth = extent.cx / header.GetLength();
    m_nTextWidth = extent.cx;

    const int W = m_nCharWidth;
    const int H = m_nLineHeight;
    SetScrollSizes(MM_TEXT, CSize(m_nTextWidth + 2 * W, 153 * H), CSize(20 * W, 20 * H), CSize(W, H));
}

void CNorvikView::OnDraw(CDC* pDC)
{
    CNorvikDoc* doc = GetDocument();
    if (!doc)
        return;
    int row = 0;
    for (const memmap::SSection& s : memmap::kSections)
        row = DrawSection(pDC, doc->Words(s.section), row, s.words, kSectionTitleIds[static_cast<int>(s.section)]);
}

int CNorvikView::DrawSection(CDC* pDC, const WORD* pWords, int nRow, int nCount, UINT nTitleId)
{
    const int W = m_nCharWidth;
    const int H = m_nLineHeight;
    const int r = nRow;

    CFont* previous = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    const SColours colours = Colours();

    pDC->SetTextColor(colours.text);
    pDC->TextOut(0, int((r + 0.7) * H), LoadResourceString(nTitleId));

    pDC->SetTextColor(colours.header);
    pDC->TextOut(0, (r + 2) * H, LoadResourceString(IDS_DUMP_HEADER));

    const int lines = DumpLineCount(nCount);
    for (int line = 0; line < lines; ++line) {
        const int y = (r + 3 + line) * H;
        pDC->SetTextColor(colours.label);
        pDC->TextOut(0, y, DumpLineLabel(line * 8));
        pDC->SetTextColor(colours.text);
        pDC->TextOut(5 * W, y, DumpLineValues(pWords, line * 8, nCount));
    }

    const int x0 = W / 2;
    const int x1 = m_nTextWidth + x0;
    const int xs = int(W * 5.5);
    const int y0 = (r + 2) * H;
    const int yh = (r + 3) * H;
    const int y1 = (r + 3 + lines) * H;
    pDC->MoveTo(x0, y0);
    pDC->LineTo(x1, y0);
    pDC->LineTo(x1, y1);
    pDC->LineTo(x0, y1);
    pDC->LineTo(x0, y0);
    pDC->MoveTo(x0, yh);
    pDC->LineTo(x1, yh);
    pDC->MoveTo(xs, y0);
    pDC->LineTo(xs, y1);

    pDC->SelectObject(previous);
    return r + 3 + lines;
}
