// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing: device contexts and fonts. A CDC draws through a QPainter when
// it has one (a paint of a window) and records every text and line it is
// asked for either way, so a test can read what a paint drew. A CDC
// without a painter only measures (with the screen's font metrics) and
// records.

#include <memory>
#include <vector>

#include <QFont>

#include "base/CString.h"

class QPainter;
class CWnd;

using COLORREF = DWORD;
constexpr COLORREF RGB(int r, int g, int b) { return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16); }
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

struct SIZE {
    int cx = 0;
    int cy = 0;
};
struct CSize : SIZE {
    CSize() = default;
    CSize(int x, int y) { cx = x; cy = y; }
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};
struct CPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};

// Font-creation arguments.
enum : int {
    FW_NORMAL = 400,
    FW_BOLD = 700,
    ANSI_CHARSET = 0,
    OUT_TT_PRECIS = 4,
    CLIP_TT_ALWAYS = 0x20,
    DEFAULT_QUALITY = 0,
    DEFAULT_PITCH = 0,
    FIXED_PITCH = 1,
    FF_DONTCARE = 0,
    FF_MODERN = 0x30,
};

// Background modes.
enum : int {
    TRANSPARENT = 1,
    OPAQUE = 2,
};

// Mapping modes.
enum : int {
    MM_TEXT = 1,
};

struct FontObject;  // what a font handle points to
using HFONT = FontObject*;
using HGDIOBJ = FontObject*;

// A font as the font mapper resolves it: the face (fontconfig substitutes
// a fixed-pitch face for "Courier New" when pitch or face asks for one) at
// a height in pixels; 0 is the desktop's default size.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCTSTR faceName);
BOOL DeleteObject(HGDIOBJ object);

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    HGDIOBJ m_hObject = nullptr;
};

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCTSTR faceName);
    // The Qt font behind the handle; the application's font when there is none.
    QFont GetQFont() const;
};

class CDC;
using HDC = CDC*;

class CDC {
public:
    // A recording, measuring device context (no painter).
    CDC();
    // Draws through `painter` (which must outlive it) and records.
    explicit CDC(QPainter* painter);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // The paint is over: the painter and the selected font are let go,
    // and what was drawn stays as a recording.
    void EndPaint();

    static CDC* FromHandle(HDC hdc) { return hdc; }
    HDC GetSafeHdc() { return this; }

    // Returns the font selected before (null when it was the default).
    CFont* SelectObject(CFont* font);
    int SetBkMode(int mode);
    int GetBkMode() const { return m_nBkMode; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_crText; }

    // Text with its cell's top-left corner at (x, y), in logical units.
    BOOL TextOut(int x, int y, const CString& text);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    CSize GetTextExtent(const CString& text) const;

    // Logical (0, 0) lands at device `origin`: the scroll offset of a view.
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_viewportOrg; }

    // What was drawn, in logical units, in order.
    struct Text {
        int x;
        int y;
        CString text;
        COLORREF color;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Line {
        int x0;
        int y0;
        int x1;
        int y1;
        friend bool operator==(const Line&, const Line&) = default;
    };
    std::vector<Text> m_texts;
    std::vector<Line> m_lines;

private:
    QFont CurrentFont() const;

    QPainter* m_painter = nullptr;
    CFont* m_pFont = nullptr;
    int m_nBkMode = OPAQUE;
    COLORREF m_crText = RGB(0, 0, 0);
    CPoint m_pos;
    CPoint m_viewportOrg;
};

BOOL GetTextExtentPointA(HDC hdc, LPCTSTR text, int count, SIZE* size);
