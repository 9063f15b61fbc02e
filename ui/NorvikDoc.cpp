// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NorvikDoc.h"

#include "framework/Translate.h"

#include "resources/Resource.h"
#include "resources/Texts.h"

IMPLEMENT_DYNCREATE(CNorvikDoc, CImageDocument)

MESSAGE_MAP(CNorvikDoc, CDocument,
            fw::OnCommand(ID_INTERFACE_WRITE, &CNorvikDoc::OnWrite),
            fw::OnCommand(ID_INTERFACE_READ, &CNorvikDoc::OnRead),
            fw::OnCommand(ID_INTERFACE_UNPROTECT, &CNorvikDoc::OnRemoveProtection))

void CNorvikDoc::OnRejectedLines(std::uint64_t count)
{
    FwMessageBox(AfxGetMainWnd(), LoadWarningText(count), NT("Warning"), MB_OK);
}
