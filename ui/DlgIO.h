// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transfer dialog "PIC I/O": the request (blocks, ranges, skip of
// matching words) and the run's counters. RunTransfer and StepProgress
// carry the request out through the engine (programmer/Transfer.h) on the
// commands' port (ui/CommandPort.h).

#include <functional>
#include <optional>

#include "framework/CDialog.h"
#include "programmer/Transfer.h"
#include "resources/Dialogs.h"

class CNorvikDoc;

class CDlgIO : public CDialog {
public:
    explicit CDlgIO(CWnd* parent = nullptr);
    ~CDlgIO() override = default;

    BOOL OnInitDialog() override;
    // "Go!": validates, disables the dialog, runs the engine, closes with IDOK.
    void OnOK() override;
    // The enabling rule: the range rows follow their check boxes, "Go!"
    // wants a block, "Auto" belongs to writing.
    void UpdateControls();
    void DisableAllControls();

    BOOL m_bProgram = FALSE;
    BOOL m_bData = FALSE;
    BOOL m_bId = FALSE;
    BOOL m_bConfig = FALSE;
    UINT m_nProgFrom = 0;
    UINT m_nProgTo = memmap::kProgramLast;
    UINT m_nDataFrom = 0;
    UINT m_nDataTo = memmap::kDataLast;
    // The chip's program memory: the range rows' limit and the walk's length.
    int m_nProgramWords = memmap::kProgramWords;
    BOOL m_bAuto = TRUE;
    CNorvikDoc* m_pDoc = nullptr;
    BOOL m_bWrite = FALSE;
    int m_nDone = 0;
    int m_nUnchanged = 0;

    // How the last run ended (a verify error has had its box), and after a
    // port failure the device's name and cause, for the caller to report.
    ETransferOutcome m_nOutcome = ETransferOutcome::completed;
    CString m_strPortFailure;
    // A write the check at its start refused (m_nOutcome smallChip): why,
    // in the run's language; empty when the write itself found a PIC16F83.
    CString m_strRefusal;
    // Called after every word with the new m_nDone.
    std::function<void(int done)> m_onProgress;

    // The members above as the engine takes them.
    STransferRequest Request() const;
    // Both ranges first <= last, checked whether or not the block is selected.
    BOOL RangesInOrder() const { return Request().RangesInOrder(); }
    // Words the run handles when it completes: the progress range.
    int ProgressTotal() const { return Request().ProgressTotal(); }

    // Carries the request out on the commands' port, the counters starting
    // from 0; m_nOutcome then tells how it ended. A read marks the
    // document modified first.
    void RunTransfer();
    void StepProgress();
    // The check at the start of a write: false when it refused (said in
    // m_strRefusal) or the port failed; `request` then takes the part.
    bool CheckPartBeforeWrite(CPortDevice& port, STransferRequest& request);
    // The request as the check at the start of a write left it, for the
    // run that follows; Request() when there was no check.
    std::optional<STransferRequest> m_checkedRequest;

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The dialog as "Scrivi..." opens it: the blocks the image has loaded, full
// ranges, written from doc.
void PresetWrite(CDlgIO& dlg, CNorvikDoc& doc);
// The dialog as "Leggi..." opens it: program memory and data EEPROM, full
// ranges, read into doc.
void PresetRead(CDlgIO& dlg, CNorvikDoc& doc);

