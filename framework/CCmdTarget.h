// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Objects that answer commands. A command is a number (a menu item, a
// toolbar button, an accelerator); each class binds numbers to member
// functions in its message map, which chains to its base class's map.
// OnCmdMsg looks a number up along that chain; windows override it to pass
// a command on to the other targets (view, document, frame, application).

#include <initializer_list>
#include <vector>

#include "framework/CObject.h"

class CCmdTarget;
class CCmdUI;

using AFX_PMSG = void (CCmdTarget::*)();
using AFX_PMSG_UPDATE = void (CCmdTarget::*)(CCmdUI*);

struct AFX_MSGMAP_ENTRY {
    UINT nID;
    AFX_PMSG pfn;               // the command handler, or null
    AFX_PMSG_UPDATE pfnUpdate;  // the state handler, or null
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* pBaseMap;
    std::vector<AFX_MSGMAP_ENTRY> entries;
};

namespace fw {
// Message-map entries: a command handler, and a handler that tells the
// command's state (enabled, checked) before a menu or toolbar shows it.
template <class T>
AFX_MSGMAP_ENTRY OnCommand(UINT id, void (T::*pfn)())
{
    return {id, static_cast<AFX_PMSG>(pfn), nullptr};
}
template <class T>
AFX_MSGMAP_ENTRY OnUpdateCommand(UINT id, void (T::*pfn)(CCmdUI*))
{
    return {id, nullptr, static_cast<AFX_PMSG_UPDATE>(pfn)};
}
} // namespace fw

// In a class: its own map, chained to the base's.
#define DECLARE_MESSAGE_MAP()                       \
public:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();   \
    const AFX_MSGMAP* GetMessageMap() const override;

// In the class's source: MESSAGE_MAP(CClass, CBase, entries...), each
// entry fw::OnCommand(ID, &CClass::Handler) or fw::OnUpdateCommand(...).
#define MESSAGE_MAP(theClass, baseClass, ...)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                  \
    {                                                                                \
        static const AFX_MSGMAP map{baseClass::GetThisMessageMap(), {__VA_ARGS__}};  \
        return &map;                                                                 \
    }

// The state of one command as a menu item or toolbar button shows it.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE) { m_bEnabled = on ? TRUE : FALSE; }
    // 0 unchecked, 1 checked.
    virtual void SetCheck(int check = 1) { m_nCheck = check; }

    // Asks `target` (and what it routes to) for the state. A command that
    // nobody handles is disabled.
    void DoUpdate(CCmdTarget* target);

    UINT m_nID;
    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1;  // -1: not a check item
};

class CCmdTarget : public CObject {
public:
    ~CCmdTarget() override = default;

    // With pCmdUI null: runs the handler of command `id`. Otherwise: fills in
    // the command's state. TRUE when this target (or one it routes to) has
    // the command.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

protected:
    // Looks the command up in this object's own map chain only.
    BOOL DispatchOwn(UINT id, CCmdUI* pCmdUI);
};
