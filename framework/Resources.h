// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Resource types: menus, accelerator tables and toolbars as typed tables.
// The application hands the framework its lookups by number at start-up
// (fw::SetResources); the framework links no application code.

#include <span>
#include <vector>

#include "base/CString.h"

struct MENUITEM {
    enum Kind { item, separator, popup };
    Kind kind;
    UINT nID;           // item
    const char* text;   // item and popup; & marks the access key, \t the key's name
    BOOL bGrayed;
    std::vector<MENUITEM> items;  // popup

    static MENUITEM Item(UINT id, const char* text, BOOL grayed = FALSE) { return {item, id, text, grayed, {}}; }
    static MENUITEM Separator() { return {separator, 0, "", FALSE, {}}; }
    static MENUITEM Popup(const char* text, std::vector<MENUITEM> items) { return {popup, 0, text, FALSE, std::move(items)}; }
};

// Accelerator flags.
enum : BYTE {
    FVIRTKEY = 0x01,
    FSHIFT = 0x04,
    FCONTROL = 0x08,
    FALT = 0x10,
};

// Virtual keys used by accelerators (letters and digits are their ASCII codes).
enum : WORD {
    VK_BACK = 0x08,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F6 = 0x75,
};

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct TOOLBARRES {
    int nWidth;           // one button image
    int nHeight;
    std::vector<UINT> items;  // commands in order; 0 is a separator
    const char* bitmap;   // the images side by side, in button order (a Qt resource path)
};

struct DialogTemplate;

namespace fw {

// The application's resources, each a lookup by number; a null lookup, or
// one that finds nothing, gives none.
struct ResourceTables {
    CString (*string)(UINT id) = nullptr;
    const std::vector<MENUITEM>* (*menu)(UINT id) = nullptr;
    std::span<const ACCEL> (*accelerators)(UINT id) = nullptr;
    const TOOLBARRES* (*toolbar)(UINT id) = nullptr;
    // One Qt resource path per size.
    std::span<const char* const> (*icon)(UINT id) = nullptr;
    const DialogTemplate* (*dialog)(UINT id) = nullptr;
};

// Installs the resources; returns the ones it replaces.
ResourceTables SetResources(const ResourceTables& tables);

} // namespace fw

// The lookups of the resources installed. Null or empty: none.
const std::vector<MENUITEM>* AfxFindMenu(UINT id);
std::span<const ACCEL> AfxFindAccelerators(UINT id);
const TOOLBARRES* AfxFindToolBar(UINT id);
// The pictures of icon `id`, one Qt resource path per size; empty: none.
std::span<const char* const> AfxFindIcon(UINT id);

// The text of string `id`; empty when there is none.
CString LoadResourceString(UINT id);
