// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CDC.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

struct FontObject {
    QFont font;
};

HFONT CreateFontA(int height, int /*width*/, int /*escapement*/, int /*orientation*/, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD /*charSet*/, DWORD /*outPrecision*/,
                  DWORD /*clipPrecision*/, DWORD /*quality*/, DWORD pitchAndFamily, LPCTSTR faceName)
{
    const QString face = QString::fromUtf8(faceName ? faceName : "");
    QFont f(face);
    const bool fixed = (pitchAndFamily & 0x3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN ||
                       face.compare("Courier New", Qt::CaseInsensitive) == 0 ||
                       face.compare("Courier", Qt::CaseInsensitive) == 0;
    if (fixed) {
        // fontconfig maps the face to a metric-compatible or monospace
        // substitute; the hints keep Qt's own fallback fixed-pitch too.
        f.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
        f.setFixedPitch(true);
    }
    if (height == 0)
        f.setPointSizeF(QApplication::font().pointSizeF());
    else
        f.setPixelSize(height < 0 ? -height : height);
    f.setWeight(weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    f.setItalic(italic != 0);
    f.setUnderline(underline != 0);
    f.setStrikeOut(strikeOut != 0);
    return new FontObject{f};
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    delete object;
    return TRUE;
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName)
{
    return Attach(CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                              outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

QFont CFont::GetQFont() const { return m_hObject ? m_hObject->font : QApplication::font(); }

CDC::CDC() = default;

CDC::CDC(QPainter* painter) : m_painter(painter)
{
    if (m_painter) {
        m_painter->setPen(QPen(Qt::black, 0));  // the default pen: solid black, one pixel
        m_painter->setFont(CurrentFont());
    }
}

CDC::~CDC() = default;

void CDC::EndPaint()
{
    m_painter = nullptr;
    m_pFont = nullptr;
}

QFont CDC::CurrentFont() const
{
    if (m_pFont)
        return m_pFont->GetQFont();
    return m_painter ? m_painter->font() : QApplication::font();
}

CFont* CDC::SelectObject(CFont* font)
{
    CFont* previous = m_pFont;
    m_pFont = font;
    if (m_painter)
        m_painter->setFont(CurrentFont());
    return previous;
}

int CDC::SetBkMode(int mode)
{
    const int previous = m_nBkMode;
    m_nBkMode = mode;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_crText;
    m_crText = color;
    return previous;
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    m_texts.push_back({x, y, text, m_crText});
    if (m_painter) {
        const QFontMetrics fm(m_painter->font(), m_painter->device());
        const QString s = text.toQString();
        const int dx = x + m_viewportOrg.x;
        const int dy = y + m_viewportOrg.y;
        if (m_nBkMode == OPAQUE)
            m_painter->fillRect(QRect(dx, dy, fm.horizontalAdvance(s), fm.height()), Qt::white);
        const QPen pen = m_painter->pen();
        m_painter->setPen(QColor(GetRValue(m_crText), GetGValue(m_crText), GetBValue(m_crText)));
        m_painter->drawText(QPoint(dx, dy + fm.ascent()), s);
        m_painter->setPen(pen);
    }
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint previous = m_pos;
    m_pos = {x, y};
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    m_lines.push_back({m_pos.x, m_pos.y, x, y});
    if (m_painter)
        m_painter->drawLine(m_pos.x + m_viewportOrg.x, m_pos.y + m_viewportOrg.y, x + m_viewportOrg.x,
                            y + m_viewportOrg.y);
    m_pos = {x, y};
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    const QFont font = CurrentFont();
    const QFontMetrics fm = m_painter ? QFontMetrics(font, m_painter->device()) : QFontMetrics(font);
    return CSize(fm.horizontalAdvance(text.toQString()), fm.height());
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint previous = m_viewportOrg;
    m_viewportOrg = {x, y};
    return previous;
}

BOOL GetTextExtentPointA(HDC hdc, LPCTSTR text, int count, SIZE* size)
{
    if (!hdc || !size)
        return FALSE;
    const std::string s(text ? text : "", text && count > 0 ? size_t(count) : 0);
    const CSize extent = hdc->GetTextExtent(CString(s));
    size->cx = extent.cx;
    size->cy = extent.cy;
    return TRUE;
}
