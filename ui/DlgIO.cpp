// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DlgIO.h"

#include "base/Translate.h"
#include "base/Clock.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "framework/WidgetDialogs.h"

#include "programmer/StopRequest.h"
#include "resources/Texts.h"
#include "ui/WindowProgrammer.h"
#include "ui/NorvikDoc.h"

CDlgIO::CDlgIO(CWnd* parent) : CDialog(IDD_DLGIO, parent) {}

// The check boxes' clicks; "Cancel" is the framework's.
MESSAGE_MAP(CDlgIO, CDialog, fw::OnCommand(IDC_PROGRAM, &CDlgIO::UpdateControls),
            fw::OnCommand(IDC_DATA, &CDlgIO::UpdateControls), fw::OnCommand(IDC_ID, &CDlgIO::UpdateControls),
            fw::OnCommand(IDC_CONFIG, &CDlgIO::UpdateControls), fw::OnCommand(IDC_AUTO, &CDlgIO::UpdateControls),
            fw::OnCommand(IDC_VERIFY_AFTER, &CDlgIO::UpdateControls))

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

BOOL Checked(const CWnd& dlg, int id)
{
    CWnd* c = dlg.GetDlgItem(id);
    return c && c->GetCheck();
}

void Enable(const CWnd& dlg, int id, BOOL enable)
{
    if (CWnd* c = dlg.GetDlgItem(id))
        c->EnableWindow(enable);
}

} // namespace

namespace {

// The run's side of the dialog, on the engine's thread: the words done for
// the dialog's thread to show, and the stop that Cancel or a signal asks for.
class CRunObserver : public CTransferObserver {
public:
    explicit CRunObserver(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
    void OnProgress(int done) override { m_done.store(done, std::memory_order_relaxed); }
    bool StopRequested() override { return m_cancel.load(std::memory_order_relaxed) || TransferStopRequested(); }
    int Done() const { return m_done.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& m_cancel;
    std::atomic<int> m_done{0};
};

// Seconds since `startNs` on the steady clock.
std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void RunWhileLive(const std::function<void()>& work, const std::function<void()>& tick, int intervalMs)
{
    if (!QCoreApplication::instance()) {
        std::thread(work).join();
        return;
    }
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, tick);
    timer.start(intervalMs);
    const fw::InputScope live;
    // The loop ends as soon as the work does (a queued call runs once the
    // loop has started, however early it was posted).
    std::thread worker([&] {
        // The thread's own timer slack: the 1 ns the tool's runs have.
        fw::LowerTimerSlack();
        work();
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    tick();
}

void CDlgIO::StepProgress()
{
    CWnd* bar = GetDlgItem(IDC_PROGRESS);
    if (!bar)
        return;
    bar->SetPos(int(m_nDone));
    // Words done of the total, and once a second has gone by on a run long
    // enough to wait for, the time left at the pace so far.
    const int total = ProgressTotal();
    const double elapsed = double(SteadyNs() - m_startNs) / 1e9;
    CString text = CString::Formatted(fw::Tr(m_bComparing ? NT("verifica: %d di %d") : NT("%d di %d")), m_nDone, total);
    if (!m_bComparing && m_nDone > 0 && m_nDone < total && elapsed >= 1.0) {
        const int left = int(elapsed / m_nDone * (total - m_nDone) + 0.5);
        text += CString::Formatted(fw::Tr(NT(", %d s")), left);
    }
    bar->SetWindowText(text);
}

namespace {

// The check every face makes before it programs: the part the chip shows,
// a part named that it contradicts, a protected chip, a size nothing this
// write changes can tell; `request` takes the part. An empty socket is left
// to the write, whose first word does not verify.
std::optional<SRunReport> CheckPartBeforeWrite(CProgrammerSession& session, const SPartChoice& choice,
                                               STransferRequest& request, const CDeviceImage& image,
                                               SPartCheck& check)
{
    const bool namedF83 = !choice.autoDetect && choice.part == EPart::pic16f83;
    check = session.CheckPart((request.program && request.progTo >= 512) || namedF83, false);
    if (!check.portFailure.empty()) {
        STransferResult failed;
        failed.outcome = ETransferOutcome::portFailed;
        failed.portFailure = check.portFailure;
        return Report(EFinding::portFailed, failed, true);
    }
    if (check.AllZero())
        return std::nullopt;
    return DecideWrite(choice, check, request, image);
}

// A compare's check at the start and its read, as the tool's verify and
// blank make them: the part the chip shows (a part named that it
// contradicts, an empty socket, no programmer), then `request`'s blocks
// read into `chip`. Done when the words are there to compare; `request`
// then has the part and `check` what the check read.
SRunReport ReadChipToCompare(CProgrammerSession& session, const SPartChoice& choice, STransferRequest& request,
                             CDeviceImage& chip, SPartCheck& check, CTransferObserver& observer)
{
    request.write = false;
    check = session.CheckPart(!choice.autoDetect && choice.part == EPart::pic16f83, true);
    if (!check.portFailure.empty()) {
        STransferResult failed;
        failed.outcome = ETransferOutcome::portFailed;
        failed.portFailure = check.portFailure;
        return Report(EFinding::portFailed, failed);
    }
    if (!check.programmerAnswered)
        return Report(EFinding::noProgrammer);
    if (observer.StopRequested()) {
        STransferResult stopped;
        stopped.outcome = ETransferOutcome::stopped;
        return Report(EFinding::stopped, stopped);
    }
    SRunReport found;
    found.check = check;
    if (check.AllZero()) {
        // A PIC16C84 reads configuration bits 13-5 as 1; an F8x part may be
        // protected with every word it shows 0000.
        found.finding = !choice.autoDetect && choice.part == EPart::pic16c84 ? EFinding::zerosNotC84
                                                                             : EFinding::zerosUntold;
        return found;
    }
    const SPartDecision decision = DecidePart(choice, check);
    if (decision.contradicted) {
        found.finding = EFinding::wrongPart;
        found.named = *decision.contradicted;
        found.found = decision.found;
        return found;
    }
    const SPart& part = PartInfo(decision.part);
    request.part = part.part;
    request.c84OrF84 = decision.c84OrF84;
    request.programWords = part.programWords;
    request.progTo = std::min(request.progTo, UINT(part.programWords - 1));
    return OutcomeReport(request, session.ReadForComparison(request, chip, observer));
}

} // namespace

void CDlgIO::RunTransfer(bool checkFirst)
{
    m_nDone = 0;
    m_nUnchanged = 0;
    m_strPortFailure.Empty();
    m_report = SRunReport{};
    m_report.write = m_bWrite;
    m_comparison.reset();
    m_compareReport = SRunReport{};
    const bool compareOnly = !m_bWrite && m_eCompare != ECompare::none;
    if (!m_bWrite && !compareOnly)
        m_pDoc->SetModifiedFlag(TRUE);
    CProgrammerSession* session = CommandSession();
    if (!session) {
        m_nOutcome = ETransferOutcome::portFailed;
        m_strPortFailure = NoPortCause();
        m_report.finding = EFinding::portFailed;
        m_report.result.outcome = ETransferOutcome::portFailed;
        m_report.result.portFailure = NoPortCause();
        return;
    }
    // A signal that would end the program (a logout's SIGTERM) stops the
    // run at a word instead, so the lines go idle first.
    const CStopOnSignals stopOnSignals;
    m_bCancel.store(false);
    CRunObserver observer(m_bCancel);
    STransferRequest request = Request();
    const SPartChoice choice = CommandPortPart();
    SRunReport report;
    // The check, the engine and, after a failure, the probe run on their own
    // thread; this one keeps painting, takes Cancel and Esc, and moves the
    // bar at most every kProgressIntervalMs, so the run is not slowed by the
    // window.
    m_bRunning = TRUE;
    m_startNs = SteadyNs();
    // The engine works on a copy: the view keeps painting the document
    // meanwhile, and a read's words reach it once the run is over.
    CDeviceImage image = *m_pDoc;
    const bool check = m_bWrite && checkFirst;
    SPartCheck checked;
    const bool verifyAfter = m_bWrite && m_bVerifyAfter;
    std::optional<SComparison> comparison;
    SRunReport compareReport;
    // The words the chip holds for a compare, and the compare.
    auto compare = [&](STransferRequest compared, bool blank) {
        CDeviceImage chip;
        SPartCheck partCheck;
        compareReport = ReadChipToCompare(*session, choice, compared, chip, partCheck, observer);
        if (compareReport.finding != EFinding::done)
            return;
        const SPart& part = PartInfo(compared.part);
        comparison = blank ? CompareWithBlank(compared, chip, part, partCheck)
                           : CompareWithImage(compared, image, chip, part, partCheck);
        TakeWrappedCopies(*comparison, choice, partCheck, compared, blank ? ErasedImage() : image, chip);
    };
    RunWhileLive(
        [&] {
            if (compareOnly) {
                compare(request, m_eCompare == ECompare::blank);
                report = compareReport;
                return;
            }
            SPart part = PartInfo(choice.part);
            if (check) {
                if (std::optional<SRunReport> refusal =
                        CheckPartBeforeWrite(*session, choice, request, image, checked)) {
                    report = *refusal;
                    return;
                }
                // A signal during the check ends the command before the run.
                if (TransferStopRequested()) {
                    STransferResult stopped;
                    stopped.outcome = ETransferOutcome::stopped;
                    report = Report(EFinding::stopped, stopped, true);
                    return;
                }
                part = PartInfo(request.part);
            }
            const STransferResult result = session->Transfer(request, image, observer);
            report = session->Diagnose(request, result, image, part);
            // The walk verified each word as it went; the compare reads
            // them all again once every word is in, as the chip keeps them.
            if (verifyAfter && report.finding == EFinding::done) {
                m_bComparing = true;
                STransferRequest written = request;
                // A PIC16F83 found at word 512 took the words up to 511.
                if (result.foundSmallChip)
                    written.progTo = std::min(written.progTo, UINT(PartInfo(EPart::pic16f83).programWords - 1));
                compare(written, false);
            }
        },
        [&] {
            m_nDone = observer.Done();
            StepProgress();
            if (m_onProgress)
                m_onProgress(m_nDone);
        },
        kProgressIntervalMs);
    m_bRunning = FALSE;
    m_bComparing = false;
    if (!m_bWrite && !compareOnly)
        static_cast<CDeviceImage&>(*m_pDoc) = image;
    // What the check showed of the chip, for the status bar: a write on a
    // PIC16F83 found it at word 512.
    if (check && checked.portFailure.empty() && !checked.AllZero() && report.finding != EFinding::portFailed &&
        report.finding != EFinding::noProgrammer) {
        const SPartDecision decision = DecidePart(choice, checked);
        SFoundPart found = FoundPartOf(checked, decision);
        found.contradicted = decision.contradicted.has_value();
        if (report.result.foundSmallChip || report.result.outcome == ETransferOutcome::smallChip) {
            found.part = EPart::pic16f83;
            found.c84OrF84 = found.sizeOpen = false;
        } else if (request.word0Before && report.result.done > 512) {
            found.sizeOpen = false;  // word 512 did not read word 0 back
        }
        NoteFoundPart(found);
    }
    m_comparison = comparison;
    m_compareReport = compareReport;
    m_report = report;
    m_nDone = report.result.done;
    m_nUnchanged = report.result.unchanged;
    m_nOutcome = report.result.outcome;
    m_strPortFailure = report.result.portFailure;
}

void CDlgIO::OnClose()
{
    if (m_bRunning &&
        MessageBox(fw::Tr(m_bWrite                         ? NT("Fermare la scrittura? Il chip restera` scritto solo in parte.")
                          : m_eCompare != ECompare::none ? NT("Fermare il confronto?")
                                                         : NT("Fermare la lettura? L'immagine restera` com'era.")),
                   NT("Attenzione"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    OnCancel();
}

void CDlgIO::OnCancel()
{
    if (!m_bRunning) {
        CDialog::OnCancel();
        return;
    }
    m_bCancel.store(true);
    Enable(*this, IDCANCEL, FALSE);  // taken: the run ends at the next word
}

CString CDlgIO::RangeErrorText() const
{
    const bool program = m_nProgFrom > m_nProgTo;
    return CString::Formatted(fw::Tr(program ? NT("Range non corretto: Program EEPROM da %u a %u. Da e A vanno da 0 a "
                                                  "%u, Da non oltre A.")
                                             : NT("Range non corretto: Data EEPROM da %u a %u. Da e A vanno da 0 a "
                                                  "%u, Da non oltre A.")),
                              program ? m_nProgFrom : m_nDataFrom, program ? m_nProgTo : m_nDataTo,
                              program ? UINT(m_nProgramWords - 1) : UINT(memmap::kDataLast));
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
    DDX_Check(pDX, IDC_VERIFY_AFTER, m_bVerifyAfter);
}

BOOL CDlgIO::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_eCompare != ECompare::none)
        SetWindowText(fw::Tr(m_eCompare == ECompare::verify ? NT("Verifica") : NT("Controllo vuoto")));
    UpdateControls();
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS))
        bar->SetPos(0);
    // The range fields' labels say only "Da" and "A": a screen reader names
    // each with its block.
    const struct {
        int id;
        const char* name;
    } ranges[] = {{IDC_PROG_FROM, NT("Program EEPROM: da")},
                  {IDC_PROG_TO, NT("Program EEPROM: a")},
                  {IDC_DATA_FROM, NT("Data EEPROM: da")},
                  {IDC_DATA_TO, NT("Data EEPROM: a")}};
    for (const auto& range : ranges)
        if (QWidget* field = fw::WidgetOf(GetDlgItem(range.id)))
            field->setAccessibleName(QString::fromUtf8(fw::Tr(range.name)));
    return TRUE;
}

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
    Enable(*this, IDC_VERIFY_AFTER, m_bWrite);
    UpdateWindow();
}

void CDlgIO::DisableAllControls()
{
    for (int id : std::initializer_list<int>{IDC_PROGRAM, IDC_PROG_FROM_LABEL, IDC_PROG_TO_LABEL, IDC_PROG_FROM, IDC_PROG_TO, IDC_DATA,
                   IDC_DATA_FROM_LABEL, IDC_DATA_TO_LABEL, IDC_DATA_FROM, IDC_DATA_TO, IDC_ID, IDC_CONFIG, IDOK,
                   IDCANCEL, IDC_AUTO, IDC_VERIFY_AFTER})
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
        MessageBox(RangeErrorText(), NT("Intervallo non valido"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    DisableAllControls();
    Enable(*this, IDCANCEL, TRUE);  // stops the run
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS))
        bar->SetRange(0, ProgressTotal());
    RunTransfer(true);
    CDialog::OnOK();
}
