#include "framework/CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP map{nullptr, {}};
    return &map;
}

BOOL CCmdTarget::DispatchOwn(UINT id, CCmdUI* pCmdUI)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
        for (const AFX_MSGMAP_ENTRY& e : map->entries) {
            if (e.nID != id)
                continue;
            if (!pCmdUI && e.pfn) {
                (this->*e.pfn)();
                return TRUE;
            }
            if (pCmdUI && e.pfnUpdate) {
                (this->*e.pfnUpdate)(pCmdUI);
                return TRUE;
            }
            if (pCmdUI && e.pfn) {
                pCmdUI->Enable(TRUE);
                // A state handler further down the chain still has its say.
                for (const AFX_MSGMAP* m = map; m; m = m->pBaseMap)
                    for (const AFX_MSGMAP_ENTRY& u : m->entries)
                        if (u.nID == id && u.pfnUpdate) {
                            (this->*u.pfnUpdate)(pCmdUI);
                            return TRUE;
                        }
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CCmdUI* pCmdUI) { return DispatchOwn(id, pCmdUI); }

void CCmdUI::DoUpdate(CCmdTarget* target)
{
    if (!target || !target->OnCmdMsg(m_nID, this))
        Enable(FALSE);
}
