// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include <linux/ppdev.h> // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include "base/ScopedHook.h"
#include "document/ImageDocument.h"
#include "programmer/CodeProtection.h"
#include "programmer/RunReport.h"
#include "resources/Texts.h"
#include "sim/SimChipFile.h"
#include "port/Port.h"
#include "port/PortSyscalls.h"
#include "port/PpdevPortDevice.h"
#include "programmer/ProgrammerSession.h"
#include "programmer/ProgrammingLink.h"
#include "programmer/StopRequest.h"
#include "programmer/Timing.h"
#include "sim/SimPortDevice.h"
#include "tests/FakePpdev.h"
#include "tests/PortTrace.h"
#include "tests/SimFixture.h"
#include "tests/TestSupport.h"
#include "programmer/RunReport.h"
#include "resources/Texts.h"

namespace {

using Doc = CDeviceImage;

// One run as a face makes it: a request, the image it writes or reads, and
// what the run found.
struct EngineRun {
    STransferRequest request;
    CDeviceImage* image = nullptr;
    SRunReport report;

    int Done() const { return report.result.done; }
    int Unchanged() const { return report.result.unchanged; }
    ETransferOutcome Outcome() const { return report.result.outcome; }
    const std::string& PortFailure() const { return report.result.portFailure; }
    int ProgressTotal() const { return request.ProgressTotal(); }
};

// The engine against a simulated chip on the virtual clock, with the port
// trace captured, once for each timing profile, on a port that takes no
// time: each profile's own pauses alone must meet the chip's minimum times,
// at a margin of exactly 1 too.
class Engine : public SimChipTest<testing::TestWithParam<const char*>> {
protected:
    Engine() : SimChipTest("clock=virtual,access=0") {}
    void Bind(CSimPortDevice* chip) override
    {
        session.reset();
        if (chip)
            session.emplace(*chip, "sim", false);
    }
    void SetUp() override
    {
        ASSERT_EQ(ApplyTimingProfile(GetParam()), "");
        UseChip("");
        ClearTransferStop();
    }
    void TearDown() override { ReleaseChip(); }

    void Preset(EngineRun& run, bool write, const char* blocks)
    {
        run.request.write = write;
        run.image = &doc;
        const std::string b = blocks;
        run.request.program = b.find('P') != std::string::npos;
        run.request.data = b.find('D') != std::string::npos;
        run.request.id = b.find('I') != std::string::npos;
        run.request.config = b.find('C') != std::string::npos;
    }

    // The run through the session, a signal stopping it as in every face;
    // after a failure the probe tells what was found.
    void Run(EngineRun& run)
    {
        struct : CTransferObserver {
            bool StopRequested() override { return TransferStopRequested(); }
        } observer;
        const STransferResult result = session->Transfer(run.request, *run.image, observer);
        run.report = session->Diagnose(run.request, result, *run.image, PartInfo(run.request.part));
    }

    // What a read of `value` looks like on the status line.
    static unsigned Samples(unsigned value) { return (value & 0x3FFF) << 1; }

    std::optional<CProgrammerSession> session;  // over sim, or a test's own device
    Doc doc;
    MessageBoxRecorder boxes;
};

INSTANTIATE_TEST_SUITE_P(Timing, Engine, testing::Values("standard", "fast", "fast:margin=1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "standard" ? std::string("Default")
                                    : std::string(info.param) == "fast" ? std::string("Fast")
                                                                        : std::string("FastAtTheMinimums");
                         });

int CountLines(const std::vector<std::string>& lines, const std::string& line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

} // namespace

TEST_P(Engine, WriteProgramRangeIsExactOnTheWire)
{
    doc.m_wProgram[5] = 0x0005;
    doc.m_wProgram[6] = 0x3006;
    doc.m_wProgram[7] = 0xC007;  // bits 14-15 never reach the chip
    EngineRun dlg;
    Preset(dlg, true, "P");
    dlg.request.progFrom = 5;
    dlg.request.progTo = 7;
    dlg.request.autoSkip = false;
    Run(dlg);

    Expect e;
    e.Enter();
    for (int i = 0; i < 5; ++i)
        e.Command(kIncrementAddress);
    for (int i = 5; i <= 7; ++i)
        e.Command(kLoadData).Data(doc.m_wProgram[i]).Command(kBeginProgramming).S(10).Command(kReadData)
            .Read(Samples(doc.m_wProgram[i])).Command(kIncrementAddress);
    e.S(10).W(0x24);
    EXPECT_EQ(trace.Lines(), e.lines);
    EXPECT_EQ(dlg.Done(), 3);
    EXPECT_EQ(dlg.Unchanged(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(sim->Memory().program[7], 0x0007);
    EXPECT_EQ(sim->Memory().program[8], 0x3FFF);
}

TEST_P(Engine, AutoSkipsWordsThatMatchOnTheComparedBits)
{
    SChipMemory chip = SChipMemory::Blank();
    chip.program[0] = 0x1234;
    chip.id[1] = 0x0005;
    chip.config = 0x3FF1;
    chip.data[2] = 0xAB;
    sim->SetMemory(chip);

    doc.m_wProgram[0] = 0xD234;  // differs only in bits 14 and 15
    doc.m_wId[1] = 0x3FF5;       // differs above bit 3: the chip keeps all 14 bits
    doc.m_wData[2] = 0x12AB;     // the high byte is not the chip's
    doc.m_wConfig = 0xBFF1;      // bits 14 and 15 are not the chip's either
    for (int i : {0, 2, 3})
        doc.m_wId[i] = 0x3FFF;
    EngineRun dlg;
    Preset(dlg, true, "PDIC");
    dlg.request.progTo = 0;
    dlg.request.dataFrom = dlg.request.dataTo = 2;
    Run(dlg);

    EXPECT_EQ(dlg.Done(), 1 + 1 + 4 + 1);
    EXPECT_EQ(dlg.Unchanged(), dlg.Done() - 1) << "only ID word 1 needed programming";
    EXPECT_EQ(CountLines(trace.Lines(), "S 10"), 3) << "one programming cycle and the pauses after two blocks";
    EXPECT_EQ(sim->Memory().id[1], 0x3FF5);
    EXPECT_TRUE(boxes.boxes.empty());
    // A skipped configuration word ends the run with one more Increment Address.
    Expect tail;
    tail.Command(kReadData).Read(Samples(0x3FF1)).Command(kIncrementAddress).W(0x24);
    const auto lines = trace.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.end() - long(tail.lines.size()), lines.end()), tail.lines);
}

TEST_P(Engine, DataWordWithHighByteVerifiesOnItsLowByte)
{
    doc.m_wData[0] = 0x12AB;
    EngineRun dlg;
    Preset(dlg, true, "D");
    dlg.request.dataTo = 0;
    dlg.request.autoSkip = false;
    Run(dlg);
    Expect e;
    e.Enter().Command(kLoadDataForDataMemory).Data(0x12AB);  // the low 14 bits of the whole word
    const auto lines = trace.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(e.lines.size())), e.lines);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(dlg.Done(), 1);
    EXPECT_EQ(sim->Memory().data[0], 0xAB);
}

TEST_P(Engine, ConfigOnlyWrite)
{
    doc.m_wConfig = 0x3FF1;
    EngineRun dlg;
    Preset(dlg, true, "C");
    Run(dlg);
    Expect e;
    e.Enter().Command(kLoadConfiguration).Data(0x3FF0);
    for (int i = 0; i < 7; ++i)
        e.Command(kIncrementAddress);
    e.Command(kReadData).Read(Samples(0x3FFF));  // blank: no match, so programmed
    e.Command(kLoadData).Data(0x3FF1).Command(kBeginProgramming).S(10).Command(kReadData).Read(Samples(0x3FF1));
    e.W(0x24);
    EXPECT_EQ(trace.Lines(), e.lines);
    EXPECT_EQ(dlg.Done(), 1);
    EXPECT_EQ(sim->Memory().config, 0x3FF1);
}

TEST_P(Engine, VerifyErrors)
{
    const struct {
        const char* what;
        const char* options;
        const char* blocks;
        std::function<void(CDeviceImage&)> image;
        const char* message;
        int done;
        std::function<void(SChipMemory&)> chip = {};  // what the chip holds before the run
        EFinding finding = EFinding::verifyError;
    } cases[] = {
        {"worn program cell", "stuck=16", "PDIC", [](CDeviceImage& d) { d.m_wProgram[16] = 0x0000; },
         "Errore in verifica (prog 0x0010)!", 16},
        // No word verified: the probe after the run tells an empty socket
        // and a protected chip from a cell that does not take its word.
        {"empty socket", "nochip", "D", [](CDeviceImage& d) { d.m_wData[0] = 0x55; }, "", 0, {}, EFinding::noChip},
        {"protected chip reads program memory as 0", "protect", "P", [](CDeviceImage&) {}, "", 0, {},
         EFinding::protectedChip},
        // All 14 bits count: a word differing only in bits 10-13 is neither
        // skipped nor taken as verified.
        {"program word differing in bits 10-13", "stuck=3", "P", [](CDeviceImage& d) { d.m_wProgram[3] = 0x03FF; },
         "Errore in verifica (prog 0x0003)!", 3},
        // Bits 12 and 13 count as much as the others.
        {"program word differing only in bit 12", "stuck=3", "P", [](CDeviceImage& d) { d.m_wProgram[3] = 0x2FFF; },
         "Errore in verifica (prog 0x0003)!", 3},
        {"program word differing only in bit 13", "stuck=3", "P", [](CDeviceImage& d) { d.m_wProgram[3] = 0x1FFF; },
         "Errore in verifica (prog 0x0003)!", 3},
    };
    for (const auto& c : cases) {
        UseChip(c.options);
        if (c.chip) {
            SChipMemory memory = sim->Memory();
            c.chip(memory);
            sim->SetMemory(memory);
        }
        Doc image;
        c.image(image);
        EngineRun dlg;
        Preset(dlg, true, c.blocks);
        dlg.image = &image;
        boxes.boxes.clear();
        trace.Clear();
        Run(dlg);
        EXPECT_TRUE(boxes.boxes.empty()) << c.what << ": the command tells it, once the run is over";
        EXPECT_EQ(dlg.report.finding, c.finding) << c.what;
        if (c.finding == EFinding::verifyError) {
            const STransferResult& r = dlg.report.result;
            EXPECT_EQ(CString::Formatted(kVerifyErrorFormats[int(r.failedBlock)], r.failedIndex), CString(c.message))
                << c.what;
        }
        EXPECT_EQ(dlg.Done(), c.done) << c.what;
        EXPECT_EQ(LastLine(trace.Lines()), "W 24") << c.what;
        // Up to the lines' first idle byte (a probe may follow it).
        const std::vector<std::string> lines = trace.Lines();
        const std::vector<std::string> run(lines.begin(), std::find(lines.begin(), lines.end(), "W 24"));
        EXPECT_EQ(CountLines(run, "W 10"), 1) << c.what << ": no later block is started";
    }
}

TEST_P(Engine, FullWriteThenReadGivesTheImageBack)
{
    for (int i = 0; i < 1024; ++i)
        doc.m_wProgram[i] = WORD(i * 7 + 1);
    for (int i = 0; i < 64; ++i)
        doc.m_wData[i] = WORD(0x40 + i);
    for (int i = 0; i < 4; ++i)
        doc.m_wId[i] = WORD(0x3FF0 + i);
    doc.m_wConfig = 0x3FF5;
    EngineRun write;
    Preset(write, true, "PDIC");
    write.request.autoSkip = false;
    ASSERT_EQ(write.ProgressTotal(), 1093);
    Run(write);
    EXPECT_EQ(write.Done(), 1093);
    EXPECT_EQ(CountLines(trace.Lines(), "W 10"), 3) << "one entry per block group";
    EXPECT_TRUE(boxes.boxes.empty());

    // The same image again with skipping on: every word is unchanged.
    EngineRun rewrite;
    Preset(rewrite, true, "PDIC");
    Run(rewrite);
    EXPECT_EQ(rewrite.Unchanged(), 1093);

    Doc back;
    EngineRun read;
    Preset(read, false, "PDIC");
    read.image = &back;
    Run(read);
    EXPECT_EQ(read.Done(), 1093);
    EXPECT_TRUE(std::equal(std::begin(doc.m_wProgram), std::end(doc.m_wProgram), std::begin(back.m_wProgram)));
    EXPECT_TRUE(std::equal(std::begin(doc.m_wData), std::end(doc.m_wData), std::begin(back.m_wData)));
    EXPECT_TRUE(std::equal(std::begin(doc.m_wId), std::end(doc.m_wId), std::begin(back.m_wId)));
    EXPECT_EQ(back.m_wConfig, 0x3FF5);
    EXPECT_FALSE(back.m_bProgramLoaded || back.m_bDataLoaded || back.m_bIdLoaded || back.m_bConfigLoaded);
}

TEST_P(Engine, ReadEntersAgainForTheDataOnlyWhenTheAddressNeedsIt)
{
    SChipMemory chip = SChipMemory::Blank();
    for (int i = 0; i < 64; ++i)
        chip.data[i] = BYTE(0xC0 ^ i);
    for (int i = 0; i < 1024; ++i)
        chip.program[i] = WORD(0x2000 + i);

    const struct {
        UINT progTo, dataFrom, dataTo;
        int entries;  // one, or a second before the data loop
    } cases[] = {
        {1023, 0, 63, 1},  // the default read: the walk ends at address 1024, whose low six bits are 0
        {127, 5, 6, 1},
        {99, 10, 12, 2},   // address 100 would read byte 36
        {0, 63, 63, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progTo);
        UseChip("");
        sim->SetMemory(chip);
        Doc image;
        EngineRun dlg;
        Preset(dlg, false, "PD");
        dlg.image = &image;
        dlg.request.progTo = c.progTo;
        dlg.request.dataFrom = c.dataFrom;
        dlg.request.dataTo = c.dataTo;
        trace.Clear();
        Run(dlg);

        EXPECT_EQ(dlg.Done(), int(c.progTo + 1 + c.dataTo - c.dataFrom + 1));
        for (UINT i = 0; i <= c.progTo; ++i)
            ASSERT_EQ(image.m_wProgram[i], 0x2000 + i) << "word " << i;
        for (UINT i = 0; i < 64; ++i)
            EXPECT_EQ(image.m_wData[i], i >= c.dataFrom && i <= c.dataTo ? (0xC0 ^ i) : 0xFF) << "byte " << i;

        // The walk as the read gives it: one entry, the program words, a
        // second entry only when needed, the data bytes, idle.
        Expect e;
        e.Enter();
        for (UINT i = 0; i <= c.progTo; ++i)
            e.Command(kReadData).Read(Samples(0x2000 + i)).Command(kIncrementAddress);
        if (c.entries == 2)
            e.Enter();
        for (UINT i = 0; i <= c.dataTo; ++i) {
            if (i >= c.dataFrom)
                e.Command(kReadDataFromDataMemory).Read(Samples(0xC0 ^ i));
            e.Command(kIncrementAddress);
        }
        e.W(0x24);
        EXPECT_EQ(trace.Lines(), e.lines);
    }
}

TEST_P(Engine, ReadConfigurationSpaceSendsTheLoadWithItsLow14Bits)
{
    SChipMemory chip = SChipMemory::Blank();
    chip.id[0] = 0x0123;
    chip.config = 0x3FF9;
    sim->SetMemory(chip);
    EngineRun dlg;
    Preset(dlg, false, "IC");
    Run(dlg);
    Expect e;
    e.Enter().Command(kLoadConfiguration).Data(0x3F10).Command(kReadData).Read(Samples(0x0123));
    const auto lines = trace.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(e.lines.size())), e.lines);
    EXPECT_EQ(doc.m_wId[0], 0x0123);
    EXPECT_EQ(doc.m_wConfig, 0x3FF9);
    EXPECT_EQ(dlg.Done(), 5);
}

TEST_P(Engine, StopRequestEndsAtAWordBoundaryWithTheLinesIdle)
{
    const struct {
        const char* where;
        bool write;
        const char* blocks;
        int stopAt;  // the words done when the stop is requested
    } cases[] = {
        {"write, program block", true, "PD", 10},
        {"write, ID block", true, "IC", 2},
        {"read, program block", false, "PD", 10},
        {"read, ID walk", false, "IC", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        UseChip("");
        trace.Clear();
        Doc image;
        for (WORD& w : image.m_wProgram)
            w = 0;
        for (WORD& w : image.m_wId)
            w = 0x0005;
        image.m_wConfig = 0x3FF5;
        EngineRun dlg;
        Preset(dlg, c.write, c.blocks);
        dlg.image = &image;
        dlg.request.autoSkip = false;
        // Asks to stop once the word `at` is done, as Cancel does.
        struct StopAt : CTransferObserver {
            int at = 0;
            bool stop = false;
            void OnProgress(int done) override { stop = stop || done == at; }
            bool StopRequested() override { return stop; }
        } observer;
        observer.at = c.stopAt;
        const STransferResult result = ::RunTransfer(*sim, dlg.request, image, observer);
        EXPECT_EQ(result.outcome, ETransferOutcome::stopped);
        EXPECT_EQ(result.done, c.stopAt);
        if (c.write) {
            // The words before the stop are written, none after it.
            SChipMemory expected = SChipMemory::Blank();
            for (size_t i = 0; i < size_t(c.stopAt); ++i) {
                if (dlg.request.program)
                    expected.program[i] = image.m_wProgram[i];
                else
                    expected.id[i] = image.m_wId[i];
            }
            EXPECT_TRUE(sim->Memory() == expected);
        } else {
            // The words before the stop hold the blank chip's, the rest the image's own.
            const WORD* words = dlg.request.program ? image.m_wProgram : image.m_wId;
            const WORD seed = dlg.request.program ? 0 : 0x0005;
            for (int i = 0; i < (dlg.request.program ? 1024 : 4); ++i)
                EXPECT_EQ(words[i], i < c.stopAt ? 0x3FFF : seed) << i;
            EXPECT_EQ(image.m_wConfig, 0x3FF5) << "the configuration word after the stop is not read";
        }
        EXPECT_EQ(LastLine(trace.Lines()), "W 24");
        EXPECT_EQ(CountLines(trace.Lines(), "W 10"), 1) << "no later block is started";
        EXPECT_TRUE(boxes.boxes.empty());
    }
}

TEST_P(Engine, RemoveProtectionErasesAProtectedChip)
{
    UseChip("protect");
    ASSERT_TRUE(sim->Memory().IsProtected());
    trace.Clear();
    EXPECT_EQ(session->Unprotect(PartInfo(EPart::pic16c84)), std::nullopt);
    Expect e;
    e.Enter().Command(kLoadConfiguration).Data(0x3FF0);
    for (int i = 0; i < 7; ++i)
        e.Command(kIncrementAddress);
    e.Command(kCodeProtectStep1).Command(kCodeProtectStep7).Command(kBeginProgramming).S(10).S(10);
    e.Command(kCodeProtectStep1).Command(kCodeProtectStep7).S(100).W(0x24);
    EXPECT_EQ(trace.Lines(), e.lines);
    // The configuration word read after it, in a run of its own.
    WORD config = 0;
    EXPECT_EQ(session->ReadConfigurationWord(config).outcome, ETransferOutcome::completed);
    EXPECT_EQ(config, 0x3FFF);
    EXPECT_FALSE(sim->IsProtected());
    EXPECT_TRUE(sim->Memory() == SChipMemory::Blank());
}

namespace {

FakePpdev& g_kernel = FakePpdev::Current();

} // namespace

TEST_P(Engine, PortFailureEndsTheRunAtOnceWithAReport)
{
    const struct {
        const char* what;
        bool write;
        unsigned long failing;
        int failFrom;
        const char* cause;
        bool idleReachesChip;  // the port still takes a write
        const char* blocks = "PDIC";
        bool skipMatching = false;  // skip matching words, over an image of zeros
    } cases[] = {
        {"data lines refused mid-write", true, PPWDATA, 5000,
         "/dev/parport0: writing the data lines failed (PPWDATA: No such device)", false},
        {"status refused mid-write", true, PPRSTATUS, 100,
         "/dev/parport0: reading the status lines failed (PPRSTATUS: No such device)", true},
        {"status refused mid-read", false, PPRSTATUS, 1000,
         "/dev/parport0: reading the status lines failed (PPRSTATUS: No such device)", true},
        // 16 status reads a word: the 20th falls in the second ID word.
        {"status refused reading the ID words", false, PPRSTATUS, 20,
         "/dev/parport0: reading the status lines failed (PPRSTATUS: No such device)", true, "IC"},
        // 32 status reads a word written with skipping on: the 97th is the
        // first sample of word 3's check, whose failed read gives 0.
        {"status refused checking a word for a match", true, PPRSTATUS, 97,
         "/dev/parport0: reading the status lines failed (PPRSTATUS: No such device)", true, "P", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto chip = CreateSimPortDevice("clock=virtual", error);
        ASSERT_TRUE(chip) << error;
        g_kernel = FakePpdev{};
        g_kernel.chip = chip.get();
        g_kernel.failing = c.failing;
        g_kernel.failFrom = c.failFrom;
        CPortSyscallsGuard kernel(FakePpdev::Syscalls());
        auto port = CPpdevPortDevice::Open("/dev/parport0", error);
        ASSERT_TRUE(port) << error;
        session.emplace(*port, "/dev/parport0", false);

        // Every word differs from the blank chip and from a failed read (0):
        // a write must program each, a read must replace each it reaches.
        Doc image;
        std::fill(std::begin(image.m_wProgram), std::end(image.m_wProgram), 0x1234);
        std::fill(std::begin(image.m_wData), std::end(image.m_wData), 0x0055);
        std::fill(std::begin(image.m_wId), std::end(image.m_wId), 0x0123);
        image.m_wConfig = 0x0ABC;
        // Zeros: the blank chip matches none of them, and a failed read must not either.
        if (c.skipMatching)
            std::fill(std::begin(image.m_wProgram), std::end(image.m_wProgram), 0x0000);
        EngineRun dlg;
        Preset(dlg, c.write, c.blocks);
        dlg.image = &image;
        dlg.request.autoSkip = c.skipMatching;
        boxes.boxes.clear();
        Run(dlg);

        EXPECT_EQ(dlg.Outcome(), ETransferOutcome::portFailed);
        EXPECT_TRUE(boxes.boxes.empty()) << "a read from a failed port is no verify error";
        EXPECT_GT(dlg.Done(), 0);
        EXPECT_LT(dlg.Done(), 200);
        EXPECT_LT(g_kernel.accessesAfterFailure, 400) << "the run ends within the word that failed";
        EXPECT_EQ(dlg.PortFailure(), c.cause);
        if (c.idleReachesChip) {
            EXPECT_EQ(g_kernel.lastWritten, 0x24) << "the lines were set idle";
        }
        EXPECT_EQ(dlg.Unchanged(), 0);
        if (!c.write) {
            // The words read in full hold the blank chip's values and are all
            // that the run counts; the one the port failed in, and every
            // later one, keep the image's own.
            std::vector<WORD> got, want;
            auto walk = [&](BOOL on, const WORD* words, size_t count, WORD seed, WORD blank) {
                for (size_t k = 0; on && k < count; ++k) {
                    got.push_back(words[k]);
                    want.push_back(want.size() < size_t(dlg.Done()) ? blank : seed);
                }
            };
            walk(dlg.request.program, image.m_wProgram, 1024, 0x1234, 0x3FFF);
            walk(dlg.request.data, image.m_wData, 64, 0x0055, 0x00FF);
            walk(dlg.request.id, image.m_wId, 4, 0x0123, 0x3FFF);
            walk(dlg.request.config, &image.m_wConfig, 1, 0x0ABC, 0x3FFF);
            ASSERT_EQ(got.size(), want.size());
            const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
            EXPECT_TRUE(diff.first == got.end())
                << "word " << (diff.first - got.begin()) << " of the walk holds 0x" << std::hex << *diff.first
                << ", not 0x" << *diff.second << std::dec << ", with " << dlg.Done() << " words counted";
        }

        // The cable plugged back in: the next run and the protection removal
        // each trust the port again, and the run counts from zero.
        g_kernel.failing = 0;
        Run(dlg);
        EXPECT_NE(dlg.Outcome(), ETransferOutcome::portFailed) << dlg.PortFailure();
        EXPECT_LE(dlg.Done(), dlg.ProgressTotal()) << "counted on top of the broken-off run";
        g_kernel.failing = c.failing;
        Run(dlg);
        g_kernel.failing = 0;
        EXPECT_EQ(RemoveCodeProtection(*port, PartInfo(EPart::pic16c84)), std::nullopt);
        session.emplace(*sim, "sim", false);
        port.reset();
    }

}

// Pauses below the chip's minimums, as no profile gives them, on a port that
// takes no time: the chip loses step at the first one, programs nothing and
// answers wrong, so the run ends at its first word with a verify error.
TEST(Transfer, ARunThatBreaksTheChipsMinimumTimesFailsAndProgramsNothing)
{
    const fw::ScopedHook<SetTiming> keepTiming(CurrentTiming());
    ASSERT_EQ(ApplyTimingProfile("fast:margin=1"), "");
    const STiming atMinimums = CurrentTiming();
    const struct {
        const char* what;
        std::function<void(STiming&)> change;
        const char* message;  // the first fault the chip reports
    } cases[] = {
        {"clock high 90 ns", [](STiming& t) { t.clockHighNs = 90; },
         "Command bits at 0x0000: clock high time needs 100 ns, saw 90 ns; the chip lost step"},
        {"clock low 90 ns", [](STiming& t) { t.clockLowNs = 90; },
         "Command bits at 0x0000: clock low time needs 100 ns, saw 90 ns; the chip lost step"},
        {"900 ns from a command's last clock to its frame", [](STiming& t) { t.gapNs = 800; },
         "Load Data at 0x0000: falling clock to the next command or data (TDLY2) needs 1 us, saw 900 ns; the chip "
         "lost step"},
        // The standard profile as it was: 1 ms after a command, nothing after a frame.
        {"no pause after a frame", [](STiming& t) { t = STiming{}; t.gapNs = 0; },
         "Command bits at 0x0000: falling clock to the next command or data (TDLY2) needs 1 us, saw 200 ns; the "
         "chip lost step"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        STiming timing = atMinimums;
        c.change(timing);
        SetTiming(timing);
        CapturedTrace trace;
        std::string error;
        const std::unique_ptr<CSimPortDevice> sim = CreateSimPortDevice("clock=virtual,access=0", error);
        ASSERT_TRUE(sim) << error;
        SChipMemory memory = SChipMemory::Blank();
        memory.program.fill(0x0AAA);
        sim->SetMemory(memory);
        CDeviceImage image;
        std::fill(std::begin(image.m_wProgram), std::end(image.m_wProgram), WORD(0x1555));
        STransferRequest request;
        request.write = request.program = true;
        request.autoSkip = false;
        CTransferObserver observer;
        const STransferResult result = RunTransfer(*sim, request, image, observer);
        EXPECT_EQ(result.outcome, ETransferOutcome::verifyError);
        EXPECT_EQ(result.failedBlock, memmap::ESection::program);
        EXPECT_EQ(result.failedIndex, 0);
        EXPECT_EQ(result.done, 0);
        EXPECT_EQ(sim->Memory().program[0], 0x0AAA) << "nothing programmed";
        EXPECT_EQ(trace.Lines().back(), "W 24");
        ASSERT_GE(sim->ViolationCount(), 1);
        EXPECT_NE(sim->Messages()[0].find(c.message), std::string::npos) << sim->Messages()[0];
    }
}

// Two programmers in one process: two transfers at once, each in its own
// thread on its own simulated device and chip file, each with its own image.
TEST(Transfer, TwoRunsInTwoThreadsEachWriteTheirOwnChip)
{
    QTemporaryDir dir;
    CapturedTrace virtualClock;  // both runs on the virtual clock
    struct Station {
        std::string chipPath;
        std::unique_ptr<CSimPortDevice> sim;
        CDeviceImage image;
        STransferResult result;
        std::vector<int> progress;
    };
    Station stations[2];
    for (int s = 0; s < 2; ++s) {
        Station& st = stations[s];
        st.chipPath = dir.filePath(QString("chip%1.hex").arg(s)).toStdString();
        std::string error;
        st.sim = CreateSimPortDevice("clock=virtual,chip=" + st.chipPath, error, std::make_unique<CSimChipFile>());
        ASSERT_TRUE(st.sim) << error;
        for (int i = 0; i < memmap::kProgramWords; ++i)
            st.image.m_wProgram[i] = WORD((i * (s ? 0x2F1 : 0x13B) + s) & 0x3FFF);
        for (int i = 0; i < memmap::kDataWords; ++i)
            st.image.m_wData[i] = WORD((i + 1) * (s ? 3 : 5) & 0xFF);
        for (int i = 0; i < memmap::kIdWords; ++i)
            st.image.m_wId[i] = WORD(s * 4 + i);
        st.image.m_wConfig = s ? 0x3FF5 : 0x3FF2;
    }

    STransferRequest request;
    request.write = true;
    request.program = request.data = request.id = request.config = true;
    request.autoSkip = false;
    struct Recorder : CTransferObserver {
        explicit Recorder(std::vector<int>& p) : seen(p) {}
        void OnProgress(int done) override { seen.push_back(done); }
        std::vector<int>& seen;
    };
    std::vector<std::thread> threads;
    for (Station& st : stations)
        threads.emplace_back([&st, &request] {
            Recorder observer(st.progress);
            st.result = RunTransfer(*st.sim, request, st.image, observer);
        });
    for (std::thread& t : threads)
        t.join();

    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE("station " + std::to_string(s));
        Station& st = stations[s];
        EXPECT_EQ(st.result.outcome, ETransferOutcome::completed) << st.result.portFailure;
        EXPECT_EQ(st.result.done, 1093);
        EXPECT_EQ(st.result.unchanged, 0);
        ASSERT_EQ(st.progress.size(), 1093u);
        EXPECT_EQ(st.progress.back(), 1093);
        const SChipMemory& chip = st.sim->Memory();
        EXPECT_TRUE(std::equal(chip.program.begin(), chip.program.end(), std::begin(st.image.m_wProgram)));
        for (int i = 0; i < memmap::kDataWords; ++i)
            EXPECT_EQ(chip.data[i], st.image.m_wData[i]) << i;
        EXPECT_TRUE(std::equal(chip.id.begin(), chip.id.end(), std::begin(st.image.m_wId)));
        EXPECT_EQ(chip.config, st.image.m_wConfig);
        EXPECT_EQ(st.sim->ViolationCount() + st.sim->ConflictCount(), 0) << testing::PrintToString(st.sim->Messages());
        st.sim.reset();  // saves the chip file

        CImageDocument saved;
        ASSERT_TRUE(saved.OnOpenDocument(st.chipPath.c_str()));
        EXPECT_TRUE(std::equal(std::begin(saved.m_wProgram), std::end(saved.m_wProgram), std::begin(st.image.m_wProgram)));
        EXPECT_EQ(saved.m_wConfig, st.image.m_wConfig);
    }
}
