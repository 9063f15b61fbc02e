// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NorvikDoc.h"

#include "base/Translate.h"

#include "resources/Resource.h"
#include "resources/Texts.h"

MESSAGE_MAP(CNorvikDoc, CDocument,
            fw::OnCommand(ID_INTERFACE_WRITE, &CNorvikDoc::OnWrite),
            fw::OnCommand(ID_INTERFACE_READ, &CNorvikDoc::OnRead),
            fw::OnCommand(ID_INTERFACE_UNPROTECT, &CNorvikDoc::OnRemoveProtection),
            fw::OnCommand(ID_INTERFACE_ERASE, &CNorvikDoc::OnErase),
            fw::OnCommand(ID_INTERFACE_DETECT, &CNorvikDoc::OnDetect),
            fw::OnCommand(ID_INTERFACE_VERIFY, &CNorvikDoc::OnVerify),
            fw::OnCommand(ID_INTERFACE_BLANK, &CNorvikDoc::OnBlankCheck))

BOOL CNorvikDoc::OnOpenDocument(LPCTSTR path)
{
    m_strLoading = path ? path : "";
    const BOOL opened = CImageDocument::OnOpenDocument(path);
    m_strLoading.clear();
    return opened;
}

void CNorvikDoc::OnRejectedLines(std::uint64_t count)
{
    CString text = LoadWarningText(count);
    if (!m_strLoading.empty()) {
        const std::string::size_type slash = m_strLoading.rfind('/');
        const std::string name = slash == std::string::npos ? m_strLoading : m_strLoading.substr(slash + 1);
        text += CString("\r\n") +
                CString::Formatted(fw::TrN(NT("%s: %llu riga non e` un record HEX valido ed e` stata scartata."),
                                           NT("%s: %llu righe non sono record HEX validi e sono state scartate."),
                                           count),
                                   name.c_str(), static_cast<unsigned long long>(count));
    }
    // A file that is no HEX file at all (a text opened by mistake) gave
    // nothing: the image shown is the blank one, not the file's.
    if (!m_bProgramLoaded && !m_bDataLoaded && !m_bIdLoaded && !m_bConfigLoaded)
        text += CString(" ") + fw::Tr(NT("Nessuna riga conteneva dati: l'immagine e` vuota, con i valori di un chip "
                                         "cancellato."));
    FwMessageBox(AfxGetMainWnd(), text, NT("Warning"), MB_OK | MB_ICONEXCLAMATION);
}
