// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CView.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include "framework/WidgetDialogs.h"

namespace fw {

// The view's window: a scroll area whose viewport the view paints.
class ViewWidget : public QAbstractScrollArea {
public:
    ViewWidget(CView* view, QWidget* parent) : QAbstractScrollArea(parent), m_view(view)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The view takes the keyboard focus (a click, Tab, the window's
        // start), so the keys scroll it as the bars do.
        setFocusPolicy(Qt::StrongFocus);
        setFrameShape(QFrame::StyledPanel);
        // The theme's own text background: a view draws in the theme's
        // colours (CView::PaletteColor), so a dark theme stays legible.
        viewport()->setBackgroundRole(QPalette::Base);
        viewport()->setAutoFillBackground(true);
    }
    void Detach() { m_view = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_view)
            m_view->PaintEvent();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        if (m_view)
            m_view->OnScrollAreaResized();
    }
    void scrollContentsBy(int, int) override { viewport()->update(); }
    // Page Up/Down and the arrows as the scroll area has them (a page, a
    // line); Home and End go to the top and the bottom, with Ctrl too.
    void keyPressEvent(QKeyEvent* e) override
    {
        const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
        if (mods == Qt::NoModifier && (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
            const bool home = e->key() == Qt::Key_Home;
            verticalScrollBar()->triggerAction(home ? QAbstractSlider::SliderToMinimum
                                                    : QAbstractSlider::SliderToMaximum);
            if (home)
                horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
            e->accept();
            return;
        }
        QAbstractScrollArea::keyPressEvent(e);
    }

private:
    CView* m_view;
};

// Invalidating a view repaints its viewport.
class ViewPeer : public WidgetPeer {
public:
    explicit ViewPeer(ViewWidget* w) : WidgetPeer(w), m_area(w) {}
    void Invalidate() override { m_area->viewport()->update(); }
    void UpdateWindow() override { m_area->viewport()->repaint(); }

private:
    ViewWidget* m_area;
};

} // namespace fw

CView::CView() = default;

CView::~CView()
{
    SetDocument(nullptr);
    SetPeer(nullptr);
    if (m_pWidget) {
        m_pWidget->Detach();
        delete m_pWidget.data();
    }
}

void CView::SetDocument(CDocument* doc)
{
    if (m_pDocument)
        m_pDocument->RemoveObserver(this);
    m_pDocument = doc;
    if (m_pDocument)
        m_pDocument->AddObserver(this);
}

BOOL CView::Create(QWidget* parent)
{
    m_pWidget = new fw::ViewWidget(this, parent);
    m_peer = std::make_unique<fw::ViewPeer>(m_pWidget);
    SetPeer(m_peer.get());
    return TRUE;
}

QWidget* CView::GetWidget() const { return m_pWidget.data(); }
QAbstractScrollArea* CView::GetScrollArea() const { return m_pWidget.data(); }

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* /*sender*/, LPARAM /*hint*/, CObject* /*hintObject*/) { Invalidate(TRUE); }

void CView::OnDocumentUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    if (sender != this)
        OnUpdate(sender, hint, hintObject);
}

void CView::OnPrepareDC(CDC* /*pDC*/) {}

BOOL CView::OnCmdMsg(UINT id, CCmdUI* pCmdUI)
{
    if (CWnd::OnCmdMsg(id, pCmdUI))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, pCmdUI) : FALSE;
}

void CView::PaintTo(CDC* pDC)
{
    OnPrepareDC(pDC);
    OnDraw(pDC);
}

void CView::PaintEvent()
{
    QPainter painter(m_pWidget->viewport());
    painter.setPen(m_pWidget->viewport()->palette().color(QPalette::Text));  // lines in the text's colour
    auto dc = std::make_unique<CDC>(&painter);
    PaintTo(dc.get());
    dc->EndPaint();  // the painter goes with this function
    m_lastPaint = std::move(dc);
}

void CScrollView::SetScrollSizes(int mapMode, CSize total, CSize page, CSize line)
{
    m_nMapMode = mapMode;
    m_totalLog = total;
    // Unset sizes take the framework's defaults: a tenth of the total for a
    // page, a tenth of a page for a line.
    m_pageDev = CSize(page.cx ? page.cx : total.cx / 10, page.cy ? page.cy : total.cy / 10);
    m_lineDev = CSize(line.cx ? line.cx : m_pageDev.cx / 10, line.cy ? line.cy : m_pageDev.cy / 10);
    if (m_pWidget) {
        m_pWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_pWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    UpdateBars();
    Invalidate(TRUE);
}

void CScrollView::UpdateBars()
{
    if (!m_pWidget)
        return;
    // The client area with the bars that will be shown taken out of it.
    QSize area = m_pWidget->maximumViewportSize();
    const int barW = m_pWidget->verticalScrollBar()->sizeHint().width();
    const int barH = m_pWidget->horizontalScrollBar()->sizeHint().height();
    bool needH = area.width() < m_totalLog.cx;
    bool needV = area.height() < m_totalLog.cy;
    if (needV && !needH)
        needH = area.width() - barW < m_totalLog.cx;
    if (needH && !needV)
        needV = area.height() - barH < m_totalLog.cy;
    if (needV)
        area.rwidth() -= barW;
    if (needH)
        area.rheight() -= barH;

    QScrollBar* h = m_pWidget->horizontalScrollBar();
    QScrollBar* v = m_pWidget->verticalScrollBar();
    h->setRange(0, needH ? m_totalLog.cx - area.width() : 0);
    v->setRange(0, needV ? m_totalLog.cy - area.height() : 0);
    h->setPageStep(m_pageDev.cx);
    v->setPageStep(m_pageDev.cy);
    h->setSingleStep(m_lineDev.cx);
    v->setSingleStep(m_lineDev.cy);
}

void CScrollView::OnScrollAreaResized() { UpdateBars(); }

CPoint CScrollView::GetScrollPosition() const
{
    if (!m_pWidget)
        return {};
    return {m_pWidget->horizontalScrollBar()->value(), m_pWidget->verticalScrollBar()->value()};
}

void CScrollView::ScrollToPosition(CPoint pt)
{
    if (!m_pWidget)
        return;
    m_pWidget->horizontalScrollBar()->setValue(pt.x);
    m_pWidget->verticalScrollBar()->setValue(pt.y);
}

void CScrollView::OnPrepareDC(CDC* pDC)
{
    const CPoint pos = GetScrollPosition();
    pDC->SetViewportOrg(-pos.x, -pos.y);
    CView::OnPrepareDC(pDC);
}

HDC GetDC(CWnd* /*wnd*/) { return new CDC(); }

int ReleaseDC(CWnd* /*wnd*/, HDC hdc)
{
    delete hdc;
    return 1;
}
