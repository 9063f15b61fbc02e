#pragma once
// The transfer dialog "PIC I/O": the request (blocks, ranges, skip of
// matching words) and the run's counters. The engine that carries the
// request out, RunTransfer and StepProgress, lives in programmer/.

#include <functional>

#include "app/Dialogs.h"
#include "framework/CDialog.h"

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
    UINT m_nProgTo = 1023;
    UINT m_nDataFrom = 0;
    UINT m_nDataTo = 63;
    BOOL m_bAuto = TRUE;
    CNorvikDoc* m_pDoc = nullptr;
    BOOL m_bWrite = FALSE;
    int m_nDone = 0;
    int m_nUnchanged = 0;

    // How the last run ended, for the caller to report.
    enum TransferOutcome : int {
        transferCompleted,    // every selected word handled
        transferVerifyError,  // a word read back wrong; its message was shown
        transferStopped,      // a stop request (Ctrl-C in the command-line tool)
        transferPortFailure,  // the port failed; m_strPortFailure tells how
    };
    TransferOutcome m_nOutcome = transferCompleted;
    // After a port failure: what failed and what to do, for a box or stderr.
    CString m_strPortFailure;
    // Called after every word with the new m_nDone, window or not.
    std::function<void(int done)> m_onProgress;

    // Both ranges first <= last, checked whether or not the block is selected.
    BOOL RangesInOrder() const { return m_nProgFrom <= m_nProgTo && m_nDataFrom <= m_nDataTo; }
    // At least one block selected: what "Go!" needs.
    BOOL AnyBlockSelected() const { return m_bProgram || m_bData || m_bId || m_bConfig; }
    // Words the run handles when it completes: the progress range.
    int ProgressTotal() const;

    // Carries the request out, the counters starting from 0; m_nOutcome
    // then tells how it ended.
    void RunTransfer();
    void StepProgress();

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


// The texts the dialog and its commands show.
extern const char kRangeErrorText[];     // "Range non corretto."
extern const char kWriteResultFormat[];  // "Words scritte: %d;\r\nWords immutate: %d."
