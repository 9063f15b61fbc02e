// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CCmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP map{nullptr, {}};
    return &map;
}

BOOL CCmdTarget::DispatchOwn(UINT id, CCmdUI* pCmdUI)
{
    // The most derived class's entry wins. For a state query a state handler
    // anywhere in the chain has its say first; a command handler alone
    // makes the command enabled.
    const auto find = [&](auto has) -> const AFX_MSGMAP_ENTRY* {
        for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap)
            for (const AFX_MSGMAP_ENTRY& e : map->entries)
                if (e.nID == id && has(e))
                    return &e;
        return nullptr;
    };
    const auto hasCommand = [](const AFX_MSGMAP_ENTRY& e) { return e.pfn != nullptr; };
    if (!pCmdUI) {
        const AFX_MSGMAP_ENTRY* e = find(hasCommand);
        if (!e)
            return FALSE;
        (this->*e->pfn)();
        return TRUE;
    }
    if (const AFX_MSGMAP_ENTRY* e = find([](const AFX_MSGMAP_ENTRY& u) { return u.pfnUpdate != nullptr; })) {
        (this->*e->pfnUpdate)(pCmdUI);
        return TRUE;
    }
    if (!find(hasCommand))
        return FALSE;
    pCmdUI->Enable(TRUE);
    return TRUE;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CCmdUI* pCmdUI) { return DispatchOwn(id, pCmdUI); }

void CCmdUI::DoUpdate(CCmdTarget* target)
{
    if (!target || !target->OnCmdMsg(m_nID, this))
        Enable(FALSE);
}
