// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainFrm.h"

#include <iterator>
#include <memory>

#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "base/Translate.h"
#include "devices/Settings.h"
#include "framework/CWinApp.h"
#include "resources/Resource.h"

MESSAGE_MAP(CMainFrame, CFrameWnd,
            fw::OnCommand(ID_PART_AUTO, &CMainFrame::OnPartAuto),
            fw::OnCommand(ID_PART_16C84, &CMainFrame::OnPart16c84),
            fw::OnCommand(ID_PART_16F84, &CMainFrame::OnPart16f84),
            fw::OnCommand(ID_PART_16F84A, &CMainFrame::OnPart16f84a),
            fw::OnCommand(ID_PART_16F83, &CMainFrame::OnPart16f83),
            fw::OnUpdateCommand(ID_PART_AUTO, &CMainFrame::OnUpdatePart),
            fw::OnUpdateCommand(ID_PART_16C84, &CMainFrame::OnUpdatePart),
            fw::OnUpdateCommand(ID_PART_16F84, &CMainFrame::OnUpdatePart),
            fw::OnUpdateCommand(ID_PART_16F84A, &CMainFrame::OnUpdatePart),
            fw::OnUpdateCommand(ID_PART_16F83, &CMainFrame::OnUpdatePart))

namespace {

// The status bar's panes, in order.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The choices in the menu's order, which the list repeats.
constexpr UINT kPartCommands[] = {ID_PART_AUTO, ID_PART_16C84, ID_PART_16F84, ID_PART_16F84A, ID_PART_16F83};
constexpr EPart kNamedParts[] = {EPart::pic16c84, EPart::pic16f84, EPart::pic16f84a, EPart::pic16f83};

SPartChoice ChoiceOf(UINT command)
{
    for (size_t i = 1; i < std::size(kPartCommands); ++i)
        if (kPartCommands[i] == command)
            return SPartChoice{false, kNamedParts[i - 1]};
    return SPartChoice{};
}

int IndexOf(const SPartChoice& choice)
{
    const UINT command = PartCommand(choice);
    for (size_t i = 0; i < std::size(kPartCommands); ++i)
        if (kPartCommands[i] == command)
            return int(i);
    return 0;
}

} // namespace

UINT PartCommand(const SPartChoice& choice)
{
    if (choice.autoDetect)
        return ID_PART_AUTO;
    for (size_t i = 0; i < std::size(kNamedParts); ++i)
        if (kNamedParts[i] == choice.part)
            return kPartCommands[i + 1];
    return ID_PART_AUTO;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs); }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR))
        return -1;
    if (!m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return -1;
    if (!m_wndStatusBar.SetIndicators(kIndicators, int(std::size(kIndicators))))
        return -1;
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);

    // One choice of five: the menu draws its items as radio items.
    if (QAction* first = FindMenuItem(ID_PART_AUTO)) {
        auto* group = new QActionGroup(first->parent());
        group->setExclusive(true);
        for (UINT command : kPartCommands)
            if (QAction* item = FindMenuItem(command)) {
                item->setCheckable(true);
                group->addAction(item);
            }
    }

    // The chip choice, after the programmer's buttons: the menu's items.
    QToolBar* bar = m_wndToolBar.GetToolBar();
    m_pPartCombo = new QComboBox(bar);
    for (UINT command : kPartCommands) {
        const char* text = command == ID_PART_AUTO ? fw::Tr(NT("&Automatico")) : PartInfo(ChoiceOf(command).part).name;
        m_pPartCombo->addItem(QString::fromUtf8(text).remove('&'));
    }
    const QString chip = QString::fromUtf8(fw::Tr(NT("C&hip"))).remove('&');
    m_pPartCombo->setAccessibleName(chip);
    m_pPartCombo->setToolTip(chip);
    m_pPartCombo->setStatusTip(QString::fromUtf8(fw::Tr(NT("Il chip nello zoccolo: riconosciuto da solo, o quello "
                                                           "scelto"))));
    m_pPartCombo->setFocusPolicy(Qt::TabFocus);
    QAction* detect = m_wndToolBar.FindButton(ID_INTERFACE_DETECT);
    const QList<QAction*> actions = bar->actions();
    const qsizetype after = detect ? actions.indexOf(detect) + 1 : actions.size();
    bar->insertWidget(after < actions.size() ? actions[after] : nullptr, m_pPartCombo);
    QObject::connect(m_pPartCombo, &QComboBox::activated, m_pPartCombo, [this](int index) {
        if (index >= 0 && index < int(std::size(kPartCommands)))
            ExecuteCommand(kPartCommands[index]);
    });

    // The part in use, left of the key panes (after the message pane, the
    // bar's one widget that is not permanent).
    auto* status = qobject_cast<QStatusBar*>(m_wndStatusBar.GetBarWidget());
    m_pPartPane = new QLabel(status);
    m_pPartPane->setFrameShape(QFrame::Panel);
    m_pPartPane->setFrameShadow(QFrame::Sunken);
    // A long text must not hold the window wider than a small screen: the
    // pane gives way first, its whole text in its tip.
    m_pPartPane->setMinimumWidth(1);
    m_pPartPane->setAccessibleName(QString::fromUtf8(fw::Tr(NT("Chip in uso"))));
    status->insertPermanentWidget(1, m_pPartPane);

    m_partObserver.emplace([this] { ShowPartInUse(); });
    ShowPartInUse();
    return 0;
}

void CMainFrame::ShowPartInUse()
{
    if (m_pPartPane) {
        m_pPartPane->setText(PartPaneText().toQString());
        m_pPartPane->setToolTip(m_pPartPane->text());
    }
    if (m_pPartCombo)
        m_pPartCombo->setCurrentIndex(IndexOf(CommandPortPart()));
    if (CDocument* doc = GetActiveDocument())
        doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CMainFrame::ChoosePart(SPartChoice choice)
{
    ChooseCommandPart(choice);
    // Kept for the next start, as ParsePart reads it; NORVIK_PART, when
    // set, still comes first then.
    if (CWinApp* app = AfxGetApp())
        if (const std::unique_ptr<QSettings> settings = app->GetSettings())
            settings->setValue(kPartSetting.fileKey, choice.autoDetect ? "auto" : PartInfo(choice.part).key);
}

void CMainFrame::OnPartAuto() { ChoosePart(SPartChoice{}); }
void CMainFrame::OnPart16c84() { ChoosePart(SPartChoice{false, EPart::pic16c84}); }
void CMainFrame::OnPart16f84() { ChoosePart(SPartChoice{false, EPart::pic16f84}); }
void CMainFrame::OnPart16f84a() { ChoosePart(SPartChoice{false, EPart::pic16f84a}); }
void CMainFrame::OnPart16f83() { ChoosePart(SPartChoice{false, EPart::pic16f83}); }

void CMainFrame::OnUpdatePart(CCmdUI* pCmdUI) { pCmdUI->SetCheck(PartCommand(CommandPortPart()) == pCmdUI->m_nID ? 1 : 0); }
