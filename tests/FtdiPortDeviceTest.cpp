// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI adapter over a simulated USB bus whose adapter drives the
// simulated chip through the wiring, on the virtual clock.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "base/Trace.h"
#include "port/FtdiPortDevice.h"
#include "port/Port.h"
#include "devices/Devices.h"
#include "programmer/Timing.h"
#include "programmer/TransferEngine.h"
#include "resources/Language.h"
#include "sim/SimFtdiBus.h"

namespace {

class Ftdi : public testing::Test {
protected:
    Ftdi() { InstallLanguage(ELanguage::english); }
    ~Ftdi() override { InstallLanguage(ELanguage::italian); }

private:
    fw::ScopedHook<fw::SetVirtualClock> m_virtualClock{true};
    fw::ScopedHook<SetTiming> m_timing{STiming{}};
};

SWiring Row(const std::string& text)
{
    std::string error;
    const auto wiring = ParseWiring(text, error);
    EXPECT_TRUE(wiring) << error;
    return wiring.value_or(SWiring{});
}

struct Rig {
    std::unique_ptr<CSimFtdiBus> bus;
    std::unique_ptr<CFtdiPortDevice> device;
    std::string error;

    explicit Rig(const std::string& wiring = "board", SSimFtdiSetup setup = {}, const std::string& port = "")
    {
        setup.wiring = Row(wiring);
        bus = CSimFtdiBus::Create(setup, error);
        if (!bus)
            return;
        std::string parseError;
        const auto options = ParseFtdiOptions(port.empty() ? "wiring=" + wiring : port, "", parseError);
        EXPECT_TRUE(options) << parseError;
        if (options)
            device = CFtdiPortDevice::Open(*options, *bus, error);
    }
};

CDeviceImage TestImage()
{
    CDeviceImage image;
    for (int i = 0; i < memmap::kProgramWords; ++i)
        image.m_wProgram[i] = WORD((i * 0x2F1 + 7) & 0x3FFF);
    for (int i = 0; i < memmap::kDataWords; ++i)
        image.m_wData[i] = WORD((i * 3 + 1) & 0xFF);
    for (int i = 0; i < memmap::kIdWords; ++i)
        image.m_wId[i] = WORD(i + 1);
    image.m_wConfig = 0x3FF2;
    return image;
}

STransferRequest FullWrite()
{
    STransferRequest r;
    r.write = true;
    r.program = r.data = r.id = r.config = true;
    r.autoSkip = false;
    return r;
}

void ExpectChipHolds(CSimPortDevice& sim, const CDeviceImage& image)
{
    const SChipMemory& chip = sim.Memory();
    EXPECT_TRUE(std::equal(chip.program.begin(), chip.program.end(), std::begin(image.m_wProgram)));
    for (int i = 0; i < memmap::kDataWords; ++i)
        EXPECT_EQ(chip.data[i], image.m_wData[i]) << i;
    EXPECT_EQ(chip.config, image.m_wConfig);
    EXPECT_EQ(sim.ViolationCount(), 0) << (sim.Messages().empty() ? "" : sim.Messages()[0]);
    EXPECT_EQ(sim.ConflictCount(), 0) << (sim.Messages().empty() ? "" : sim.Messages()[0]);
}

TEST_F(Ftdi, WiringRowsAndTheirFaults)
{
    const SWiring icsp = Row("icsp");
    EXPECT_EQ(icsp.pgd.bit, 0);
    EXPECT_TRUE(icsp.PgdShared());
    EXPECT_EQ(icsp.vdd.bit, 4);
    EXPECT_TRUE(icsp.vdd.activeLow);
    const SWiring board = Row("board");
    EXPECT_EQ(board.pgdIn.bit, 6);
    EXPECT_FALSE(board.PgdShared());

    const struct {
        const char* text;
        const char* cause;
    } bad[] = {
        {"pgc:1/pgd:0/pgdin:0", "pgc, pgd, pgdin and vpp must be wired"},
        {"pgc:8/pgd:0/pgdin:0/vpp:2", "\"pgc:8\": a line is 0 to 7"},
        {"pgc:1/pgd:1/pgdin:0/vpp:2", "line 1 carries two signals"},
        {"pgc:1/pgd:0/pgdin:!0/vpp:2", "pgd and pgdin share a line, so they share its polarity"},
        {"pgc:1/pgd:0/pgdin:0/vpp:2/mclr:3", "\"mclr\" is not a signal"},
        {"pgc:1/pgc:2", "\"pgc\" is given twice"},
        {"pgc", "\"pgc\" names no line"},
    };
    for (const auto& b : bad) {
        std::string error;
        EXPECT_FALSE(ParseWiring(b.text, error));
        EXPECT_EQ(error, "wiring \"" + std::string(b.text) + "\": " + b.cause +
                             "; give board, icsp, or signals as pgc:1/pgd:0/pgdin:0/vpp:2/vdd:!4 (lines D0-D7 as "
                             "0-7, ! for active low)");
    }
}

TEST_F(Ftdi, OpensWithLatencyThenBitModeThenRateAndTheLinesIdle)
{
    const struct {
        const char* wiring;
        const char* bitmode;  // outputs: PGD let go at idle when it shares its line
        std::uint8_t idle;    // the lines of idle
    } cases[] = {
        {"board", "bitmode 3F/04", 0x24},  // D2 releases RB7, D5 idle: the port's 0x24
        {"icsp", "bitmode 16/04", 0x10},   // Vdd off is D4 high; PGD an input
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wiring);
        Rig rig(c.wiring);
        ASSERT_TRUE(rig.device) << rig.error;
        const std::vector<std::string> expected{"latency 1", c.bitmode, "rate 500000", "transfer 1"};
        EXPECT_EQ(rig.bus->Log().calls, expected);
        EXPECT_EQ(rig.bus->Log().lines, std::vector<std::uint8_t>{c.idle});
        EXPECT_EQ(rig.bus->BoardByte(), 0x24);
    }
}

// The port's bytes as the chip sees them through the adapter, repeats
// (pauses made of bytes) folded.
std::vector<std::uint8_t> Folded(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> folded;
    for (const std::uint8_t b : bytes)
        if (folded.empty() || folded.back() != b)
            folded.push_back(b);
    return folded;
}

std::vector<std::uint8_t> TracedWrites(const std::string& trace)
{
    std::vector<std::uint8_t> writes;
    for (size_t at = trace.find("W "); at != std::string::npos; at = trace.find("\nW ", at + 1))
        writes.push_back(std::uint8_t(std::stoul(trace.substr(trace[at] == 'W' ? at + 2 : at + 3, 2), nullptr, 16)));
    return writes;
}

TEST_F(Ftdi, FullWriteReachesTheChipThroughEitherWiringInEitherProfile)
{
    for (const char* wiring : {"board", "icsp"})
        for (const char* profile : {"standard", "fast"}) {
            SCOPED_TRACE(std::string(wiring) + " " + profile);
            ASSERT_EQ(ApplyTimingProfile(profile), "");
            Rig rig(wiring);
            ASSERT_TRUE(rig.device) << rig.error;
            CDeviceImage image = TestImage();
            CTransferObserver observer;
            std::string trace;
            const STransferResult result = [&] {
                fw::ScopedHook<fw::SetTraceBuffer> hook(&trace);
                return RunTransfer(*rig.device, FullWrite(), image, observer);
            }();
            EXPECT_EQ(result.outcome, ETransferOutcome::completed) << result.portFailure;
            EXPECT_EQ(result.done, 1093);
            ExpectChipHolds(rig.bus->Sim(), image);
            EXPECT_EQ(rig.bus->BoardByte(), 0x24);
            if (std::string(wiring) == "board") {
                // The board row is the port's own: the chip sees the very
                // bytes the link wrote, each held for as many bytes as
                // its pause needs, after the idle lines of the opening.
                std::vector<std::uint8_t> boardBytes;
                for (const std::uint8_t lines : rig.bus->Log().lines)
                    boardBytes.push_back(lines & 0x3F);
                std::vector<std::uint8_t> written{0x24};  // the opening's idle
                const std::vector<std::uint8_t> traced = TracedWrites(trace);
                written.insert(written.end(), traced.begin(), traced.end());
                EXPECT_EQ(Folded(boardBytes), Folded(written));
            }
        }
}

TEST_F(Ftdi, TheMinimumTimesHoldAtASlowAndAFastRate)
{
    for (const int rate : {1000, 2'500'000})
        for (const char* profile : {"standard", "fast:margin=1"}) {
            SCOPED_TRACE(std::to_string(rate) + " " + profile);
            ASSERT_EQ(ApplyTimingProfile(profile), "");
            SSimFtdiSetup setup;
            setup.rate = rate;
            Rig rig("icsp", setup, "wiring=icsp,rate=" + std::to_string(rate));
            ASSERT_TRUE(rig.device) << rig.error;
            CDeviceImage image = TestImage();
            STransferRequest request = FullWrite();
            request.progTo = 7;
            request.data = request.id = request.config = false;
            CTransferObserver observer;
            EXPECT_EQ(RunTransfer(*rig.device, request, image, observer).outcome, ETransferOutcome::completed);
            CSimPortDevice& sim = rig.bus->Sim();
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(sim.Memory().program[i], image.m_wProgram[i]) << i;
            EXPECT_EQ(sim.ViolationCount(), 0) << (sim.Messages().empty() ? "" : sim.Messages()[0]);
        }
}

TEST_F(Ftdi, OnePinPgdTurnsInputForTheChipAndBackForTheHost)
{
    Rig rig("icsp");
    ASSERT_TRUE(rig.device) << rig.error;
    CPortBinding binding(*rig.device);
    PortWrite(0x10);
    PortWrite(0x08);
    PortWrite(0x0C);  // released: D0 an input
    PortWrite(0x09);  // driven high again
    PortSync();
    const std::vector<std::string> expected{"latency 1", "bitmode 16/04", "rate 500000", "transfer 1",
                                            "bitmode 17/04", "transfer 2", "bitmode 16/04", "transfer 1",
                                            "bitmode 17/04", "transfer 1"};
    EXPECT_EQ(rig.bus->Log().calls, expected);
    // Idle, power with MCLR low (Vdd on: D4 low), Vpp on D2, released, PGD high.
    const std::vector<std::uint8_t> lines{0x10, 0x00, 0x04, 0x04, 0x05};
    EXPECT_EQ(rig.bus->Log().lines, lines);
}

TEST_F(Ftdi, EachReadIsAnsweredByTheSampleOfTheByteAfterIt)
{
    // An empty socket: RB7 is the board's own driven line, so a read shows
    // the level written just before it, not the one before that.
    SSimFtdiSetup setup;
    setup.simOptions = "nochip";
    Rig rig("board", setup);
    ASSERT_TRUE(rig.device) << rig.error;
    CPortBinding binding(*rig.device);
    int bits[3] = {-1, -1, -1};
    PortWrite(0x08);
    PortWrite(0x09);
    PortReadBitLater(&bits[0]);
    PortWrite(0x08);
    PortReadBitLater(&bits[1]);
    PortWrite(0x09);
    PortReadBitLater(&bits[2]);
    EXPECT_EQ(rig.bus->Log().transfers, 1) << "reads wait for the sync";
    PortSync();
    EXPECT_EQ(bits[0], 1);
    EXPECT_EQ(bits[1], 0);
    EXPECT_EQ(bits[2], 1);
    EXPECT_EQ(rig.bus->Log().transfers, 2) << "three reads, one transfer";
    EXPECT_EQ(PortReadBit(), 1);
    EXPECT_EQ(rig.bus->Log().transfers, 3);
}

TEST_F(Ftdi, PausesBecomeBytesUpToTwentyMillisecondsAndWaitsBeyond)
{
    Rig rig;
    ASSERT_TRUE(rig.device) << rig.error;
    CPortBinding binding(*rig.device);
    const std::int64_t start = fw::MonotonicNs();
    PortWrite(0x10);
    Sleep(0);
    ShortPause(2'500);  // 2.5 us at 500 kB/s: 2 bytes
    Sleep(1);           // 500 bytes
    Sleep(20);          // 10000 bytes
    EXPECT_EQ(rig.bus->Log().transfers, 1) << "only the opening transfer so far";
    EXPECT_EQ(fw::MonotonicNs() - start, 0) << "the program waited for none of them";
    Sleep(100);  // sent, then waited for
    EXPECT_EQ(rig.bus->Log().transfers, 2);
    EXPECT_EQ(rig.bus->Log().bytes, 1 + 1 + 2 + 500 + 10000);
    // The round trip, the bytes at 2 us each, then the 100 ms.
    EXPECT_EQ(fw::MonotonicNs() - start, 1'000'000 + 21'006'000 + 100'000'000);
}

// The cells a stream of board bytes programs, from the protocol alone: the
// entry clears the address, Load Configuration moves it to 0x2000 and
// Increment Address steps it; each Begin Programming writes the cell the
// last load named ("prog 3", "data 10", "id 0", "config").
std::vector<std::string> CellsProgrammed(const std::vector<std::uint8_t>& lines)
{
    std::vector<std::string> cells;
    int address = 0, bits = 0, command = 0, frameBits = 0, lastLoad = -1;
    std::uint8_t before = 0x24;
    for (const std::uint8_t line : lines) {
        const std::uint8_t b = line & 0x3F;
        if ((b & 0x08) && !(before & 0x08)) {
            address = 0;
            bits = frameBits = 0;
        }
        const bool fell = (before & 0x02) && !(b & 0x02) && (b & 0x08);
        before = b;
        if (!fell)
            continue;
        if (frameBits > 0) {
            --frameBits;
            continue;
        }
        command |= (b & 0x01) << bits;
        if (++bits < 6)
            continue;
        switch (command) {
        case 0:
            address = 0x2000;
            frameBits = 16;
            break;
        case 2:
        case 3:
            lastLoad = command;
            frameBits = 16;
            break;
        case 4:
        case 5:
            frameBits = 16;
            break;
        case 6:
            ++address;
            break;
        case 8:
            cells.push_back(lastLoad == 3    ? "data " + std::to_string(address & 0x3F)
                            : address == 0x2007 ? std::string("config")
                            : address >= 0x2000 ? "id " + std::to_string(address - 0x2000)
                                                : "prog " + std::to_string(address));
            break;
        }
        bits = command = 0;
    }
    return cells;
}

std::vector<std::string> ProgramCells(int from, int to)
{
    std::vector<std::string> cells;
    for (int i = from; i <= to; ++i)
        cells.push_back("prog " + std::to_string(i));
    return cells;
}

struct VerifyErrors : CTransferObserver {
    std::vector<std::pair<memmap::ESection, int>> seen;
    void OnVerifyError(memmap::ESection block, int index) override { seen.emplace_back(block, index); }
};

TEST_F(Ftdi, AWordThatReadsBackWrongEndsTheRunWithTheNextWordProgrammedAtMost)
{
    // The adapter answers word i's read-back with the transfer that carries
    // word i+1's cycle: without Auto that word is programmed too; with Auto
    // its read travels instead and it is not; at 512 the check for a
    // PIC16F83 reads first, so nothing there is programmed.
    const struct {
        const char* what;
        int stuck;
        bool autoSkip;
        bool word0Before;
        int lastProgrammed;  // the last word Begin Programming wrote
    } cases[] = {
        {"mid-block", 5, false, false, 6},
        {"mid-block with Auto", 5, true, false, 5},
        {"before the check at 512", 511, false, true, 511},
        {"before 512, no check", 511, false, false, 512},
        {"the block's last", 1023, false, false, 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SSimFtdiSetup setup;
        setup.simOptions = "stuck=" + std::to_string(c.stuck);
        Rig rig("board", setup);
        ASSERT_TRUE(rig.device) << rig.error;
        CDeviceImage image = TestImage();
        STransferRequest request = FullWrite();
        request.autoSkip = c.autoSkip;
        if (c.word0Before)
            request.word0Before = 0x3FFF;
        VerifyErrors observer;
        const STransferResult result = RunTransfer(*rig.device, request, image, observer);
        EXPECT_EQ(result.outcome, ETransferOutcome::verifyError);
        EXPECT_EQ(result.failedBlock, memmap::ESection::program);
        EXPECT_EQ(result.failedIndex, c.stuck);
        EXPECT_EQ(observer.seen, (std::vector<std::pair<memmap::ESection, int>>{{memmap::ESection::program, c.stuck}}));
        EXPECT_EQ(result.done, c.stuck);
        EXPECT_EQ(result.unchanged, 0);
        EXPECT_EQ(CellsProgrammed(rig.bus->Log().lines), ProgramCells(0, c.lastProgrammed));
        CSimPortDevice& sim = rig.bus->Sim();
        for (int i = 0; i < memmap::kProgramWords; ++i) {
            const WORD expected = i <= c.lastProgrammed && i != c.stuck ? image.m_wProgram[i] : 0x3FFF;
            ASSERT_EQ(sim.Memory().program[i], expected) << i;
        }
        EXPECT_EQ(sim.Memory().data[0], 0xFF);
        EXPECT_EQ(sim.ViolationCount(), 0) << (sim.Messages().empty() ? "" : sim.Messages()[0]);
        EXPECT_EQ(rig.bus->Log().lines.back(), 0x24);
        EXPECT_EQ(rig.bus->BoardByte(), 0x24);
    }
}

TEST_F(Ftdi, ThePartCheckAt512FindsASmallChipBeforeAnythingThereIsProgrammed)
{
    SSimFtdiSetup setup;
    setup.simOptions = "part=16f83";
    Rig rig("board", setup);
    ASSERT_TRUE(rig.device) << rig.error;
    CDeviceImage image = TestImage();
    STransferRequest request = FullWrite();
    request.word0Before = 0x3FFF;
    CTransferObserver observer;
    const STransferResult result = RunTransfer(*rig.device, request, image, observer);
    EXPECT_EQ(result.outcome, ETransferOutcome::smallChip);
    EXPECT_TRUE(result.foundSmallChip);
    EXPECT_EQ(result.done, 512);
    EXPECT_EQ(CellsProgrammed(rig.bus->Log().lines), ProgramCells(0, 511));
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(rig.bus->Sim().Memory().program[i], image.m_wProgram[i]) << i;
    EXPECT_EQ(rig.bus->Sim().ViolationCount(), 0);
    EXPECT_EQ(rig.bus->BoardByte(), 0x24);
}

TEST_F(Ftdi, AutoProgramsOnlyTheWordsThatDiffer)
{
    for (const char* profile : {"standard", "fast:margin=1"}) {
        SCOPED_TRACE(profile);
        ASSERT_EQ(ApplyTimingProfile(profile), "");
        Rig rig;
        ASSERT_TRUE(rig.device) << rig.error;
        CDeviceImage image = TestImage();
        SChipMemory chip = SChipMemory::Blank();
        std::copy(std::begin(image.m_wProgram), std::end(image.m_wProgram), chip.program.begin());
        for (int i = 0; i < memmap::kDataWords; ++i)
            chip.data[i] = BYTE(image.m_wData[i]);
        std::copy(std::begin(image.m_wId), std::end(image.m_wId), chip.id.begin());
        chip.config = image.m_wConfig;
        // Two words in a row, one alone before a matching one, the last
        // EEPROM byte and an ID word.
        chip.program[3] = chip.program[700] = chip.program[701] = 0x3FFF;
        chip.data[63] = 0x00;
        chip.id[2] = 0x3FFF;
        rig.bus->Sim().SetMemory(chip);
        STransferRequest request = FullWrite();
        request.autoSkip = true;
        CTransferObserver observer;
        const STransferResult result = RunTransfer(*rig.device, request, image, observer);
        EXPECT_EQ(result.outcome, ETransferOutcome::completed) << result.portFailure;
        EXPECT_EQ(result.done, 1093);
        EXPECT_EQ(result.unchanged, 1088);
        const std::vector<std::string> cells{"prog 3", "prog 700", "prog 701", "data 63", "id 2"};
        EXPECT_EQ(CellsProgrammed(rig.bus->Log().lines), cells);
        ExpectChipHolds(rig.bus->Sim(), image);
        EXPECT_EQ(rig.bus->BoardByte(), 0x24);
    }
}

TEST_F(Ftdi, OpenFailuresSayWhatToDo)
{
    const SFtdiAdapter a{0x0403, 0x6001, "FT232R USB UART", "A1B2C3", "1-2"};
    const SFtdiAdapter b{0x0403, 0x6014, "Single RS232-HS", "FT9XYZ", "3-1.4"};
    const struct {
        const char* what;
        std::vector<SFtdiAdapter> adapters;
        EFtdiError openError;
        const char* port;
        const char* cause;
    } cases[] = {
        {"none plugged in", {}, EFtdiError::none, "",
         "ftdi: no FTDI adapter (FT232R, FT2232H or FT232H) is plugged in — plug it in (lsusb shows it as 0403:6001, "
         "0403:6010 or 0403:6014) and try again"},
        {"two, none chosen", {a, b}, EFtdiError::none, "",
         "ftdi: 2 adapters are plugged in: FT232R USB UART (serial A1B2C3, bus 1-2), Single RS232-HS (serial FT9XYZ, "
         "bus 3-1.4) — choose one, as in ftdi:serial=A1B2C3"},
        {"the chosen one missing", {a, b}, EFtdiError::none, "serial=ZZZ",
         "ftdi: no adapter with serial ZZZ; plugged in: FT232R USB UART (serial A1B2C3, bus 1-2), Single RS232-HS "
         "(serial FT9XYZ, bus 3-1.4) — choose one of these"},
        {"no permission", {a}, EFtdiError::access, "",
         "ftdi: FT232R USB UART (serial A1B2C3, bus 1-2): permission denied — the package's udev rule "
         "(70-norvik-ftdi.rules) gives the user at the seat access to these adapters: unplug the adapter and plug it "
         "in again; without the package, copy packaging/70-norvik-ftdi.rules to /etc/udev/rules.d/ and run sudo "
         "udevadm control --reload"},
        {"held by another program", {a, b}, EFtdiError::busy, "bus=3-1.4",
         "ftdi: Single RS232-HS (serial FT9XYZ, bus 3-1.4): held by another program — close it (another norvik, a "
         "terminal on /dev/ttyUSB*) and try again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SSimFtdiSetup setup;
        setup.adapters = c.adapters;
        setup.openError = c.openError;
        Rig rig("board", setup, c.port);
        EXPECT_FALSE(rig.device);
        EXPECT_EQ(rig.error, c.cause);
    }
    // And in the program's own language.
    InstallLanguage(ELanguage::italian);
    SSimFtdiSetup setup;
    setup.openError = EFtdiError::busy;
    Rig rig("board", setup);
    EXPECT_EQ(rig.error, "ftdi: FT232R USB UART (numero di serie A1B2C3, bus 1-2): lo tiene un altro programma; "
                         "chiuderlo (un altro norvik, un terminale su /dev/ttyUSB*) e riprovare");
}

TEST_F(Ftdi, UnpluggedMidWriteFailsTheRunAtTheNextWord)
{
    SSimFtdiSetup setup;
    setup.unplugAtTransfer = 40;
    Rig rig("board", setup);
    ASSERT_TRUE(rig.device) << rig.error;
    CDeviceImage image = TestImage();
    CTransferObserver observer;
    const STransferResult result = RunTransfer(*rig.device, FullWrite(), image, observer);
    EXPECT_EQ(result.outcome, ETransferOutcome::portFailed);
    EXPECT_EQ(result.portFailure,
              "ftdi: FT232R USB UART (serial A1B2C3, bus 1-2): writing the lines failed (LIBUSB_ERROR_NO_DEVICE) — the "
              "adapter was unplugged or stopped answering; plug it in again and run again");
    // One transfer opens, one before each 100 ms step of entering program
    // mode, then one per word: the 37th word's never came back.
    EXPECT_EQ(result.done, 36);
    EXPECT_EQ(rig.bus->Log().transfers, 40) << "nothing more is tried once it has gone";
}

TEST_F(Ftdi, ThePortSettingOpensTheAdapterAndNamesItsSerial)
{
    SSimFtdiSetup setup;
    setup.wiring = Row("board");
    std::string error;
    static std::unique_ptr<CSimFtdiBus> bus;
    bus = CSimFtdiBus::Create(setup, error);
    ASSERT_TRUE(bus) << error;
    struct Forward : CFtdiBus {
        std::vector<SFtdiAdapter> List(SFtdiStatus& s) override { return bus->List(s); }
        std::unique_ptr<CFtdiHandle> Open(const SFtdiAdapter& a, SFtdiStatus& s) override { return bus->Open(a, s); }
    };
    {
        fw::ScopedHook<SetFtdiBusFactory> hook([]() -> std::unique_ptr<CFtdiBus> { return std::make_unique<Forward>(); });
        SOpenedDevice opened = OpenDevice(ResolveSetting(kPortSetting, "ftdi:serial=A1B2C3,rate=500000", {}));
        ASSERT_TRUE(opened.device) << opened.cause;
        EXPECT_EQ(opened.device->Name(), "FT232R USB UART (serial A1B2C3, bus 1-2)");
        EXPECT_EQ(bus->Log().rate, 500000);
        opened = OpenDevice(ResolveSetting(kPortSetting, "ftdi:speed=1", {}));
        EXPECT_FALSE(opened.device);
        EXPECT_TRUE(opened.badSetting);
        EXPECT_EQ(opened.cause, "--port ftdi:speed=1: ftdi option \"speed=1\" is not known; give serial=SERIAL, "
                                "bus=BUS-PORT[.PORT...], wiring=board|icsp|ROW or rate=N, as in ftdi:serial=A1B2C3");
    }
    {
        // The settings file's row, unless the setting gives its own; a bad
        // row names the key and the file.
        fw::ScopedHook<SetFtdiBusFactory> hook([]() -> std::unique_ptr<CFtdiBus> { return std::make_unique<Forward>(); });
        const std::string home = testing::TempDir() + "ftdi-settings";
        std::filesystem::create_directories(home + "/Marwen Corporation");
        const std::string conf = home + "/Marwen Corporation/Norvik.conf";
        const char* const previous = std::getenv("XDG_CONFIG_HOME");
        const std::string kept = previous ? previous : "";
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        const struct {
            const char* key;
            const char* setting;
            const char* bitmode;  // empty: refused
        } cases[] = {
            {"icsp", "ftdi", "bitmode 16/04"},
            {"icsp", "ftdi:wiring=board", "bitmode 3F/04"},
            {"pgc:9", "ftdi", ""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " " + c.setting);
            std::FILE* f = std::fopen(conf.c_str(), "w");
            ASSERT_TRUE(f);
            std::fprintf(f, "[Port]\nftdiWiring=%s\n", c.key);
            std::fclose(f);
            const SOpenedDevice opened = OpenDevice(ResolveSetting(kPortSetting, c.setting, {}));
            if (*c.bitmode) {
                ASSERT_TRUE(opened.device) << opened.cause;
                EXPECT_EQ(bus->Log().calls[bus->Log().calls.size() - 3], c.bitmode);
            } else {
                EXPECT_FALSE(opened.device);
                EXPECT_EQ(opened.cause, "[Port] ftdiWiring=pgc:9 in " + conf +
                                            ": wiring \"pgc:9\": \"pgc:9\": a line is 0 to 7; give board, icsp, or "
                                            "signals as pgc:1/pgd:0/pgdin:0/vpp:2/vdd:!4 (lines D0-D7 as 0-7, ! for "
                                            "active low)");
            }
        }
        if (previous)
            setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    {
        fw::ScopedHook<SetFtdiBusFactory> hook([]() -> std::unique_ptr<CFtdiBus> { return nullptr; });
        const SOpenedDevice opened = OpenDevice({"ftdi", ESettingSource::environment, "NORVIK_PORT=ftdi"});
        EXPECT_FALSE(opened.device);
        EXPECT_EQ(opened.cause, "NORVIK_PORT=ftdi: this build has no FTDI adapter (it was built without "
                                "libftdi1-dev); install libftdi1-dev, build again, or use another port");
    }
    bus.reset();
}

} // namespace
