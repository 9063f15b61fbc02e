// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ImageDocument.h"

IMPLEMENT_DYNAMIC(CImageDocument, CDocument)

void CImageDocument::DeleteContents()
{
    Reset();
    m_rejectedLines = 0;
    CDocument::DeleteContents();
}

void CImageDocument::Serialize(CArchive& ar)
{
    if (!ar.IsLoading()) {
        WriteHex(ar, m_eSaveFormat, m_saveSelection);
        return;
    }
    m_rejectedLines = ReadHex(ar);
    if (m_rejectedLines > 0)
        OnRejectedLines(m_rejectedLines);
}

void CImageDocument::ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT prompt)
{
    // An archive exception without a cause carries nothing worth telling.
    if (auto* ae = dynamic_cast<CArchiveException*>(e); ae && ae->m_cause == CArchiveException::none)
        return;
    CDocument::ReportSaveLoadException(path, e, saving, prompt);
}
