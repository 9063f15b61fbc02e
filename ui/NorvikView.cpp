// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NorvikView.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "base/Translate.h"
#include "resources/Resource.h"
#include "image/ImageDump.h"
#include "programmer/ProbeReport.h"
#include "ui/NorvikDoc.h"
#include "ui/WindowProgrammer.h"
#include "ui/ProductionDlg.h"

namespace {

COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The words of section `s` the chip in use has: a PIC16F83's program
// memory is 512 words.
int WordsShown(const memmap::SSection& s)
{
    return s.section == memmap::ESection::program ? PartInUse().programWords : s.words;
}

// The parts whose reading of the configuration word the dump gives: the
// part in use, or both of a PIC16C84 and a PIC16F84 when nothing told
// which (their power-up timer bits mean the opposite).
std::vector<const SPart*> ConfigParts()
{
    const std::optional<SFoundPart>& found = FoundPart();
    if (CommandPortPart().autoDetect && found && found->c84OrF84)
        return {&PartInfo(EPart::pic16c84), &PartInfo(EPart::pic16f84)};
    return {&PartInUse()};
}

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
            ToColorRef(pal.color(QPalette::Link)), ToColorRef(pal.color(QPalette::Highlight))};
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
    if (QAbstractScrollArea* area = GetScrollArea())
        area->setAccessibleName(QString::fromUtf8(fw::Tr(NT("Il dump esadecimale dell'immagine"))));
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

    Relayout();
}

int CNorvikView::DumpRows() const
{
    int rows = 0;
    for (const memmap::SSection& s : memmap::kSections)
        rows += 3 + DumpLineCount(WordsShown(s));
    return rows + 2 + int(ConfigParts().size());
}

std::vector<CString> CNorvikView::ConfigLines() const
{
    std::vector<CString> lines;
    if (const CNorvikDoc* doc = GetDocument())
        for (const SPart* part : ConfigParts())
            lines.push_back(CString::Formatted(" %s: %s", part->name, DescribeConfig(*part, doc->m_wConfig).c_str()));
    return lines;
}

void CNorvikView::Relayout()
{
    const int W = m_nCharWidth;
    const int H = m_nLineHeight;
    if (W <= 0)
        return;
    // As wide as the dump's frames, or as the configuration word's line
    // when that is longer (a fixed-pitch font: its characters' count).
    int width = m_nTextWidth + 2 * W;
    for (const CString& line : ConfigLines())
        width = std::max(width, (line.GetLength() + 1) * W);
    SetScrollSizes(MM_TEXT, CSize(width, DumpRows() * H), CSize(20 * W, 20 * H), CSize(W, H));
}

namespace {

// The row of a section's title: each section is its title, a blank row,
// the header and one row per eight words.
int SectionRow(memmap::ESection block)
{
    int row = 0;
    for (const memmap::SSection& s : memmap::kSections) {
        if (s.section == block)
            break;
        row += 3 + DumpLineCount(WordsShown(s));
    }
    return row;
}

} // namespace

void CNorvikView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    if (hint == kHintShowWord)
        if (const auto* word = dynamic_cast<const CShowWordHint*>(hintObject)) {
            ShowAddress(word->block, word->index);
            return;
        }
    m_mark.reset();
    Relayout();
    CScrollView::OnUpdate(sender, hint, hintObject);
}

CPoint CNorvikView::WordPosition(memmap::ESection block, int index) const
{
    const int W = m_nCharWidth;
    const int H = m_nLineHeight;
    // Each word of a line is " %04X" after the five-column label.
    return CPoint(5 * W + (index % 8) * 5 * W + W, (SectionRow(block) + 3 + index / 8) * H);
}

void CNorvikView::ShowAddress(memmap::ESection block, int index)
{
    m_mark = SMark{block, index};
    // The word's row a few rows below the top, so that the lines around it
    // show too; across only when the window is too narrow for it.
    const CPoint at = WordPosition(block, index);
    const QAbstractScrollArea* area = GetScrollArea();
    const int width = area ? area->viewport()->width() : 0;
    const CPoint now = GetScrollPosition();
    int x = now.x;
    if (at.x < now.x || at.x + 5 * m_nCharWidth > now.x + width)
        x = std::max(0, at.x - 5 * m_nCharWidth);
    ScrollToPosition(CPoint(x, std::max(0, at.y - 3 * m_nLineHeight)));
    Invalidate(TRUE);
}

void CNorvikView::OnDraw(CDC* pDC)
{
    CNorvikDoc* doc = GetDocument();
    if (!doc)
        return;
    int row = 0;
    for (const memmap::SSection& s : memmap::kSections)
        row = DrawSection(pDC, doc->Words(s.section), row, WordsShown(s),
                          kSectionTitleIds[static_cast<int>(s.section)]);
    // Under the configuration word's value, what it sets on the chip, as
    // norvik-cli dump says it.
    CFont* previous = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(Colours().text);
    for (const CString& line : ConfigLines())
        pDC->TextOut(0, ++row * m_nLineHeight, line);
    // The marked word over the gap its line left, framed.
    if (m_mark && (m_mark->block != memmap::ESection::program || m_mark->index < PartInUse().programWords)) {
        const int W = m_nCharWidth;
        const int H = m_nLineHeight;
        const CPoint at = WordPosition(m_mark->block, m_mark->index);
        pDC->SetTextColor(Colours().mark);
        pDC->TextOut(at.x, at.y, CString::Formatted("%04X", doc->Words(m_mark->block)[m_mark->index]));
        const int x0 = at.x - W / 2, x1 = at.x + 4 * W + W / 2, y0 = at.y, y1 = at.y + H - 1;
        pDC->MoveTo(x0, y0);
        pDC->LineTo(x1, y0);
        pDC->LineTo(x1, y1);
        pDC->LineTo(x0, y1);
        pDC->LineTo(x0, y0);
    }
    pDC->SelectObject(previous);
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
        CString values = DumpLineValues(pWords, line * 8, nCount);
        // The marked word is drawn apart, in its own colour.
        if (m_mark && m_mark->index / 8 == line && GetDocument() && pWords == GetDocument()->Words(m_mark->block)) {
            std::string text = values.str();
            text.replace(size_t(m_mark->index % 8) * 5 + 1, 4, "    ");
            values = CString(text);
        }
        pDC->TextOut(5 * W, y, values);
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
