// SPDX-License-Identifier: GPL-3.0-or-later
#include <linux/ppdev.h> // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include "devices/PortClaim.h"
#include "port/PortSyscalls.h"
#include "port/PpdevPortDevice.h"
#include "programmer/ProgrammerSession.h"
#include "programmer/RunReport.h"
#include "sim/SimPortDevice.h"
#include "tests/FakePpdev.h"
#include "tests/PortTrace.h"

namespace {

// The session sets the lines idle as it starts, on the device a claim
// opened, and again as it closes, whatever ran between.
TEST(ProgrammerSession, StartsAndClosesWithTheLinesIdle)
{
    CapturedTrace trace;
    CPortClaim claim;
    ASSERT_TRUE(claim.Open({"sim:clock=virtual", ESettingSource::option, "--port sim:clock=virtual"}))
        << claim.Cause();
    {
        CProgrammerSession session(*claim.Device(), claim.PortName());
        EXPECT_EQ(session.Name(), "sim:clock=virtual");
        EXPECT_FALSE(session.OpenFailure());
        EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"W 24"}));
        EXPECT_EQ(session.DeviceId(), 0x3FFF) << "a PIC16C84 has no device ID";
        trace.Clear();
    }
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"W 24"}));
    EXPECT_TRUE(claim.Release());
}

// A device that opens but refuses the first write is no port: the session
// says so, and the protection removal reports the same failure.
TEST(ProgrammerSession, ADeviceThatRefusesItsFirstWriteFailsTheOpen)
{
    CapturedTrace trace;
    std::string error;
    auto chip = CreateSimPortDevice("clock=virtual", error);
    ASSERT_TRUE(chip) << error;
    FakePpdev& kernel = FakePpdev::Current();
    kernel = FakePpdev{};
    kernel.chip = chip.get();
    kernel.failing = PPWDATA;
    kernel.failFrom = 1;
    CPortSyscallsGuard syscalls(FakePpdev::Syscalls());
    auto port = CPpdevPortDevice::Open("/dev/parport0", error);
    ASSERT_TRUE(port) << error;
    CProgrammerSession session(*port, "/dev/parport0");
    ASSERT_TRUE(session.OpenFailure());
    EXPECT_EQ(session.OpenFailure()->kind, EFailure::portFailed);
    EXPECT_EQ(session.OpenFailure()->cause, "/dev/parport0: writing the data lines failed (PPWDATA: No such device)");
    const std::optional<SFailure> unprotect = session.Unprotect(PartInfo(EPart::pic16c84));
    ASSERT_TRUE(unprotect);
    EXPECT_EQ(unprotect->cause, "/dev/parport0: writing the data lines failed (PPWDATA: No such device)");
    kernel.failing = 0;
    session.Close();
}

// What each face does with a finding: the tool's exit, the batch log's
// result and detail.
TEST(FaceOutcome, EachFindingHasItsExitAndLogLine)
{
    STransferResult verify;
    verify.failedBlock = memmap::ESection::data;
    verify.failedIndex = 5;
    STransferResult stopped;
    stopped.done = 12;
    SRunReport wrong = Report(EFinding::wrongPart);
    wrong.named = EPart::pic16f84a;
    const struct {
        SRunReport report;
        EExitClass exit;
        const char* result;
        const char* detail;
    } cases[] = {
        {Report(EFinding::done), EExitClass::ok, "ok", ""},
        {Report(EFinding::verifyError, verify), EExitClass::chipFault, "verify-error", "eeprom 0x0005 did not verify"},
        {Report(EFinding::stopped, stopped), EExitClass::stopped, "stopped", "stopped by signal 15 after 12 words"},
        {Report(EFinding::noProgrammer), EExitClass::portFault, "port-failed",
         "no programmer answered: every word read as all ones"},
        {wrong, EExitClass::portFault, "wrong-part",
         "not a PIC16F84A: the chip contradicts the part named; nothing programmed"},
        {Report(EFinding::protectedRefused, {}, true, 0x3FEF), EExitClass::chipFault, "wrong-part",
         "code-protected (configuration word 3FEF); nothing programmed"},
        {Report(EFinding::smallChipPast), EExitClass::chipFault, "wrong-part",
         "a PIC16F83 (word 0x0200 read back word 0x0000): nothing at or past 0x0200 programmed"},
        {Report(EFinding::smallChipNamed), EExitClass::portFault, "wrong-part",
         "a PIC16F83 (word 0x0200 read back word 0x0000): nothing at or past 0x0200 programmed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        const SFaceOutcome outcome = FaceOutcome(c.report, 15);
        EXPECT_EQ(outcome.exit, c.exit);
        EXPECT_STREQ(outcome.logResult, c.result);
        EXPECT_EQ(outcome.logDetail, c.detail);
    }
}

// The window and the tool say a finding in the same words, but for how
// each names the part's setting and the protection's removal.
TEST(FindingText, EachFaceNamesItsOwnSetting)
{
    SRunReport wrong = Report(EFinding::wrongPart);
    wrong.named = EPart::pic16f84a;
    wrong.check.deviceId = 0x3FFF;
    wrong.found = SPartDecision::EFound::noDeviceId;
    const SFaceWords tool{"sim", "norvik-cli unprotect", "--part", "--part auto", "blink.hex"};
    const SFaceWords window{"sim", "\"Rimuovi protezione...\"", "[Device] part=", "[Device] part=auto", "l'immagine"};
    EXPECT_EQ(FindingText(wrong, tool),
              "--part nomina un PIC16F84A, ma il chip non ha il device ID di un PIC16F84A (a 0x2006 legge 3FFF): e` "
              "un PIC16C84, PIC16F84 o PIC16F83; non si e` fatto nulla. Dare la parte giusta, o --part auto");
    EXPECT_EQ(FindingText(wrong, window),
              "[Device] part= nomina un PIC16F84A, ma il chip non ha il device ID di un PIC16F84A (a 0x2006 legge "
              "3FFF): e` un PIC16C84, PIC16F84 o PIC16F83; non si e` fatto nulla. Dare la parte giusta, o [Device] "
              "part=auto");
    const SRunReport refused = Report(EFinding::protectedRefused, {}, true, 0x000F);
    EXPECT_EQ(FindingText(refused, window),
              "il chip e` protetto (configuration word 000F): non si puo` scrivere; \"Rimuovi protezione...\" toglie "
              "la protezione, cancellando il chip. Non si e` scritto nulla");
}

} // namespace
