// The transfer engine: writes the selected blocks of the image into the chip
// with read-back verification, or reads them into the image. Every run ends
// with the lines idle, however it ends.

#include "framework/Clock.h"
#include "image/NorvikDoc.h"
#include "port/Port.h"
#include "programmer/SerialLink.h"
#include "programmer/StopRequest.h"
#include "ui/DlgIO.h"

namespace {

// `skipped`: the word already matched and was left as it is.
enum class Outcome { go_on, skipped, end_run };

// A failed port or a stop request ends the run at a word boundary. A port
// failure is reported once the lines are idle, by RunTransfer.
bool StopHere(CDlgIO& dlg)
{
    if (PortFailed())
        return true;
    if (!TransferStopRequested())
        return false;
    dlg.m_nOutcome = CDlgIO::transferStopped;
    return true;
}

// Walks words 0..last of a block, handling those from `first` on. Every
// word, handled or passed, ends with Increment Address, so after an entry
// sequence the chip's address equals i while word i is handled.
template <typename HandleWord>
Outcome BlockWalk(CDlgIO& dlg, int count, UINT first, UINT last, HandleWord handle)
{
    for (int i = 0; i < count && UINT(i) <= last; ++i) {
        if (StopHere(dlg))
            return Outcome::end_run;
        if (UINT(i) >= first && handle(i) == Outcome::end_run)
            return Outcome::end_run;
        PicCommand(kIncrementAddress, 0);
    }
    return Outcome::go_on;
}

// The text is built only here: the words that verify need none.
Outcome VerifyError(CDlgIO& dlg, const char* format, int index)
{
    dlg.m_nOutcome = CDlgIO::transferVerifyError;
    dlg.MessageBox(CString::Formatted(format, index), CString(), MB_OK);  // the lines stay active while it is shown
    return Outcome::end_run;
}

// One word of a write: skipped when asked and it already matches, else
// loaded, programmed and read back. A word read from a failed port says
// nothing about the chip: it neither matches nor fails verification.
template <typename Equal>
Outcome WriteWord(CDlgIO& dlg, int loadCmd, int readCmd, WORD value, Equal equal, const char* errorFormat,
                  int index)
{
    if (dlg.m_bAuto) {
        const int chip = PicCommand(readCmd, 0);
        if (PortFailed())
            return Outcome::end_run;
        if (equal(chip)) {
            dlg.StepProgress();
            ++dlg.m_nUnchanged;
            return Outcome::skipped;
        }
    }
    PicCommand(loadCmd, value);
    PicCommand(kBeginProgramming, 0);
    const int back = PicCommand(readCmd, 0);
    if (PortFailed())
        return Outcome::end_run;
    if (!equal(back))
        return VerifyError(dlg, errorFormat, index);
    dlg.StepProgress();
    return Outcome::go_on;
}

// One word of a read. The image keeps its old value unless the whole word
// came through the port.
Outcome ReadWord(CDlgIO& dlg, int readCmd, WORD& word)
{
    const WORD value = WORD(PicCommand(readCmd, 0));
    if (PortFailed())
        return Outcome::end_run;
    word = value;
    dlg.StepProgress();
    return Outcome::go_on;
}

void WriteBlocks(CDlgIO& dlg, CNorvikDoc& doc)
{
    if (dlg.m_bProgram) {
        EnterProgramMode();
        if (BlockWalk(dlg, 1024, dlg.m_nProgFrom, dlg.m_nProgTo, [&](int i) {
                return WriteWord(dlg, kLoadData, kReadData, doc.m_wProgram[i],
                                 [&](int r) { return ((doc.m_wProgram[i] ^ r) & 0x3FFF) == 0; },
                                 "Errore in verifica (prog 0x%04X)!", i);
            }) == Outcome::end_run)
            return;
        Sleep(10);
    }

    if (dlg.m_bData) {
        EnterProgramMode();
        if (BlockWalk(dlg, 64, dlg.m_nDataFrom, dlg.m_nDataTo, [&](int i) {
                return WriteWord(dlg, kLoadDataForDataMemory, kReadDataFromDataMemory, doc.m_wData[i],
                                 [&](int r) { return (doc.m_wData[i] & 0xFF) == r; },
                                 "Errore in verifica (eeprom 0x%04X)!", i);
            }) == Outcome::end_run)
            return;
        Sleep(10);
    }

    if (!dlg.m_bId && !dlg.m_bConfig)
        return;
    EnterProgramMode();
    PicCommand(kLoadConfiguration, 0x3FF0);  // address 0x2000, the first ID word
    // The four ID words are walked past even when only the configuration
    // word is written. The chip keeps only the low four bits of an ID word
    // worth comparing.
    if (BlockWalk(dlg, 4, dlg.m_bId ? 0 : 4, 3, [&](int n) {
            return WriteWord(dlg, kLoadData, kReadData, doc.m_wId[n],
                             [&](int r) { return ((doc.m_wId[n] ^ r) & 0x000F) == 0; },
                             "Errore in verifica (id 0x%04X)!", n);
        }) == Outcome::end_run)
        return;
    if (!dlg.m_bConfig || StopHere(dlg))
        return;
    AdvanceAddress(3);  // 0x2004 -> 0x2007
    // All 16 bits are compared: a word with bit 14 or 15 set never matches.
    // A skipped configuration word is stepped past; a programmed one is not.
    if (WriteWord(dlg, kLoadData, kReadData, doc.m_wConfig, [&](int r) { return doc.m_wConfig == r; },
                  "Errore in verifica (config)!", 0) == Outcome::skipped)
        PicCommand(kIncrementAddress, 0);
}

void ReadBlocks(CDlgIO& dlg, CNorvikDoc& doc)
{
    EnterProgramMode();
    doc.SetModifiedFlag(TRUE);
    if (dlg.m_bProgram && BlockWalk(dlg, 1024, dlg.m_nProgFrom, dlg.m_nProgTo, [&](int i) {
            return ReadWord(dlg, kReadData, doc.m_wProgram[i]);
        }) == Outcome::end_run)
        return;

    if (dlg.m_bData) {
        // The program walk left the address at m_nProgTo + 1, and the EEPROM
        // is addressed by the address's low six bits. Unless those bits are
        // already 0 (a walk ending at a multiple of 64, as the full one does),
        // enter again so that byte i is read from address i.
        if (dlg.m_bProgram && (dlg.m_nProgTo + 1) % 64 != 0)
            EnterProgramMode();
        if (BlockWalk(dlg, 64, dlg.m_nDataFrom, dlg.m_nDataTo, [&](int i) {
                return ReadWord(dlg, kReadDataFromDataMemory, doc.m_wData[i]);
            }) == Outcome::end_run)
            return;
    }

    if (!dlg.m_bId && !dlg.m_bConfig)
        return;
    PicCommand(kLoadConfiguration, 0xFF10);
    if (BlockWalk(dlg, 4, dlg.m_bId ? 0 : 4, 3, [&](int n) { return ReadWord(dlg, kReadData, doc.m_wId[n]); }) ==
        Outcome::end_run)
        return;
    if (!dlg.m_bConfig || StopHere(dlg))
        return;
    AdvanceAddress(3);  // 0x2004 -> 0x2007
    ReadWord(dlg, kReadData, doc.m_wConfig);
}

} // namespace

void CDlgIO::StepProgress()
{
    ++m_nDone;
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS))
        bar->SendMessage(PBM_SETPOS, WPARAM(m_nDone), 0);
    if (m_onProgress)
        m_onProgress(m_nDone);
}

void CDlgIO::RunTransfer()
{
    m_nOutcome = transferCompleted;
    m_nDone = 0;
    m_nUnchanged = 0;
    m_strPortFailure.Empty();
    ClearPortFailure();
    if (m_bWrite)
        WriteBlocks(*this, *m_pDoc);
    else
        ReadBlocks(*this, *m_pDoc);
    // Idle even after a port failure: a port that still takes a write
    // takes the programming voltage off the chip.
    SetIdleLines();
    // However the run ended, a port that failed on the way decides the outcome.
    if (PortFailed()) {
        m_nOutcome = transferPortFailure;
        m_strPortFailure = CString::Formatted(
            "the port failed: %s. The transfer stopped after %d words; check the programmer's cable and power, "
            "then run it again",
            PortFailure().c_str(), m_nDone);
    }
}
