// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transfer dialog "PIC I/O": the request (blocks, ranges, skip of
// matching words) and the run's counters. RunTransfer and StepProgress
// carry the request out through the engine (programmer/TransferEngine.h) on the
// commands' programmer (ui/WindowProgrammer.h).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "framework/CDialog.h"
#include "programmer/ChipCompare.h"
#include "programmer/RunReport.h"
#include "programmer/TransferEngine.h"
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
    // wants a block, "Auto" and "Verifica dopo la scrittura" belong to
    // writing.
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
    // A write then reads the blocks written back and compares them with
    // the image, once the walk has completed.
    BOOL m_bVerifyAfter = FALSE;
    // What "Go!" does when not writing: a read into the image, or a compare
    // of the chip with the image (verify) or with an erased chip (blank).
    enum class ECompare { none, verify, blank };
    ECompare m_eCompare = ECompare::none;
    int m_nDone = 0;
    int m_nUnchanged = 0;

    // What the last run found (programmer/RunReport.h): its counts, and
    // after a failure what the probe made of it.
    SRunReport m_report;
    ETransferOutcome m_nOutcome = ETransferOutcome::completed;
    CString m_strPortFailure;
    // The compare's (verify, blank, or after a write): what it found when it
    // got to compare the words, else nothing and m_compareReport says why
    // not (a check that refused, a stop, a port failure). A write whose
    // walk did not complete compares nothing.
    std::optional<SComparison> m_comparison;
    SRunReport m_compareReport;
    // Called on the dialog's thread as the progress bar moves, at most
    // every kProgressIntervalMs, with the words done so far.
    std::function<void(int done)> m_onProgress;
    static constexpr int kProgressIntervalMs = 30;

    // "Cancel", Esc or the close box: before a run the dialog ends; during
    // one the run stops at the next word.
    void OnCancel() override;
    // The close box: during a run it asks first (No by default), as closing
    // a window is easily done by mistake.
    void OnClose() override;
    BOOL IsRunning() const { return m_bRunning; }

    // The members above as the engine takes them.
    STransferRequest Request() const;
    // Both ranges first <= last, checked whether or not the block is selected.
    BOOL RangesInOrder() const { return Request().RangesInOrder(); }
    // Which range is out of order, and what it may be.
    CString RangeErrorText() const;
    // Words the run handles when it completes: the progress range.
    int ProgressTotal() const { return Request().ProgressTotal(); }

    // Carries the request out on the commands' programmer, the counters
    // starting from 0; m_report then tells how it ended (for a compare,
    // m_compareReport's finding). With `checkFirst`
    // a write first checks the chip in the socket, as "Go!" does. The check
    // and the engine run on a thread of their own while this one keeps the
    // windows live. A read marks the document modified first.
    void RunTransfer(bool checkFirst = false);
    // Shows m_nDone on the bar, with the time left on a long run.
    void StepProgress();

    DECLARE_MESSAGE_MAP()

protected:
    BOOL m_bRunning = FALSE;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bComparing{false};  // a write's compare after its walk runs
    std::int64_t m_startNs = 0;

    void DoDataExchange(CDataExchange* pDX) override;
};

// Runs `work` on a thread of its own while this thread's event loop keeps
// the windows painting and taking input, calling `tick` on this thread
// every `intervalMs` meanwhile and once after. Without an application
// object it simply waits for the work.
void RunWhileLive(const std::function<void()>& work, const std::function<void()>& tick, int intervalMs);

// The dialog as "Scrivi..." opens it: the blocks the image has loaded, full
// ranges, written from doc.
void PresetWrite(CDlgIO& dlg, CNorvikDoc& doc);
// The dialog as "Leggi..." opens it: every block, full ranges, read into
// doc, so that an image read and saved restores the chip it came from.
void PresetRead(CDlgIO& dlg, CNorvikDoc& doc);
// The dialog as "Verifica..." opens it: the blocks the image has loaded,
// full ranges, compared with doc.
void PresetVerify(CDlgIO& dlg, CNorvikDoc& doc);
// The dialog as "Controllo vuoto..." opens it: every block, full ranges.
void PresetBlank(CDlgIO& dlg, CNorvikDoc& doc);

