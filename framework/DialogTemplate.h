// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog templates: a dialog's caption, size, font and controls in dialog
// units, as typed tables. The application hands them over with its other
// resources (framework/Resources.h), found by number.

#include <span>

#include "base/Types.h"

// Window styles a template uses.
enum : DWORD {
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_SYSMENU = 0x00080000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,

    DS_SETFONT = 0x0040,
    DS_MODALFRAME = 0x0080,
    DS_CENTER = 0x0800,

    ES_AUTOHSCROLL = 0x0080,

    SS_LEFT = 0x0000,
    SS_ICON = 0x0003,
    SS_NOPREFIX = 0x0080,

    BS_PUSHBUTTON = 0x0000,
    BS_DEFPUSHBUTTON = 0x0001,
    BS_AUTOCHECKBOX = 0x0003,
    BS_GROUPBOX = 0x0007,
};

enum : int {
    IDC_STATIC = -1,
};

enum class DlgControlKind {
    GroupBox,
    AutoCheckBox,
    StaticText,
    Icon,         // text: the icon resource's number in decimal
    Edit,
    PushButton,
    DefPushButton,
    ProgressBar,  // the common-controls progress bar
};

struct DlgItemTemplate {
    DlgControlKind kind;
    int id;
    const char* text;
    short x, y, cx, cy;  // dialog units
    DWORD style;         // WS_*, BS_*, ES_*, SS_* as the control has them
    const char* tip = nullptr;  // the tooltip, a text to translate; null: none
};

struct DialogTemplate {
    UINT id;
    const char* caption;
    short x, y, cx, cy;  // dialog units
    DWORD style;
    WORD pointSize;
    const char* faceName;
    WORD language;  // 1040: Italian (Italy)
    std::span<const DlgItemTemplate> items;  // template order, the tab order too

    const DlgItemTemplate* Find(int itemId) const
    {
        for (const DlgItemTemplate& item : items)
            if (item.id == itemId)
                return &item;
        return nullptr;
    }
};

namespace fw {

// The template of number `id` among the resources installed, or null.
const DialogTemplate* FindDialogTemplate(UINT id);

} // namespace fw
