// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DlgIO.h"

#include "framework/Translate.h"

#include <algorithm>
#include <initializer_list>

#include "port/Port.h"
#include "programmer/StopRequest.h"
#include "resources/Texts.h"
#include "ui/CommandPort.h"
#include "ui/NorvikDoc.h"

CDlgIO::CDlgIO(CWnd* parent) : CDialog(IDD_DLGIO, parent) {}

// The check boxes' clicks; "Cancel" is the framework's.
MESSAGE_MAP(CDlgIO, CDialog, fw::OnCommand(IDC_PROGRAM, &CDlgIO::UpdateControls),
            fw::OnCommand(IDC_DATA, &CDlgIO::UpdateControls), fw::OnCommand(IDC_ID, &CDlgIO::UpdateControls),
            fw::OnCommand(IDC_CONFIG, &CDlgIO::UpdateControls), fw::OnCommand(IDC_AUTO, &CDlgIO::UpdateControls))

STransferRequest CDlgIO::Request() const
{
    STransferRequest r;
    r.write = m_bWrite;
    r.program = m_bProgram;
    r.data = m_bData;
    r.id = m_bId;
    r.config = m_bConfig;
    r.progFrom = m_nProgFrom;
    r.progTo = m_nProgTo;
    r.dataFrom = m_nDataFrom;
    r.dataTo = m_nDataTo;
    r.autoSkip = m_bAuto;
    r.programWords = m_nProgramWords;
    return r;
}

namespace {

// The engine's word of progress moves the dialog's bar; a verify error
// gets the dialog's box while the lines are still active.
class CDialogObserver : public CTransferObserver {
public:
    explicit CDialogObserver(CDlgIO& dlg) : m_dlg(dlg) {}
    void OnProgress(int) override { m_dlg.StepProgress(); }
    void OnVerifyError(memmap::ESection block, int index) override
    {
        m_dlg.MessageBox(CString::Formatted(fw::Tr(kVerifyErrorFormats[int(block)]), index), CString(), MB_OK);
    }
    bool StopRequested() override { return TransferStopRequested(); }

private:
    CDlgIO& m_dlg;
};

} // namespace

void CDlgIO::StepProgress()
{
    ++m_nDone;
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS))
        bar->SendMessage(PBM_SETPOS, WPARAM(m_nDone), 0);
    if (m_onProgress)
        m_onProgress(m_nDone);
}

bool CDlgIO::CheckPartBeforeWrite(CPortDevice& port, STransferRequest& request)
{
    // The check every face makes before it programs: the part the chip
    // shows, a part named that it contradicts, a protected chip, a size
    // nothing this write changes can tell. An empty socket is left to the
    // write, whose first word does not verify.
    const SPartChoice& choice = CommandPortPart();
    const bool namedF83 = !choice.autoDetect && choice.part == EPart::pic16f83;
    const SPartCheck check = CheckPart(port, (request.program && request.progTo >= 512) || namedF83, false);
    if (!check.portFailure.empty()) {
        m_nOutcome = ETransferOutcome::portFailed;
        m_strPortFailure = check.portFailure;
        return false;
    }
    if (check.AllZero())
        return true;
    const SPartDecision decision = DecidePart(choice, check);
    const SPart& part = PartInfo(decision.part);
    request.part = part.part;
    request.c84OrF84 = decision.c84OrF84;
    request.programWords = part.programWords;
    request.progTo = std::min(request.progTo, UINT(part.programWords - 1));
    if (decision.contradicted)
        m_strRefusal = CString::Formatted(fw::Tr(NT("Il chip nominato nelle impostazioni, %s, non e` quello nello "
                                                    "zoccolo: %s. Non si e` scritto nulla.")),
                                          PartInfo(*decision.contradicted).name,
                                          PartFoundText(check, decision.found).c_str());
    else if (part.CodeProtected(check.config))
        m_strRefusal = CString::Formatted(fw::Tr(NT("Il chip e` protetto (configuration word %04X): non si puo` "
                                                    "scrivere; \"Rimuovi protezione...\" toglie la protezione, "
                                                    "cancellando il chip. Non si e` scritto nulla.")),
                                          unsigned(check.config));
    else if (decision.sizeOpen && request.program && !AliasingHarmless(request, *m_pDoc)) {
        if (request.progFrom == 0 && !part.SameProgram(m_pDoc->m_wProgram[0], check.word0)) {
            request.word0Before = check.word0;
            request.smallChipMayFit = choice.autoDetect;
        } else if (choice.autoDetect) {
            m_strRefusal = CString::Formatted(fw::Tr(NT("Le word 0x0000 e 0x0200 del chip valgono entrambe %04X, "
                                                        "come su un PIC16F83, e questa scrittura non cambia la word "
                                                        "0x0000 che lo mostrerebbe: un PIC16F83 e un chip di 1024 "
                                                        "word non si distinguono. Non si e` scritto nulla; nominare "
                                                        "il chip nelle impostazioni ([Device] part=).")),
                                              unsigned(check.word0));
        }
    }
    if (m_strRefusal.IsEmpty())
        return true;
    m_nOutcome = ETransferOutcome::smallChip;
    return false;
}

void CDlgIO::RunTransfer()
{
    m_nDone = 0;
    m_nUnchanged = 0;
    m_strPortFailure.Empty();
    if (!m_bWrite)
        m_pDoc->SetModifiedFlag(TRUE);
    CPortDevice* port = CommandPort();
    if (!port) {
        m_nOutcome = ETransferOutcome::portFailed;
        m_strPortFailure = kNoPortOpen;
        return;
    }
    STransferRequest request = m_checkedRequest ? *m_checkedRequest : Request();
    m_checkedRequest.reset();
    CDialogObserver observer(*this);
    // A signal that would end the program (a logout's SIGTERM) stops the
    // run at a word instead, so the lines go idle first.
    const CStopOnSignals stopOnSignals;
    const STransferResult result = ::RunTransfer(*port, request, *m_pDoc, observer);
    m_nUnchanged = result.unchanged;
    m_nOutcome = result.outcome;
    m_strPortFailure = result.portFailure;
}

void CDlgIO::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PROGRAM, m_bProgram);
    DDX_Check(pDX, IDC_DATA, m_bData);
    DDX_Check(pDX, IDC_ID, m_bId);
    DDX_Check(pDX, IDC_CONFIG, m_bConfig);
    DDX_Text(pDX, IDC_PROG_FROM, m_nProgFrom);
    DDV_MinMaxUInt(pDX, m_nProgFrom, 0, UINT(m_nProgramWords - 1));
    DDX_Text(pDX, IDC_PROG_TO, m_nProgTo);
    DDV_MinMaxUInt(pDX, m_nProgTo, 0, UINT(m_nProgramWords - 1));
    DDX_Text(pDX, IDC_DATA_FROM, m_nDataFrom);
    DDV_MinMaxUInt(pDX, m_nDataFrom, 0, 63);
    DDX_Text(pDX, IDC_DATA_TO, m_nDataTo);
    DDV_MinMaxUInt(pDX, m_nDataTo, 0, 63);
    DDX_Check(pDX, IDC_AUTO, m_bAuto);
}

BOOL CDlgIO::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateControls();
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS))
        bar->SendMessage(PBM_SETPOS, 0);
    return TRUE;
}

namespace {

BOOL Checked(const CWnd& dlg, int id)
{
    CWnd* c = dlg.GetDlgItem(id);
    return c && c->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void Enable(const CWnd& dlg, int id, BOOL enable)
{
    if (CWnd* c = dlg.GetDlgItem(id))
        c->EnableWindow(enable);
}

} // namespace

void CDlgIO::UpdateControls()
{
    const BOOL p = Checked(*this, IDC_PROGRAM), d = Checked(*this, IDC_DATA);
    const BOOL i = Checked(*this, IDC_ID), c = Checked(*this, IDC_CONFIG);
    for (int id : std::initializer_list<int>{IDC_PROGRAM, IDC_DATA, IDC_ID, IDC_CONFIG})
        Enable(*this, id, TRUE);
    for (int id : std::initializer_list<int>{IDC_PROG_FROM_LABEL, IDC_PROG_TO_LABEL, IDC_PROG_FROM, IDC_PROG_TO})
        Enable(*this, id, p);
    for (int id : std::initializer_list<int>{IDC_DATA_FROM_LABEL, IDC_DATA_TO_LABEL, IDC_DATA_FROM, IDC_DATA_TO})
        Enable(*this, id, d);
    Enable(*this, IDOK, p || d || i || c);
    Enable(*this, IDCANCEL, TRUE);
    Enable(*this, IDC_AUTO, m_bWrite);
    UpdateWindow();
}

void CDlgIO::DisableAllControls()
{
    for (int id : std::initializer_list<int>{IDC_PROGRAM, IDC_PROG_FROM_LABEL, IDC_PROG_TO_LABEL, IDC_PROG_FROM, IDC_PROG_TO, IDC_DATA,
                   IDC_DATA_FROM_LABEL, IDC_DATA_TO_LABEL, IDC_DATA_FROM, IDC_DATA_TO, IDC_ID, IDC_CONFIG, IDOK,
                   IDCANCEL, IDC_AUTO})
        Enable(*this, id, FALSE);
    UpdateWindow();
}

void CDlgIO::OnOK()
{
    m_nUnchanged = 0;
    m_nDone = 0;
    if (!UpdateData(TRUE))
        return;  // the framework has said what is wrong
    if (!RangesInOrder()) {
        MessageBox(fw::Tr(kRangeErrorText), CString(), 0);
        return;
    }
    DisableAllControls();
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS))
        bar->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, unsigned(ProgressTotal())));
    // A write first checks the chip in the socket; the engine runs here, on
    // the thread that owns the port; the windows keep painting while it
    // does (the progress bar pumps them) but take no input until it returns.
    m_strRefusal.Empty();
    m_checkedRequest.reset();
    if (m_bWrite) {
        STransferRequest request = Request();
        CPortDevice* port = CommandPort();
        bool go = true;
        {
            // A signal during the check ends the command before the run.
            const CStopOnSignals stopOnSignals;
            go = !port || CheckPartBeforeWrite(*port, request);
            if (go && TransferStopRequested()) {
                m_nOutcome = ETransferOutcome::stopped;
                go = false;
            }
        }
        if (!go) {
            CDialog::OnOK();
            return;
        }
        m_checkedRequest = request;
    }
    RunTransfer();
    CDialog::OnOK();
}
