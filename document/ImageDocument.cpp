// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/ImageDocument.h"

#include "image/HexFile.h"

void CImageDocument::DeleteContents()
{
    Reset();
    m_rejectedLines = 0;
    CDocument::DeleteContents();
}

void CImageDocument::Serialize(CArchive& ar)
{
    if (!ar.IsLoading()) {
        ar.WriteString(HexText(*this, m_eSaveFormat, m_saveSelection).c_str());
        return;
    }
    CFile* file = ar.GetFile();
    m_rejectedLines = ReadHex(*this, [file](char* buffer, size_t size) { return size_t(file->Read(buffer, UINT(size))); });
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
