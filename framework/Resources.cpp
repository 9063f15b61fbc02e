// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Resources.h"

#include "framework/DialogTemplate.h"

namespace {
fw::ResourceTables g_tables;
}

fw::ResourceTables fw::SetResources(const ResourceTables& tables)
{
    const ResourceTables previous = g_tables;
    g_tables = tables;
    return previous;
}

const std::vector<MENUITEM>* AfxFindMenu(UINT id) { return g_tables.menu ? g_tables.menu(id) : nullptr; }

std::span<const ACCEL> AfxFindAccelerators(UINT id)
{
    return g_tables.accelerators ? g_tables.accelerators(id) : std::span<const ACCEL>();
}

const TOOLBARRES* AfxFindToolBar(UINT id) { return g_tables.toolbar ? g_tables.toolbar(id) : nullptr; }

std::span<const char* const> AfxFindIcon(UINT id)
{
    return g_tables.icon ? g_tables.icon(id) : std::span<const char* const>();
}

CString LoadResourceString(UINT id) { return g_tables.string ? g_tables.string(id) : CString(); }

const DialogTemplate* fw::FindDialogTemplate(UINT id) { return g_tables.dialog ? g_tables.dialog(id) : nullptr; }
