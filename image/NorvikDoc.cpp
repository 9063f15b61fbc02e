#include "image/NorvikDoc.h"

#include "app/Resource.h"

IMPLEMENT_DYNCREATE(CNorvikDoc, CDocument)

MESSAGE_MAP(CNorvikDoc, CDocument,
            fw::OnCommand(ID_INTERFACE_WRITE, &CNorvikDoc::OnWrite),
            fw::OnCommand(ID_INTERFACE_READ, &CNorvikDoc::OnRead),
            fw::OnCommand(ID_INTERFACE_UNPROTECT, &CNorvikDoc::OnRemoveProtection))

void CNorvikDoc::DeleteContents()
{
    for (WORD& w : m_wProgram)
        w = 0x3FFF;
    for (WORD& w : m_wData)
        w = 0x00FF;
    for (WORD& w : m_wId)
        w = 0x0000;
    m_bProgramLoaded = m_bDataLoaded = m_bConfigLoaded = m_bIdLoaded = FALSE;
    m_wConfig = 0x3FF1;
    CDocument::DeleteContents();
}

bool CNorvikDoc::IsRecordChar(char c) { return static_cast<signed char>(c) > 0x20; }

int CNorvikDoc::HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

BOOL CNorvikDoc::ParseHexLine(const CString& line)
{
    // Keep only printable ASCII: blanks, control characters and bytes
    // 0x80-0xFF (negative as signed chars) drop out wherever they stand.
    CString s;
    s.Reserve(size_t(line.GetLength()));
    for (int i = 0; i < line.GetLength(); ++i) {
        const char c = line[i];
        if (IsRecordChar(c))
            s += c;
    }

    const int len = s.GetLength();
    if (len < 11 || s[0] != ':')
        return FALSE;
    auto byteAt = [&](int i) { return 16 * HexDigitValue(s[i]) + HexDigitValue(s[i + 1]); };
    const int n = byteAt(1);
    const int a = 256 * byteAt(3) + byteAt(5);
    if (len - 2 * n != 11)
        return FALSE;

    int sum = 0;
    for (int i = 1; i <= len - 4; i += 2)
        sum += byteAt(i);
    if ((256 - sum % 256) % 256 != byteAt(len - 2))
        return FALSE;

    if (s[7] != '0' || s[8] != '0')
        return TRUE;  // not a data record: accepted, nothing to store
    if (a % 2 != 0 || n % 2 != 0)
        return FALSE;

    for (int k = 0; k < n / 2; ++k) {
        const int w = a / 2 + k;
        const WORD v = WORD(256 * byteAt(11 + 4 * k) + byteAt(9 + 4 * k));
        if (w <= 0x03FF) {
            m_wProgram[w] = v;
            m_bProgramLoaded = TRUE;
        } else if (w >= 0x2000 && w <= 0x2003) {
            m_wId[w - 0x2000] = v;
            m_bIdLoaded = TRUE;
        } else if (w == 0x2007) {
            m_wConfig = v;
            m_bConfigLoaded = TRUE;
        } else if (w >= 0x2100 && w <= 0x213F) {
            m_wData[w - 0x2100] = v;
            m_bDataLoaded = TRUE;
        }
    }
    return TRUE;
}

void CNorvikDoc::WriteHexRecords(CArchive& ar, const WORD* words, UINT first, UINT count)
{
    const UINT end = first + count;
    for (UINT cur = first; cur < end; cur += 8, words += 8) {
        const UINT m = end - cur < 8 ? end - cur : 8;
        const UINT byteAddr = 2 * cur;
        CString line;
        line.Format(":%02X%04X00", 2 * m, byteAddr);
        UINT sum = 2 * m + (byteAddr >> 8) + (byteAddr & 0xFF);
        for (UINT k = 0; k < m; ++k) {
            const UINT v = words[k];
            line += CString::Formatted("%02X%02X", v & 0xFF, v >> 8);
            sum += (v & 0xFF) + (v >> 8);
        }
        line += CString::Formatted("%02X\r\n", (256 - sum % 256) % 256);
        ar.WriteString(line);
    }
}

void CNorvikDoc::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        std::uint64_t errors = 0;
        CString line;
        // The filter runs as the line is read, so blanks however many cost
        // no memory; more kept characters than a record can have make the
        // line an error without keeping it.
        while (ar.ReadString(line, IsRecordChar, kMaxRecordChars)) {
            if (ar.IsLineTooLong() || !ParseHexLine(line))
                ++errors;
        }
        if (errors > 0)
            FwMessageBox(AfxGetMainWnd(), LoadWarningText(errors), "Warning", MB_OK);
        return;
    }

    ar.WriteString(":020000040000FA\r\n");
    WriteHexRecords(ar, m_wProgram, 0x0000, 1024);
    WriteHexRecords(ar, m_wData, 0x2100, 64);
    WriteHexRecords(ar, m_wId, 0x2000, 4);
    WriteHexRecords(ar, &m_wConfig, 0x2007, 1);
    ar.WriteString(":00000001FF\r\n");
}

CString CNorvikDoc::LoadWarningText(std::uint64_t errors)
{
    return CString::Formatted("Incontrati %llu errori in lettura.", static_cast<unsigned long long>(errors));
}

void CNorvikDoc::ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT prompt)
{
    // An archive exception without a cause carries nothing worth telling.
    if (auto* ae = dynamic_cast<CArchiveException*>(e); ae && ae->m_cause == CArchiveException::none)
        return;
    CDocument::ReportSaveLoadException(path, e, saving, prompt);
}
