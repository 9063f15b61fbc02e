// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Cli.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/Batch.h"
#include "cli/BatchDatabase.h"
#include "cli/CliContext.h"
#include "cli/CliImage.h"
#include "cli/CliText.h"
#include "framework/CDialog.h"
#include "framework/Clock.h"
#include "framework/Translate.h"
#include "framework/ParseNumber.h"
#include "framework/SaveSignals.h"
#include "image/ImageDump.h"
#include "programmer/Parts.h"
#include "programmer/ChipCompare.h"
#include "programmer/Probe.h"
#include "programmer/ProgrammerSession.h"
#include "programmer/RunReport.h"
#include "programmer/StopRequest.h"
#include "programmer/Timing.h"
#include "programmer/TransferEngine.h"
#include "resources/Language.h"
#include "resources/Resource.h"
#include "resources/Texts.h"

namespace {

struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const Args& args, const Context& context);
    bool takesPart;
};

// The configuration word in words for `part`: "oscillatore XT, watchdog
// spento, ...".
std::string DescribeConfig(const SPart& part, WORD config)
{
    static const char* const kOscillator[] = {"LP", "XT", "HS", "RC"};
    return Text(NT("oscillatore %s, watchdog %s, power-up timer %s, protezione %s"), kOscillator[config & 0x3],
                fw::Tr(config & 0x0004 ? NT("acceso") : NT("spento")),
                fw::Tr(part.PowerUpTimerOn(config) ? NT("acceso") : NT("spento")),
                fw::Tr(part.CodeProtected(config) ? NT("attiva") : NT("disattivata")));
}

// Opens through the document's own open sequence, so the load warning and
// any file error reach stderr as the program would show them.
bool OpenImage(CCliImage& doc, const std::string& path)
{
    return doc.OnOpenDocument(path.c_str()) != FALSE;
}

void PrintSection(const WORD* words, int count, UINT titleId)
{
    std::printf("%s\n%s\n", static_cast<LPCTSTR>(NorvikString(titleId)),
                static_cast<LPCTSTR>(NorvikString(IDS_DUMP_HEADER)));
    for (int line = 0; line < DumpLineCount(count); ++line)
        std::printf("%s%s\n", static_cast<LPCTSTR>(DumpLineLabel(line * 8)),
                    static_cast<LPCTSTR>(DumpLineValues(words, line * 8, count)));
}

int CmdDump(const Args& args, const Context& context)
{
    if (args.size() != 1)
        return Usage(Text(NT("dump vuole un file: norvik-cli dump FILE.hex")));
    CCliImage doc;
    if (!OpenImage(doc, args[0]))
        return kExitFileError;
    for (const memmap::SSection& section : memmap::kSections) {
        if (section.section != memmap::ESection::program)
            std::printf("\n");
        PrintSection(doc.Words(section.section), section.words, section.titleId);
    }
    // The configuration word in words, for the part named (a file alone
    // cannot tell which chip it is for).
    const SPart& part = PartInfo(context.part.part);
    std::printf(" %s: %s\n", part.name, DescribeConfig(part, doc.m_wConfig).c_str());
    std::printf("loaded:%s%s%s%s\n", doc.m_bProgramLoaded ? " program" : "", doc.m_bDataLoaded ? " data" : "",
                doc.m_bIdLoaded ? " id" : "", doc.m_bConfigLoaded ? " config" : "");
    return kExitOk;
}

int CmdConvert(const Args& args, const Context&)
{
    Args files;
    EHexSaveFormat format = EHexSaveFormat::inhx32;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!args[i].starts_with("--")) {
            files.push_back(args[i]);
            continue;
        }
        if (args[i] != "--format")
            return Usage(UnknownOption(args[i]));
        const std::string value = i + 1 < args.size() ? args[++i] : "";
        if (value != "inhx32" && value != "inhx8m")
            return Usage(Text(NT("--format vuole un formato: inhx32 (il predefinito) o inhx8m")));
        format = value == "inhx8m" ? EHexSaveFormat::inhx8m : EHexSaveFormat::inhx32;
    }
    if (files.size() != 2)
        return Usage(Text(NT("convert vuole due file: norvik-cli convert IN.hex OUT.hex")));
    CCliImage doc;
    if (!OpenImage(doc, files[0]))
        return kExitFileError;
    doc.m_eSaveFormat = format;
    if (!doc.OnSaveDocument(files[1].c_str()))
        return kExitFileError;
    std::printf("%s\n", Text(NT("Salvato %s in %s."), files[0].c_str(), files[1].c_str()).c_str());
    return kExitOk;
}

// ---- Programming commands -------------------------------------------------

// The advice after a port that fails before any transfer began.
const char kCheckConnected[] = NT("controllare che il programmatore sia collegato e alimentato");

// Port access for one command: the loader, the lines idle as at program
// start and at the end, and SIGINT, SIGTERM, SIGHUP and SIGQUIT turned into
// a stop at the next word boundary.
class PortSession {
public:
    PortSession()
    {
        fw::LowerTimerSlack();
        auto opened = CProgrammerSession::OpenFromEnvironment();
        if (!opened) {
            // As the window's box says it: the cause, then what to check
            // for a port that could not be had.
            Say(ToTerminal(opened.Failure().advice));
            return;
        }
        m_signals.emplace();
        m_session = std::move(*opened);
        if (const std::optional<SFailure>& failure = m_session->OpenFailure())
            ReportPortFailed(failure->cause, kCheckConnected);
    }
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    bool Ready() const { return m_session && !m_session->OpenFailure(); }
    std::string PortName() const { return m_session->Name(); }
    CProgrammerSession* operator->() const { return m_session.get(); }

    static void ReportPortFailure(const std::string& text) { Say(text); }
    // A port failure outside a transfer: the device's cause, then `advice`.
    static void ReportPortFailed(const std::string& failure, const char* advice)
    {
        Say(Text(NT("la porta non risponde: %s; %s"), failure.c_str(), fw::Tr(advice)));
    }

    // A stop a signal asked for, and its exit status (128 + the signal).
    static bool Stopped() { return TransferStopRequested(); }
    static int StoppedExit() { return CStopOnSignals::ExitStatus(TransferStopSignal() ? TransferStopSignal() : SIGINT); }

private:
    std::optional<CStopOnSignals> m_signals;
    // Sets the lines idle as it opens and as it closes.
    std::unique_ptr<CProgrammerSession> m_session;
};

// A progress bar on stderr, drawn only on a terminal, and the verify error,
// on a line of its own.
class ProgressBar : public CTransferObserver {
public:
    explicit ProgressBar(int total) : m_total(total), m_show(isatty(STDERR_FILENO) && total > 0) {}
    ~ProgressBar() override { EndLine(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void OnProgress(int done) override
    {
        if (!m_show)
            return;  // also the only guard for a total of 0
        Draw(done);
    }
    void OnVerifyError(memmap::ESection block, int index) override
    {
        EndLine();
        Say(Text(kVerifyErrorFormats[int(block)], index));
    }
    bool StopRequested() override { return TransferStopRequested(); }

private:
    void Draw(int done)
    {
        const int width = 40, filled = done * width / m_total;
        if (filled == m_filled)
            return;
        m_filled = filled;
        m_drawn = true;
        std::fprintf(stderr, "\r[%s%s] %4d/%d", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(width - filled), '.').c_str(), done, m_total);
    }

    void EndLine()
    {
        if (m_drawn)
            std::fputc('\n', stderr);
        m_drawn = false;
        m_filled = -1;
    }

    int m_total;
    bool m_show;
    bool m_drawn = false;
    int m_filled = -1;
};

// The request's blocks, ranges and skip, from the command's options.
struct Request {
    std::vector<std::string> files;
    std::optional<std::string> blocks;
    std::optional<std::string> program, data, image;
    bool noAuto = false;
    bool yes = false;
    bool ignoreErrors = false;
};

// Parses options; returns an error text, empty on success.
std::string ParseOptions(const Args& args, Request& r, const std::vector<std::string>& allowed)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            r.files.push_back(a);
            continue;
        }
        if (std::find(allowed.begin(), allowed.end(), a) == allowed.end())
            return UnknownOption(a);
        if (a == "--no-auto") { r.noAuto = true; continue; }
        if (a == "--yes") { r.yes = true; continue; }
        if (a == "--ignore-errors") { r.ignoreErrors = true; continue; }
        if (i + 1 >= args.size())
            return NeedsValue(a);
        const std::string& v = args[++i];
        if (a == "--blocks") r.blocks = v;
        else if (a == "--program") r.program = v;
        else if (a == "--data") r.data = v;
        else if (a == "--image") r.image = v;
    }
    return {};
}

// Applies the options to a preset request; returns an error text or empty.
std::string ApplyRequest(const Request& r, STransferRequest& t)
{
    const UINT programLast = UINT(t.programWords - 1);
    if (r.blocks) {
        t.program = t.data = t.id = t.config = false;
        std::string list = *r.blocks + ",";
        for (size_t start = 0, p; (p = list.find(',', start)) != std::string::npos; start = p + 1) {
            const std::string b = list.substr(start, p - start);
            if (b == "program") t.program = true;
            else if (b == "data") t.data = true;
            else if (b == "id") t.id = true;
            else if (b == "config") t.config = true;
            else return Text(NT("blocco sconosciuto '%s' in --blocks; usare program,data,id,config"), b.c_str());
        }
    }
    auto range = [](const std::optional<std::string>& text, UINT max, UINT& from, UINT& to) -> std::string {
        if (!text)
            return {};
        const size_t dash = text->find('-');
        const auto a = fw::ParseDecimalOrHex(text->substr(0, dash));
        const auto b = dash == std::string::npos ? a : fw::ParseDecimalOrHex(text->substr(dash + 1));
        if (!a || !b)
            return Text(NT("'%s' non e` un intervallo DA-A di numeri (decimali o esadecimali 0x)"), text->c_str());
        if (*a > max || *b > max)
            return Text(kPromptRangeUIntFmt, 0u, max);
        from = *a;
        to = *b;
        return {};
    };
    if (auto e = range(r.program, programLast, t.progFrom, t.progTo); !e.empty())
        return e;
    if (auto e = range(r.data, memmap::kDataLast, t.dataFrom, t.dataTo); !e.empty())
        return e;
    if (!t.RangesInOrder())
        return fw::Tr(kRangeErrorText);
    if (r.noAuto)
        t.autoSkip = false;
    return {};
}

// A request over the part's whole program memory and the whole EEPROM.
STransferRequest FullRequest(const SPart& part, bool write)
{
    STransferRequest r;
    r.write = write;
    r.programWords = part.programWords;
    r.progTo = UINT(part.programWords - 1);
    return r;
}

void ReportNoProgrammer(const PortSession& port, const std::string& consequence);

// The words the tool's advice uses: its port, its unprotect command, its
// part option, and the file a write takes.
SFaceWords CliWords(const PortSession& port, const std::string& image = {})
{
    return {port.PortName(), "norvik-cli unprotect", "--part", "--part auto", image};
}

// The tool's exit status for what a run found.
int ExitStatus(const SRunReport& report)
{
    switch (FaceOutcome(report).exit) {
    case EExitClass::ok: return kExitOk;
    case EExitClass::chipFault: return kExitFileError;
    case EExitClass::usage: return kExitUsage;
    case EExitClass::portFault: return kExitNoPort;
    case EExitClass::stopped: return PortSession::StoppedExit();
    }
    return kExitNoPort;
}

// Says what a run found, in the tool's words; returns the exit status.
int Tell(const PortSession& port, const SRunReport& report, const std::string& image = {})
{
    Say(FindingText(report, CliWords(port, image)));
    return ExitStatus(report);
}

// What to check when no chip answered, after "is there ".
const char kChipInSocket[] = NT("un chip nello zoccolo, orientato nel verso giusto?");

// The part a command works with, and what the check at its start read.
struct SRunPart {
    SPartCheck check;
    SPartDecision decision;
    const SPart* part = nullptr;
};

// What a command's check at its start is for.
struct SCheckFor {
    bool aliasPair = false;  // it programs words past 511: the check reads word 512 too
    // It writes a configuration word that a PIC16C84 and a PIC16F84 keep
    // differently (bits 13-5 not all 1): where the two must be told apart.
    bool config = false;
    bool loopback = true;    // it would claim something of a chip that reads blank
};

// Runs the check at the start of a command and says what it found: the
// part with auto, a part named that the chip contradicts, no chip, no
// programmer. The exit status when the command must stop (said already),
// else nothing.
std::optional<int> ResolvePart(PortSession& port, const Context& context, SCheckFor what, SRunPart& out)
{
    // A PIC16F83 named is held to its aliasing, whatever the run reaches.
    const bool named = !context.part.autoDetect;
    const bool aliasPair = (what.aliasPair && !(named && context.part.part == EPart::pic16f84a)) ||
                           (named && context.part.part == EPart::pic16f83);
    out.check = port->CheckPart(aliasPair, what.loopback);
    const SPartCheck& c = out.check;
    if (!c.portFailure.empty()) {
        PortSession::ReportPortFailed(c.portFailure, kCheckConnected);
        return kExitNoPort;
    }
    if (!c.programmerAnswered) {
        ReportNoProgrammer(port, fw::Tr(NT("non si e` fatto nulla")));
        return kExitNoPort;
    }
    if (PortSession::Stopped()) {
        Say(Text(NT("interrotto; %s"), fw::Tr(NT("non si e` fatto nulla"))));
        return PortSession::StoppedExit();
    }
    out.decision = DecidePart(context.part, c);
    out.part = &PartInfo(out.decision.part);
    SRunReport found;
    found.check = c;
    if (c.AllZero()) {
        // A PIC16C84 reads configuration bits 13-5 as 1; an F8x part may be
        // protected with every word it shows 0000.
        found.finding = !context.part.autoDetect && context.part.part == EPart::pic16c84 ? EFinding::zerosNotC84
                                                                                        : EFinding::zerosUntold;
        return Tell(port, found);
    }
    if (out.decision.contradicted) {
        found.finding = EFinding::wrongPart;
        found.named = *out.decision.contradicted;
        found.found = out.decision.found;
        return Tell(port, found);
    }
    if (!context.part.autoDetect)
        return std::nullopt;
    if (const std::optional<int> revision = F84aRevision(c.deviceId))
        Say(Text(NT("chip: PIC16F84A, revisione %d (device ID %04X)"), *revision, unsigned(c.deviceId)));
    else if (out.decision.c84OrF84 && what.config)
        Say(Text(NT("chip: PIC16C84 o PIC16F84 (nessun device ID, %04X, a 0x2006): i due rispondono allo stesso "
                    "modo, ma il bit del power-up timer vale il contrario e il PIC16C84 tiene solo i bit 4-0 della "
                    "configuration word; --part ne nomina uno"),
                 unsigned(c.deviceId)));
    else if (!out.decision.c84OrF84)
        Say(Text(NT("chip: PIC16F84 o PIC16F83 (nessun device ID; la configuration word %04X ha azzerati bit che "
                    "un PIC16C84 legge sempre 1)"),
                 unsigned(c.config)));
    return std::nullopt;
}

// The request's part from the check.
void TakePart(const SRunPart& p, STransferRequest& request)
{
    request.part = p.part->part;
    request.c84OrF84 = p.decision.c84OrF84;
    request.programWords = p.part->programWords;
    request.progTo = std::min(request.progTo, UINT(p.part->programWords - 1));
}

// Runs the engine with a progress bar, a signal stopping it at a word.
STransferResult RunEngine(PortSession& port, const STransferRequest& request, CDeviceImage& image)
{
    ProgressBar bar(request.ProgressTotal());
    return port->Transfer(request, image, bar);
}


// What a run that read only ones on a port whose status line did not
// follow RB7 tells: nothing is connected; then `consequence`.
void ReportNoProgrammer(const PortSession& port, const std::string& consequence)
{
    Say(FindingText(Report(EFinding::noProgrammer), CliWords(port)) + "; " + consequence);
}

// The report of a transfer the port broke off.
std::string PortFailureReport(const STransferResult& result)
{
    return FindingText(Report(EFinding::portFailed, result), {});
}

// The request "Scrivi..." opens with, the blocks the file supplies, then the
// command's options, for `what` ("write", "verify"). The exit status when
// the command cannot go on (said already), else nothing.
std::optional<int> FileRequest(const Args& args, const Context& context, const char* what, bool write, Request& r,
                               CCliImage& doc, STransferRequest& request)
{
    const std::vector<std::string> allowed =
        write ? std::vector<std::string>{"--blocks", "--program", "--data", "--no-auto", "--ignore-errors"}
              : std::vector<std::string>{"--blocks", "--program", "--data", "--ignore-errors"};
    if (auto e = ParseOptions(args, r, allowed); !e.empty())
        return Usage(e);
    if (r.files.size() != 1)
        return Usage(Text(NT("%s vuole un file: norvik-cli %s FILE.hex [opzioni]"), what, what));
    if (!OpenImage(doc, r.files[0]))
        return kExitFileError;
    // Before any port traffic: the words of a rejected line would be
    // programmed (or compared) as blank.
    if (!r.ignoreErrors)
        if (const std::optional<std::string> refusal = DamagedImageRefusal(doc, r.files[0])) {
            Say(*refusal);
            return kExitFileError;
        }
    // With auto the part is known only at the port: ranges as on the default.
    request = FullRequest(PartInfo(context.part.part), write);
    request.program = doc.m_bProgramLoaded;
    request.data = doc.m_bDataLoaded;
    request.id = doc.m_bIdLoaded;
    request.config = doc.m_bConfigLoaded;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return Usage(e);
    if (!request.AnyBlockSelected())
        return Usage(Text(write ? NT("%s non fornisce alcun blocco da scrivere; sceglierne con --blocks")
                                : NT("%s non fornisce alcun blocco da verificare; sceglierne con --blocks"),
                          r.files[0].c_str()));
    return std::nullopt;
}

int CmdWrite(const Args& args, const Context& context)
{
    Request r;
    CCliImage doc;
    STransferRequest request;
    if (const std::optional<int> failed = FileRequest(args, context, "write", true, r, doc, request))
        return *failed;
    // A small chip aliases addresses past its end onto its first words: a
    // program word there would silently overwrite them, and verify.
    if (request.program && !context.part.autoDetect)
        if (const auto refusal = WrapAroundRefusal(PartInfo(context.part.part), doc, r.files[0]))
            return Usage(*refusal);

    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
    SRunPart part;
    // The check reads word 512 when the write reaches it.
    const SCheckFor checkFor{
        .aliasPair = request.program && request.progTo >= 512, .config = request.config && PartInfo(EPart::pic16c84).ChipConfig(doc.m_wConfig) !=
                                                        PartInfo(EPart::pic16f84).ChipConfig(doc.m_wConfig)};
    if (const std::optional<int> stop = ResolvePart(port, context, checkFor, part))
        return *stop;
    if (const std::optional<SRunReport> refusal = DecideWrite(context.part, part.check, request, doc))
        return Tell(port, *refusal, r.files[0]);
    const STransferResult result = RunEngine(port, request, doc);
    // No word verified: an empty socket, a protected chip or a dead
    // programmer all look so; the probe tells which.
    const SRunReport report = port->Diagnose(request, result, doc, *part.part);
    if (report.finding == EFinding::smallChipPast || report.finding == EFinding::smallChipNamed)
        return Tell(port, report, r.files[0]);
    if (result.foundSmallChip)
        Say(Text(NT("chip: PIC16F83 (la word 0x0200 ha riletto la word 0x0000); %s non ha word oltre la 0x01FF"),
                 r.files[0].c_str()));
    std::string counts = Text(kWriteResultFormat, result.Written(), result.unchanged);
    counts.erase(std::remove(counts.begin(), counts.end(), '\r'), counts.end());
    std::printf("%s\n", counts.c_str());
    switch (report.finding) {
    case EFinding::done:
        return kExitOk;
    case EFinding::verifyError:  // told as it happened
        if (result.done == 0)
            Say(Text(NT("nemmeno la prima word si e` verificata; norvik-cli probe controlla il cavo, il "
                        "programmatore e il chip")));
        return ExitStatus(report);
    case EFinding::noProgrammer:
        ReportNoProgrammer(port, fw::Tr(NT("non si e` scritto nulla")));
        return ExitStatus(report);
    default:
        return Tell(port, report);
    }
}

// The configuration word, read in a run of its own: program/verify mode
// entered, the word read, the lines idle. `config` is set only when the run
// completed; otherwise the result tells why it did not.
STransferResult ReadConfigurationWord(PortSession& port, WORD& config)
{
    ProgressBar quiet(0);
    return port->ReadConfigurationWord(config, &quiet);
}

// Tells why a run of a command's own (after its transfer) did not complete:
// a stop, a port failure or no programmer, then `consequence`. Returns the
// exit status.
int ReportUnfinishedCheck(const PortSession& port, const STransferResult& result, const std::string& consequence)
{
    const SRunReport report = OutcomeReport({}, result);
    switch (report.finding) {
    case EFinding::stopped:
        Say(Text(NT("interrotto; %s"), consequence.c_str()));
        break;
    case EFinding::noProgrammer:
        ReportNoProgrammer(port, consequence);
        break;
    default:
        PortSession::ReportPortFailure(PortFailureReport(result) + "; " + consequence);
        return kExitNoPort;
    }
    return ExitStatus(report);
}

// TRUE when every word the request read is what an erased chip reads, as
// an empty socket on a line held high reads too.
bool EveryWordReadIsBlank(const STransferRequest& r, const CDeviceImage& image)
{
    auto all = [](const WORD* words, UINT from, UINT to, WORD blank) {
        return std::all_of(words + from, words + to + 1, [blank](WORD w) { return w == blank; });
    };
    return (!r.program || all(image.m_wProgram, r.progFrom, r.progTo, 0x3FFF)) &&
           (!r.data || all(image.m_wData, r.dataFrom, r.dataTo, 0xFF)) &&
           (!r.id || all(image.m_wId, 0, memmap::kIdWords - 1, 0x3FFF)) && (!r.config || image.m_wConfig == 0x3FFF);
}

// A name beside `path` that no file has: "keep.hex" gives "keep.read.hex",
// then "keep.read-2.hex" and on.
std::string UnusedNameBeside(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string(".hex");
    for (int n = 1;; ++n) {
        const std::string name = stem + (n == 1 ? std::string(".read") : ".read-" + std::to_string(n)) + extension;
        if (::access(name.c_str(), F_OK) != 0 && errno == ENOENT)
            return name;
    }
}

int CmdRead(const Args& args, const Context& context)
{
    Request r;
    if (auto e = ParseOptions(args, r, {"--blocks", "--program", "--data", "--image"}); !e.empty())
        return Usage(e);
    if (r.files.size() != 1)
        return Usage(Text(NT("read vuole un file d'uscita: norvik-cli read OUT.hex [opzioni]")));
    CCliImage doc;
    if (r.image ? !OpenImage(doc, *r.image) : !doc.OnNewDocument())
        return kExitFileError;

    // Every block, so that a backup restores the chip it came from; then
    // the options.
    STransferRequest request = FullRequest(PartInfo(context.part.part), false);
    request.program = request.data = request.id = request.config = true;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return Usage(e);
    if (!request.AnyBlockSelected())
        return Usage(Text(NT("--blocks non sceglie alcun blocco")));

    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
    SRunPart part;
    if (const std::optional<int> stop = ResolvePart(port, context, {}, part))
        return *stop;
    TakePart(part, request);
    const STransferResult result = RunEngine(port, request, doc);
    const std::string notWritten = Text(NT("%s non e` stato scritto"), r.files[0].c_str());
    if (result.outcome == ETransferOutcome::stopped) {
        Say(Text(NT("interrotto; la lettura non e` finita e %s"), notWritten.c_str()));
        return PortSession::StoppedExit();
    }
    if (result.outcome != ETransferOutcome::completed)
        return ReportUnfinishedCheck(port, result, notWritten);
    if (PortSession::Stopped()) {
        Say(Text(NT("interrotto; %s"), notWritten.c_str()));
        return PortSession::StoppedExit();
    }
    // The configuration word the check read tells protection, 0000 too. A
    // blank read on a programmer that holds the line high may be an empty
    // socket.
    const bool protectedChip = part.part->CodeProtected(part.check.config);
    const bool maybeEmpty = !protectedChip && part.check.BlankOrEmpty() && EveryWordReadIsBlank(request, doc);
    // The file holds what was read and what the image gave, nothing else:
    // written back, a block it did not read must not overwrite the chip's.
    using memmap::ESection;
    auto keep = [&](ESection section, bool read, BOOL imageGives, UINT from, UINT to) {
        SHexSelection::SRange& range = doc.m_saveSelection.section[int(section)];
        range.on = read || (r.image && imageGives);
        if (read && !(r.image && imageGives))
            range.from = from, range.to = to;
    };
    keep(ESection::program, request.program, doc.m_bProgramLoaded, request.progFrom, request.progTo);
    keep(ESection::data, request.data, doc.m_bDataLoaded, request.dataFrom, request.dataTo);
    keep(ESection::id, request.id, doc.m_bIdLoaded, 0, memmap::kIdWords - 1);
    keep(ESection::config, request.config, doc.m_bConfigLoaded, 0, 0);
    // What a protected chip or perhaps an empty socket gave never replaces
    // a file (yesterday's backup): it goes to a new file beside it.
    std::string saved = r.files[0];
    struct stat existing {};
    if ((protectedChip || maybeEmpty) && ::lstat(saved.c_str(), &existing) == 0)
        saved = UnusedNameBeside(r.files[0]);
    if (!doc.OnSaveDocument(saved.c_str()))
        return kExitFileError;
    // A signal during the save let it finish whole; the command still ends
    // as the signal asked.
    if (PortSession::Stopped()) {
        Say(Text(NT("interrotto; %s e` stato prima salvato per intero"), saved.c_str()));
        return PortSession::StoppedExit();
    }
    const std::string where =
        saved == r.files[0]
            ? Text(NT("%s contiene cio` che si e` letto"), saved.c_str())
            : Text(NT("%s e` rimasto com'era; cio` che si e` letto e` in %s"), r.files[0].c_str(), saved.c_str());
    if (protectedChip) {
        Say(Text(NT("il chip e` protetto (configuration word %04X), percio` la sua memoria si legge come zeri; "
                    "norvik-cli unprotect toglie la protezione, cancellando il chip. %s"),
                 unsigned(part.check.config), where.c_str()));
        return kExitFileError;
    }
    if (maybeEmpty) {
        SRunReport doubt = Report(EFinding::blankOrEmptyRead);
        doubt.subject = where;
        return Tell(port, doubt);
    }
    std::printf("%s\n", Text(NT("Letto il chip in %s."), r.files[0].c_str()).c_str());
    return kExitOk;
}

// Asks the question on the terminal, "caption: text [y/N] "; anything but
// y/yes, or no terminal answer at all, is No.
bool AskOnTerminal(const char* caption, const char* text)
{
    std::fprintf(stderr, "norvik-cli: %s: %s %s ", fw::Tr(caption), text, fw::Tr(NT("[s/N]")));
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer))
        std::fputc('\n', stderr);
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "si" || answer == "s";
}

int CmdUnprotect(const Args& args, const Context& context)
{
    Request r;
    if (auto e = ParseOptions(args, r, {"--yes"}); !e.empty())
        return Usage(e);
    if (!r.files.empty())
        return Usage(Text(NT("unprotect non vuole file")));

    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
    if (!r.yes && !AskOnTerminal(NT("Attenzione"), fw::Tr(kUnprotectQuestion))) {
        if (PortSession::Stopped()) {
            Say(Text(NT("interrotto; il chip non e` stato toccato")));
            return PortSession::StoppedExit();
        }
        Say(Text(NT("non confermato; il chip non e` stato toccato")));
        return kExitFileError;
    }
    SRunPart part;
    if (const std::optional<int> stop = ResolvePart(port, context, {}, part))
        return *stop;
    const bool wasProtected = part.part->CodeProtected(part.check.config);
    // The sequence is short and runs to its end even after a signal: an
    // erase broken off halfway helps nobody. It reads nothing back, so the
    // configuration word is read to see what it did.
    if (const std::optional<SFailure> failure = port->Unprotect(*part.part)) {
        PortSession::ReportPortFailed(failure->cause, NT("controllare il cavo e l'alimentazione del programmatore, poi "
                                                  "riprovare"));
        return kExitNoPort;
    }
    const std::string kUnchecked = fw::Tr(NT("la rimozione della protezione e` arrivata alla fine ma non e` stata "
                                             "controllata; norvik-cli probe legge la configuration word del chip"));
    if (PortSession::Stopped()) {
        Say(Text(NT("interrotto; %s"), kUnchecked.c_str()));
        return PortSession::StoppedExit();
    }
    WORD config = 0;
    const STransferResult check = ReadConfigurationWord(port, config);
    if (check.outcome != ETransferOutcome::completed)
        return ReportUnfinishedCheck(port, check, kUnchecked);
    if (part.part->CodeProtected(config))
        return Tell(port, Report(EFinding::stillProtected, {}, false, config));
    if (part.check.BlankOrEmpty())
        return Tell(port, Report(EFinding::blankOrEmptyUnprotect));
    // What it did goes to standard output, as a result.
    const SRunReport done = Report(wasProtected ? EFinding::unprotected : EFinding::notProtected, {}, false,
                                   part.check.config);
    std::printf("%s\n", FindingText(done, CliWords(port)).c_str());
    return kExitOk;
}

int CmdProbe(const Args& args, const Context& context)
{
    if (!args.empty())
        return Usage(Text(NT("probe non vuole argomenti")));
    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
    const SProbeResult r = port->Probe();
    if (!r.portFailure.empty()) {
        PortSession::ReportPortFailed(r.portFailure, kCheckConnected);
        return kExitNoPort;
    }

    std::printf("%s\n", Text(NT("Porta: %s"), port.PortName().c_str()).c_str());
    if (!r.programmerAnswered) {
        std::printf("%s\n", Text(NT("Programmatore: nessuna risposta (la linea di stato valeva %d con RB7 portato "
                                    "alto e %d con RB7 portato basso)"),
                                 r.drivenHigh, r.drivenLow)
                                .c_str());
        Say(Text(NT("nessun programmatore ha risposto; controllare il cavo, l'alimentazione del programmatore e "
                    "che NORVIK_PORT nomini la porta a cui e` collegato")));
        return kExitNoPort;
    }
    std::printf("%s\n", Text(r.released ? NT("Programmatore: risponde (la linea di stato ha seguito RB7; rilasciato, "
                                              "RB7 vale %d: il programmatore lo tiene alto)")
                                         : NT("Programmatore: risponde (la linea di stato ha seguito RB7; rilasciato, "
                                              "RB7 vale %d)"),
                             r.released)
                            .c_str());

    const bool pullsHigh = r.released != 0;
    if (r.AllZero() && !pullsHigh) {
        std::printf("%s\n", Text(NT("Chip: nessuna risposta (ogni word letta valeva 0000, anche a 0x2006), o un "
                                    "PIC16F84 o PIC16F83 protetto con ID word e configuration word 0000; la prova "
                                    "non distingue i due casi"))
                                .c_str());
        Say(Text(NT("nessun chip ha risposto; c'e` %s"), fw::Tr(kChipInSocket)));
        return kExitFileError;
    }
    if (r.AllOnes() && pullsHigh)
        std::printf("%s\n", Text(NT("Chip: ogni word letta valeva 3FFF: un chip vergine, o uno zoccolo vuoto su "
                                    "questo programmatore, che tiene alta la linea; la prova non distingue i due "
                                    "casi"))
                                .c_str());
    else
        std::printf("%s\n", Text(r.AllOnes() ? NT("Chip: presente (vergine: ogni word letta valeva 3FFF)")
                                             : NT("Chip: presente"))
                                .c_str());
    // The chip's own word names it where it can; the part named decodes.
    const std::optional<int> revision = F84aRevision(r.deviceId);
    if (revision)
        std::printf("%s\n", Text(NT("Modello: PIC16F84A, revisione %d (device ID %04X)"), *revision,
                                 unsigned(r.deviceId))
                                .c_str());
    else
        std::printf("%s\n", Text(NT("Modello: PIC16C84, PIC16F84 o PIC16F83 (nessun device ID)")).c_str());
    // A configuration word with bits clear that a PIC16C84 reads as 1 is an
    // F8x part's.
    const SPart& part = PartInfo(context.partNamed && !context.part.autoDetect ? context.part.part
                                 : revision                                    ? EPart::pic16f84a
                                 : PartInfo(EPart::pic16c84).ConfigImpossible(r.config) ? EPart::pic16f84
                                                                                        : kDefaultPart);
    std::printf("%s\n", Text(NT("Configuration word: %04X: %s (come su un %s)"), unsigned(r.config),
                             DescribeConfig(part, r.config).c_str(), part.name)
                            .c_str());
    std::printf("%s\n", Text(NT("ID words: %04X %04X %04X %04X"), unsigned(r.id[0]), unsigned(r.id[1]),
                             unsigned(r.id[2]), unsigned(r.id[3]))
                            .c_str());
    return kExitOk;
}

// ---- Comparing the chip with an image ------------------------------------

// "prog 0x0010: file 2805, chip 3FFF", the first 16, then how many more.
void PrintDifferences(const std::vector<SDifference>& differences, const char* expectedName, bool expectedFirst)
{
    static const char* const kBlock[] = {"prog", "eeprom", "id", "config"};  // as the verify errors name them
    constexpr size_t kShown = 16;
    for (size_t k = 0; k < differences.size() && k < kShown; ++k) {
        const SDifference& d = differences[k];
        const char* digits = d.block == memmap::ESection::data ? "%02X" : "%04X";
        const std::string expected = std::string(expectedName) + " " + CString::Formatted(digits, d.expected).str();
        const std::string chip = "chip " + CString::Formatted(digits, d.chip).str();
        const std::string where = d.block == memmap::ESection::config
                                      ? std::string(kBlock[int(d.block)])
                                      : CString::Formatted("%s 0x%04X", kBlock[int(d.block)], d.index).str();
        std::printf("%s: %s, %s\n", where.c_str(), (expectedFirst ? expected : chip).c_str(),
                    (expectedFirst ? chip : expected).c_str());
    }
    if (differences.size() > kShown)
        std::printf("%s\n", Text(NT("... e altre %zu"), differences.size() - kShown).c_str());
}

// Reads `request`'s blocks of the chip into `chip` and tells why not when
// that failed; the part is resolved on the way. Returns an exit status, or
// nothing when the read gave words worth comparing.
std::optional<int> ReadForComparison(PortSession& port, const Context& context, STransferRequest& request,
                                     CDeviceImage& chip, SRunPart& part)
{
    if (!port.Ready())
        return kExitNoPort;
    if (const std::optional<int> stop = ResolvePart(port, context, {}, part))
        return *stop;
    TakePart(part, request);
    request.write = false;
    ProgressBar bar(request.ProgressTotal());
    const STransferResult result = port->ReadForComparison(request, chip, bar);
    if (result.outcome != ETransferOutcome::completed)
        return ReportUnfinishedCheck(port, result, fw::Tr(NT("non si e` confrontato nulla")));
    return std::nullopt;
}

// A chip whose words read 3FFF on a programmer that holds the line high
// may be no chip at all: what the command would claim is said as a doubt.
int SayBlankOrEmpty(const PortSession& port, const std::string& what)
{
    SRunReport doubt = Report(EFinding::blankOrEmpty);
    doubt.subject = what;
    return Tell(port, doubt);
}

int CmdVerify(const Args& args, const Context& context)
{
    Request r;
    CCliImage doc;
    STransferRequest request;
    if (const std::optional<int> failed = FileRequest(args, context, "verify", false, r, doc, request))
        return *failed;
    PortSession port;
    CDeviceImage chip;
    SRunPart part;
    if (const std::optional<int> failed = ReadForComparison(port, context, request, chip, part))
        return *failed;
    // A protected chip reads its program memory and EEPROM as zeros: only
    // its ID words and configuration word can be compared.
    const bool protectedChip = part.part->CodeProtected(part.check.config);
    STransferRequest compared = request;
    if (protectedChip)
        compared.program = compared.data = false;
    const std::vector<SDifference> differences = Differences(compared, doc, chip);
    PrintDifferences(differences, fw::Tr(NT("file")), true);
    if (!differences.empty()) {
        Say(Text(fw::TrN(NT("il chip differisce da %s in %zu word"), NT("il chip differisce da %s in %zu words"),
                         differences.size()),
                 r.files[0].c_str(), differences.size()));
        if (protectedChip)
            Say(Text(NT("il chip e` protetto (configuration word %04X): la memoria di programma e l'EEPROM non si "
                        "possono rileggere; norvik-cli unprotect toglie la protezione, cancellando il chip"),
                     unsigned(part.check.config)));
        return kExitFileError;
    }
    if (protectedChip && (request.program || request.data)) {
        Say(Text(NT("il chip e` protetto (configuration word %04X): la memoria di programma e l'EEPROM si leggono "
                    "come zeri e non si sono confrontate; corrispondono a %s solo le ID word e la configuration "
                    "word. norvik-cli unprotect toglie la protezione, cancellando il chip"),
                 unsigned(part.check.config), r.files[0].c_str()));
        return kExitFileError;
    }
    if (part.check.BlankOrEmpty())
        return SayBlankOrEmpty(port, Text(NT("il chip corrisponde a %s"), r.files[0].c_str()));
    std::printf("%s\n", Text(NT("Il chip corrisponde a %s."), r.files[0].c_str()).c_str());
    return kExitOk;
}

int CmdBlank(const Args& args, const Context& context)
{
    Request r;
    if (auto e = ParseOptions(args, r, {"--blocks"}); !e.empty())
        return Usage(e);
    if (!r.files.empty())
        return Usage(Text(NT("blank non vuole file")));
    STransferRequest request = FullRequest(PartInfo(context.part.part), false);
    request.program = request.data = request.id = request.config = true;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return Usage(e);
    if (!request.AnyBlockSelected())
        return Usage(Text(NT("--blocks non sceglie alcun blocco")));
    PortSession port;
    CDeviceImage chip;
    SRunPart part;
    if (const std::optional<int> failed = ReadForComparison(port, context, request, chip, part))
        return *failed;
    if (part.part->CodeProtected(part.check.config)) {
        Say(Text(NT("il chip e` protetto (configuration word %04X), percio` non e` vergine, e la sua memoria si "
                    "legge come zeri; norvik-cli unprotect toglie la protezione, cancellando il chip"),
                 unsigned(part.check.config)));
        return kExitFileError;
    }
    const std::vector<SDifference> differences = Differences(request, ErasedImage(), chip);
    PrintDifferences(differences, fw::Tr(NT("vergine")), false);
    if (!differences.empty()) {
        Say(Text(fw::TrN(NT("il chip non e` vergine: %zu word non e` cancellata"),
                         NT("il chip non e` vergine: %zu words non sono cancellate"), differences.size()),
                 differences.size()));
        return kExitFileError;
    }
    if (part.check.BlankOrEmpty())
        return SayBlankOrEmpty(port, fw::Tr(NT("il chip si legge vergine")));
    std::printf("%s\n", Text(NT("Il chip e` vergine.")).c_str());
    return kExitOk;
}

const Command kCommands[] = {
    {"dump", NT("dump FILE.hex                 stampa l'immagine in esadecimale, con la configuration word spiegata"),
     CmdDump, true},
    {"convert", NT("convert IN.hex OUT.hex [--format inhx32|inhx8m]\n                                apre IN (INHX8M, INHX32 o INHX16) e lo salva in INHX32, il formato di Norvik, o in INHX8M"),
     CmdConvert, false},
    {"write", NT("write FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--no-auto] [--ignore-errors]\n                                scrive l'immagine nel chip, verificando ogni word; un file con righe\n                                rifiutate non si scrive, se non con --ignore-errors"),
     CmdWrite, true},
    {"verify", NT("verify FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--ignore-errors]\n                                confronta il chip con l'immagine; non programma nulla; un file con righe\n                                rifiutate non si confronta, se non con --ignore-errors"),
     CmdVerify, true},
    {"read", NT("read OUT.hex [--image IN.hex] [--blocks LIST] [--program FROM-TO] [--data FROM-TO]\n                                legge il chip (ogni blocco) in una nuova immagine (o in quella di IN) e la salva:\n                                i blocchi letti (e quelli di IN); OUT non si sostituisce con una lettura di\n                                nessun chip o di un chip protetto"),
     CmdRead, true},
    {"blank", NT("blank [--blocks LIST]         controlla che il chip sia cancellato"), CmdBlank, true},
    {"unprotect", NT("unprotect [--yes]             rimuove la protezione (cancella il chip)"), CmdUnprotect, true},
    {"probe", NT("probe                         controlla che il programmatore risponda, che ci sia un chip, e quale"),
     CmdProbe, true},
    {"batch", kBatchSynopsis, CmdBatch, true},
    {"db", kDbSynopsis, CmdDb, false},
};

void PrintHelp()
{
    std::fputs(fw::Tr(NT(
        "Uso: norvik-cli COMANDO [ARGOMENTI]\n"
        "Programma i microcontrollori PIC16C84 e simili da immagini Intel HEX.\n"
        "\n"
        "Comandi:\n")),
               stdout);
    for (const Command& c : kCommands)
        std::printf("  %s\n", fw::Tr(c.synopsis));
    std::fputs(fw::Tr(NT(
        "\n"
        "Opzioni:\n"
        "  --help     mostra questo testo (COMANDO --help: l'uso del comando)\n"
        "  --version  mostra la versione, il copyright e la licenza\n"
        "  --timing PROFILO  il ritmo dei comandi di programmazione: standard (le pause del protocollo, il\n"
        "             predefinito), fast o fast:margin=N (i ritardi minimi del chip per N, 2 se non dato);\n"
        "             NORVIK_TIMING fa lo stesso\n"
        "  --part P   il chip: auto (il predefinito: il device ID dice un PIC16F84A, l'aliasing delle word\n"
        "             un PIC16F83), 16c84, 16f84, 16f84a, 16f83; NORVIK_PART fa lo stesso\n"
        "Le opzioni si scrivono anche --opzione=valore e prima del comando.\n"
        "\n"
        "LIST e` un elenco di program,data,id,config separati da virgole; gli intervalli sono DA-A, o un solo\n"
        "indirizzo, decimali o esadecimali 0x.\n"
        "La porta si sceglie con NORVIK_PORT (non impostato: /dev/parport0; un percorso ppdev; io:0x378;\n"
        "ftdi[:OPZIONI], un adattatore USB FTDI; sim[:OPZIONI]). La lingua segue il locale;\n"
        "NORVIK_LANG=it|en la sceglie.\n"
        "\n"
        "Stato d'uscita: 0 riuscito; 1 un file non si e` potuto aprire o salvare o l'uscita scrivere, un errore\n"
        "in verifica, nessun chip ha risposto, un chip protetto letto, o unprotect non confermato o non\n"
        "riuscito; 2 errore d'uso; 3 nessun accesso alla porta, la porta non risponde, un valore di\n"
        "NORVIK_PORT, del ritmo o del chip errato, o nessun programmatore ha risposto; 128 + N fermato dal\n"
        "segnale N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT).\n")),
               stdout);
}

int RunCommand(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and the save says so,
    // instead of the process being killed mid-save; a signal that ends the
    // tool mid-save leaves no temporary file.
    fw::InstallSaveSignals();
    // --option=value is --option value.
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t equals = a.find('=');
        if (a.starts_with("--") && equals != std::string::npos) {
            args.push_back(a.substr(0, equals));
            args.push_back(a.substr(equals + 1));
        } else {
            args.push_back(a);
        }
    }
    // The global options may come before the command too: the command is
    // the first word that is neither one of them nor its value.
    auto first = args.begin();
    while (first != args.end() && (*first == "--timing" || *first == "--part"))
        first = first + 1 == args.end() ? args.end() : first + 2;
    if (first == args.end())
        return Usage(Text(NT("nessun comando")));
    const std::string name = *first;
    args.erase(first);
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp();
        return kExitOk;
    }
    if (name == "--version") {
        std::printf("norvik-cli %s\n%s\n%s\n", kNorvikVersion, kNorvikCopyright,
                    Text(NT("Licenza %s: GNU GPL versione 3 o successiva <https://www.gnu.org/licenses/gpl-3.0.html>"),
                         kNorvikLicence)
                        .c_str());
        return kExitOk;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (name == c.name)
            command = &c;
    if (!command)
        return Usage(Text(NT("comando sconosciuto '%s'"), name.c_str()));
    // COMMAND --help: that command's usage.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::printf("%s\n  norvik-cli %s\n", fw::Tr(NT("Uso:")), fw::Tr(command->synopsis));
        return kExitOk;
    }
    if (auto t = std::find(args.begin(), args.end(), "--timing"); t != args.end()) {
        if (t + 1 == args.end())
            return Usage(Text(NT("--timing vuole un profilo: standard, fast o fast:margin=N")));
        // Applied here, before any port use; a bad one is a wrong command
        // line, told with what is accepted.
        if (const std::string e = ApplyTimingProfile(*(t + 1)); !e.empty()) {
            std::fprintf(stderr, "norvik-cli: --timing %s: %s\n", (t + 1)->c_str(), e.c_str());
            return kExitUsage;
        }
        // The option replaces the environment's profile, so a stale or bad
        // NORVIK_TIMING cannot stop a command that names its own.
        unsetenv("NORVIK_TIMING");
        args.erase(t, t + 2);
    }
    // The part: --part beats NORVIK_PART; a bad one stops the command
    // before any port traffic, as a bad timing does.
    Context context;
    std::optional<std::string> partText;
    std::string partSource;
    if (const char* env = std::getenv("NORVIK_PART"); env && *env) {
        partText = env;
        partSource = std::string("NORVIK_PART=") + env;
    }
    if (auto t = std::find(args.begin(), args.end(), "--part"); t != args.end()) {
        if (t + 1 == args.end())
            return Usage(Text(NT("--part vuole un chip: %s"), kAcceptedParts));
        if (!command->takesPart)
            return Usage(Text(NT("%s non vuole --part"), name.c_str()));
        partText = *(t + 1);
        partSource = "--part " + *(t + 1);
        args.erase(t, t + 2);
    }
    if (partText) {
        const std::optional<SPartChoice> choice = ParsePart(*partText);
        if (!choice) {
            Say(Text(NT("%s: non e` un chip; usare %s"), partSource.c_str(), kAcceptedParts));
            return kExitNoPort;
        }
        context.part = *choice;
        context.partNamed = true;
    }
    int status = command->run(args, context);
    // A signal that came in the last word or a command's final check was
    // taken after the work was done; the run still ends as it asked, 128 +
    // its number, as every stopped run does.
    if (TransferStopRequested() && status < 128) {
        const int signal = TransferStopSignal() ? TransferStopSignal() : SIGINT;
        Say(Text(NT("interrotto dal segnale %d quando il comando era alla fine; cio` che ha detto sopra vale"),
                 signal));
        status = CStopOnSignals::ExitStatus(signal);
    }
    // The port is given back as the command ends; a simulated chip that its
    // file could not keep fails a command that had succeeded.
    return CProgrammerSession::TakeCloseFailure() && status == kExitOk ? kExitNoPort : status;
}

} // namespace

int RunCli(int argc, char** argv)
{
    // One language a run: NORVIK_LANG, the window's settings key, the locale.
    if (const std::string badLanguage = InstallProgramLanguage(); !badLanguage.empty())
        Say(Text(kBadLanguageFormat, badLanguage.c_str()));
    // The boxes of the document and the framework (a file that cannot be
    // opened, rejected lines) are told as the tool's own lines.
    const fw::ScopedHook<SetMessageBoxHandler> asLines([](const MessageBoxRequest& box) {
        Say(ToTerminal(box.text.str()));
        return UnattendedAnswer(box.type);
    });
    const int status = RunCommand(argc, argv);
    // What a command printed must have reached its reader: a full disk
    // behind standard output is a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Say(Text(NT("scrivere l'uscita non e` riuscito (%s)"), std::strerror(errno)));
        return status == kExitOk ? kExitFileError : status;
    }
    return status;
}
