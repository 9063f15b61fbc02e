// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Views: the window inside a frame that shows a document. CScrollView adds
// scroll bars over a drawing larger than the window: a bar only in a
// direction where the window is smaller than the drawing, arrows moving a
// line, the trough a page, the thumb dragging. The view takes the keyboard
// focus: Page Up/Down scroll a page, the arrows a line, Home and End go to
// the top and the bottom. OnDraw always draws in the drawing's own
// coordinates, shifted by the scroll position.

#include <memory>

#include <QPointer>

#include "framework/CDC.h"
#include "framework/CDocument.h"

class QWidget;
class QAbstractScrollArea;
class CFrameWnd;

namespace fw {
class ViewWidget;
class WidgetPeer;
}

class CView : public CWnd, public CDocumentObserver {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Attaches the view to `doc` (and detaches it from the previous one).
    void SetDocument(CDocument* doc);

    // Builds the real window inside `parent`.
    virtual BOOL Create(QWidget* parent);
    QWidget* GetWidget() const;
    QAbstractScrollArea* GetScrollArea() const;

    // After the view got its document, before the first paint: the base
    // calls OnUpdate, which invalidates everything.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC* pDC) = 0;
    // Readies a device context for this paint (the scroll origin).
    virtual void OnPrepareDC(CDC* pDC);

    // Routing: the view, then its document.
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

    // Paints into `pDC` as a paint of the window would.
    void PaintTo(CDC* pDC);
    // What the last paint of the window drew (for tests).
    const CDC* GetLastPaint() const { return m_lastPaint.get(); }

    void OnDocumentUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

protected:
    friend class fw::ViewWidget;
    virtual void OnScrollAreaResized() {}
    void PaintEvent();

    CDocument* m_pDocument = nullptr;
    QPointer<fw::ViewWidget> m_pWidget;  // null once Qt has destroyed it
    std::unique_ptr<fw::WidgetPeer> m_peer;
    std::unique_ptr<CDC> m_lastPaint;
};

class CScrollView : public CView {
public:
    CScrollView() = default;

    // MM_TEXT only: one logical unit is one pixel.
    void SetScrollSizes(int mapMode, CSize total, CSize page = CSize(0, 0), CSize line = CSize(0, 0));
    CSize GetTotalSize() const { return m_totalLog; }
    CSize GetPageSize() const { return m_pageDev; }
    CSize GetLineSize() const { return m_lineDev; }
    CPoint GetScrollPosition() const;
    void ScrollToPosition(CPoint pt);

    void OnPrepareDC(CDC* pDC) override;

protected:
    void OnScrollAreaResized() override;
    void UpdateBars();

    int m_nMapMode = 0;
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;
};

// A device context for measuring in window `wnd`; give it back with ReleaseDC.
HDC GetDC(CWnd* wnd);
int ReleaseDC(CWnd* wnd, HDC hdc);
