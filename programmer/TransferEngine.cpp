// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer engine: the block walks of a write and of a read, word by
// word through the serial link.

#include <algorithm>

#include "base/Clock.h"
#include "port/Port.h"
#include "programmer/Probe.h"
#include "programmer/ProgrammingLink.h"
#include "programmer/TransferEngine.h"

using memmap::ESection;

int STransferRequest::ProgressTotal() const
{
    return (program ? int(progTo - progFrom + 1) : 0) + (data ? int(dataTo - dataFrom + 1) : 0) +
           (id ? memmap::kIdWords : 0) + (config ? memmap::kConfigWords : 0);
}

bool AliasingHarmless(const STransferRequest& r, const CDeviceImage& image)
{
    if (!r.program)
        return true;
    for (UINT k = std::max(r.progFrom, 512u); k <= r.progTo; ++k) {
        const UINT under = k - 512;
        if (under < r.progFrom || ((image.m_wProgram[k] ^ image.m_wProgram[under]) & 0x3FFF) != 0)
            return false;
    }
    return true;
}

namespace {

// `skipped`: the word already matched and was left as it is; `end_walk`:
// the block ends here, the run goes on.
enum class Step { go_on, skipped, end_walk, end_run };

// One run: the request, the image and the observer, and the result so far.
class Run {
public:
    Run(const STransferRequest& request, CDeviceImage& image, CTransferObserver& observer)
        : r(request), img(image), m_observer(observer), m_part(&PartInfo(request.part)),
          m_overlap(PortQueuesAccesses())
    {
    }

    void WriteBlocks();
    void ReadBlocks();
    // Every word read was all ones (at least one was read).
    bool ReadOnlyOnes() const { return m_readAny && m_allOnes; }

    // Checks the read-back still on its way, if any. False: the run ends
    // here, the word having read back wrong, or the port having failed, so
    // that the answer says nothing about the chip.
    bool Settle()
    {
        if (!m_pending.active)
            return true;
        // A read since may have had it answered already.
        if (!m_pending.read.Answered())
            PortSync();
        m_pending.active = false;
        const int chip = LaterReadValue(m_pending.read);
        if (PortFailed())
            return false;
        NoteRead(m_pending.read.cmd, chip);
        if (!Verifies(m_pending.block, m_pending.value, chip)) {
            VerifyFailed(m_pending.block, m_pending.index);
            return false;
        }
        StepProgress();
        return true;
    }

    STransferResult result;

private:
    // A failed port or a stop request ends the run at a word boundary. A
    // port failure is told once the lines are idle, by RunTransfer.
    bool StopHere()
    {
        if (PortFailed()) {
            Settle();
            return true;
        }
        if (!m_observer.StopRequested())
            return false;
        // The word before the boundary is handled first.
        if (Settle())
            result.outcome = ETransferOutcome::stopped;
        return true;
    }

    void StepProgress() { m_observer.OnProgress(++result.done); }

    // A Read Data or Read Data from Data Memory, noting whether it was all
    // ones (14 bits, or the EEPROM's 8).
    int Read(int readCmd)
    {
        const int value = PicCommand(readCmd, 0);
        NoteRead(readCmd, value);
        return value;
    }

    void NoteRead(int readCmd, int value)
    {
        m_readAny = true;
        m_allOnes = m_allOnes && value == (readCmd == kReadData ? 0x3FFF : 0xFF);
    }

    void VerifyFailed(ESection block, int index)
    {
        result.outcome = ETransferOutcome::verifyError;
        result.failedBlock = block;
        result.failedIndex = index;
        m_observer.OnVerifyError(block, index);  // the lines stay active meanwhile
    }

    // A word of a block other than the configuration word read back as
    // `value` was written.
    bool Verifies(ESection block, WORD value, int chip) const
    {
        switch (block) {
        case ESection::data:
            return m_part->SameData(value, WORD(chip));
        case ESection::id:
            return m_part->SameId(value, WORD(chip));
        default:
            return m_part->SameProgram(value, WORD(chip));
        }
    }

    // Walks words 0..last of a block, handling those from `first` on. Every
    // word, handled or passed, ends with Increment Address, so after an
    // entry sequence the chip's address equals i while word i is handled.
    template <typename HandleWord>
    Step BlockWalk(int count, UINT first, UINT last, HandleWord handle)
    {
        for (int i = 0; i < count && UINT(i) <= last; ++i) {
            if (StopHere())
                return Step::end_run;
            if (UINT(i) >= first) {
                const Step step = handle(i);
                if (step == Step::end_run)
                    return Step::end_run;
                if (step == Step::end_walk)
                    break;
            }
            PicCommand(kIncrementAddress, 0);
        }
        return Settle() ? Step::go_on : Step::end_run;
    }

    // One word of a write: skipped when asked and it already matches
    // (`same`), else loaded, programmed for the part's `cycleMs` and read
    // back (`back` decides). `chipBefore`: the word as already read. A word
    // read from a failed port says nothing about the chip: it neither
    // matches nor fails verification.
    //
    // On a device that queues its accesses a word's read-back is not
    // waited for (`overlap`: a word of a block, which Verifies checks, not
    // the configuration word, which nothing follows): it travels
    // in one transfer with the next word's load, Begin Programming and
    // cycle, or with the next word's read before Auto decides, and is
    // checked when that transfer answers it, while the cycle is still being
    // clocked out. A word that reads back wrong thus ends the run with the
    // next word programmed too; the run reports the first.
    template <typename Same, typename Back>
    Step WriteWord(int loadCmd, int readCmd, WORD value, Same same, Back back, unsigned cycleMs, ESection block,
                   int index, std::optional<int> chipBefore = std::nullopt, bool overlap = true)
    {
        if (r.autoSkip) {
            const int chip = chipBefore ? *chipBefore : Read(readCmd);
            // The read answered the word before's read-back too.
            if (!Settle() || PortFailed())
                return Step::end_run;
            if (same(chip)) {
                StepProgress();
                ++result.unchanged;
                return Step::skipped;
            }
        }
        PicCommand(loadCmd, value);
        BeginProgramming(cycleMs);
        // The word before's read-back is answered while this word's cycle
        // is still being clocked out.
        if (!Settle())
            return Step::end_run;
        if (m_overlap && overlap) {
            m_pending.active = true;
            m_pending.block = block;
            m_pending.index = index;
            m_pending.value = value;
            SendRead(readCmd, m_pending.read);
            return Step::go_on;
        }
        const int readBack = Read(readCmd);
        if (PortFailed())
            return Step::end_run;
        if (!back(readBack)) {
            VerifyFailed(block, index);
            return Step::end_run;
        }
        StepProgress();
        return Step::go_on;
    }

    // One program word of a write.
    Step WriteProgramWord(int i)
    {
        std::optional<int> chip;
        if (i == 512 && r.word0Before) {
            // Word 0 now holds the image's word 0 and held something else
            // before: a 1024-word chip still reads what word 512 held, which
            // the part check found equal to the old word 0; a PIC16F83 reads
            // word 0 again.
            chip = Read(kReadData);
            // Word 511 is checked as the part it was written for.
            if (!Settle() || PortFailed())
                return Step::end_run;
            if (m_part->SameProgram(img.m_wProgram[0], WORD(*chip))) {
                result.foundSmallChip = true;
                m_part = &PartInfo(EPart::pic16f83);
                const bool blankPast = FirstWordPastTheEnd(*m_part, img) == std::nullopt ||
                                       *FirstWordPastTheEnd(*m_part, img) > int(r.progTo);
                if (r.smallChipMayFit && blankPast)
                    return Step::end_walk;
                result.outcome = ETransferOutcome::smallChip;
                return Step::end_run;
            }
        }
        const WORD v = img.m_wProgram[i];
        auto same = [&](int c) { return m_part->SameProgram(v, WORD(c)); };
        return WriteWord(kLoadData, kReadData, v, same, same, m_part->programCycleMs, ESection::program, i, chip);
    }

    // One word of a read. The image keeps its old value unless the whole
    // word came through the port.
    Step ReadWord(int readCmd, WORD& word)
    {
        const WORD value = WORD(Read(readCmd));
        if (PortFailed())
            return Step::end_run;
        word = value;
        StepProgress();
        return Step::go_on;
    }

    const STransferRequest& r;
    CDeviceImage& img;
    CTransferObserver& m_observer;
    bool m_readAny = false;
    bool m_allOnes = true;
    const SPart* m_part;  // a PIC16F83 once the walk found one
    const bool m_overlap;  // the port queues its accesses
    // A word programmed whose read-back is on its way.
    struct SPendingVerify {
        bool active = false;
        SLaterRead read;
        ESection block = ESection::program;
        int index = 0;
        WORD value = 0;
    } m_pending;

    // A chip that may be either of two parts gets the longer EEPROM cycle.
    unsigned DataCycleMs() const
    {
        if (!r.c84OrF84)
            return m_part->dataCycleMs;
        return std::max(PartInfo(EPart::pic16c84).dataCycleMs, PartInfo(EPart::pic16f84).dataCycleMs);
    }
};

void Run::WriteBlocks()
{
    if (r.program) {
        EnterProgramMode();
        if (BlockWalk(r.programWords, r.progFrom, r.progTo, [&](int i) { return WriteProgramWord(i); }) ==
            Step::end_run)
            return;
        Sleep(10);
    }

    if (r.data) {
        EnterProgramMode();
        if (BlockWalk(memmap::kDataWords, r.dataFrom, r.dataTo, [&](int i) {
                auto same = [&](int chip) { return m_part->SameData(img.m_wData[i], WORD(chip)); };
                return WriteWord(kLoadDataForDataMemory, kReadDataFromDataMemory, img.m_wData[i], same, same,
                                 DataCycleMs(), ESection::data, i);
            }) == Step::end_run)
            return;
        Sleep(10);
    }

    if (!r.id && !r.config)
        return;
    EnterProgramMode();
    PicCommand(kLoadConfiguration, 0x3FF0);  // address 0x2000, the first ID word
    // The four ID words are walked past even when only the configuration
    // word is written.
    if (BlockWalk(memmap::kIdWords, r.id ? 0 : memmap::kIdWords, memmap::kIdWords - 1, [&](int n) {
            auto same = [&](int chip) { return m_part->SameId(img.m_wId[n], WORD(chip)); };
            return WriteWord(kLoadData, kReadData, img.m_wId[n], same, same, m_part->programCycleMs, ESection::id,
                             n);
        }) == Step::end_run)
        return;
    if (!r.config || StopHere())
        return;
    AdvanceAddress(3);  // 0x2004 -> 0x2007
    // Either of two parts: the word is left alone only when it holds all
    // the image's bits, and verifies as either keeps it.
    const bool either = r.c84OrF84 && !result.foundSmallChip;
    const SPart& strict = either ? PartInfo(EPart::pic16f84) : *m_part;
    const WORD config = img.m_wConfig;
    auto same = [&](int chip) { return strict.SameConfig(config, WORD(chip)); };
    auto back = [&](int chip) { return ConfigVerifies(*m_part, either, config, WORD(chip)); };
    // A skipped configuration word is stepped past; a programmed one is not.
    if (WriteWord(kLoadData, kReadData, config, same, back, m_part->programCycleMs, ESection::config, 0,
                  std::nullopt, false) == Step::skipped)
        PicCommand(kIncrementAddress, 0);
}

void Run::ReadBlocks()
{
    EnterProgramMode();
    if (r.program && BlockWalk(r.programWords, r.progFrom, r.progTo, [&](int i) {
            return ReadWord(kReadData, img.m_wProgram[i]);
        }) == Step::end_run)
        return;

    if (r.data) {
        // The program walk left the address at progTo + 1, and the EEPROM is
        // addressed by the address's low six bits. Unless those bits are
        // already 0 (a walk ending at a multiple of 64, as the full one
        // does), enter again so that byte i is read from address i.
        if (r.program && (r.progTo + 1) % memmap::kDataWords != 0)
            EnterProgramMode();
        if (BlockWalk(memmap::kDataWords, r.dataFrom, r.dataTo, [&](int i) {
                return ReadWord(kReadDataFromDataMemory, img.m_wData[i]);
            }) == Step::end_run)
            return;
    }

    if (!r.id && !r.config)
        return;
    PicCommand(kLoadConfiguration, 0xFF10);
    if (BlockWalk(memmap::kIdWords, r.id ? 0 : memmap::kIdWords, memmap::kIdWords - 1,
                  [&](int n) { return ReadWord(kReadData, img.m_wId[n]); }) == Step::end_run)
        return;
    if (!r.config || StopHere())
        return;
    AdvanceAddress(3);  // 0x2004 -> 0x2007
    ReadWord(kReadData, img.m_wConfig);
}

} // namespace

STransferResult RunTransfer(CPortDevice& port, const STransferRequest& request, CDeviceImage& image,
                            CTransferObserver& observer)
{
    CPortBinding binding(port);
    binding.ClearFailure();
    Run run(request, image, observer);
    if (request.write)
        run.WriteBlocks();
    else
        run.ReadBlocks();
    // A read-back still on its way when the run ended early (a port
    // failure) is answered before its place goes.
    run.Settle();
    // Idle even after a port failure: a port that still takes a write
    // takes the programming voltage off the chip.
    SetIdleLines();
    if (run.result.outcome == ETransferOutcome::completed && run.ReadOnlyOnes() && !PortFailed()) {
        const SLoopback loopback = CheckLoopback();
        SetIdleLines();
        if (!loopback.Followed() && !PortFailed())
            run.result.outcome = ETransferOutcome::noProgrammer;
    }
    // However the run ended, a port that failed on the way decides the outcome.
    if (PortFailed()) {
        run.result.outcome = ETransferOutcome::portFailed;
        run.result.portFailure = PortFailure();
    }
    return run.result;
}
