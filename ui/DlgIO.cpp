#include "ui/DlgIO.h"

const char kRangeErrorText[] = "Range non corretto.";
const char kWriteResultFormat[] = "Words scritte: %d;\r\nWords immutate: %d.";

CDlgIO::CDlgIO(CWnd* parent) : CDialog(IDD_DLGIO, parent) {}

int CDlgIO::ProgressTotal() const
{
    return (m_bProgram ? int(m_nProgTo - m_nProgFrom + 1) : 0) + (m_bData ? int(m_nDataTo - m_nDataFrom + 1) : 0) +
           (m_bId ? 4 : 0) + (m_bConfig ? 1 : 0);
}
