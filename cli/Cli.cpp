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

#include <unistd.h>

#include "cli/Batch.h"
#include "cli/CliContext.h"
#include "framework/CDialog.h"
#include "framework/Clock.h"
#include "framework/ParseNumber.h"
#include "framework/SaveSignals.h"
#include "image/ImageDump.h"
#include "port/Port.h"
#include "programmer/CodeProtection.h"
#include "programmer/GiveIoLoader.h"
#include "programmer/Parts.h"
#include "programmer/Probe.h"
#include "programmer/SerialLink.h"
#include "programmer/StopRequest.h"
#include "programmer/Timing.h"
#include "programmer/Transfer.h"
#include "resources/Resource.h"
#include "resources/Texts.h"
#include "ui/NorvikDoc.h"

namespace {

struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const Args& args, const Context& context);
    bool takesPart;
};

int Usage(const char* message)
{
    std::fprintf(stderr, "norvik-cli: %s (see norvik-cli --help)\n", message);
    return kExitUsage;
}

// Opens through the document's own open sequence, so the load warning and
// any file error reach stderr as the program would show them.
bool OpenImage(CNorvikDoc& doc, const std::string& path)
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
        return Usage("dump takes one file: norvik-cli dump FILE.hex");
    CNorvikDoc doc;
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
    std::printf(" %s: %s\n", part.name, part.DescribeConfig(doc.m_wConfig).c_str());
    std::printf("loaded:%s%s%s%s\n", doc.m_bProgramLoaded ? " program" : "", doc.m_bDataLoaded ? " data" : "",
                doc.m_bIdLoaded ? " id" : "", doc.m_bConfigLoaded ? " config" : "");
    return kExitOk;
}

int CmdConvert(const Args& args, const Context&)
{
    if (args.size() != 2)
        return Usage("convert takes two files: norvik-cli convert IN.hex OUT.hex");
    CNorvikDoc doc;
    if (!OpenImage(doc, args[0]))
        return kExitFileError;
    return doc.OnSaveDocument(args[1].c_str()) ? kExitOk : kExitFileError;
}

// ---- Programming commands -------------------------------------------------

// The advice after a port that fails before any transfer began.
const char kCheckConnected[] = "check that the programmer is connected and powered";

// Port access for one command: the loader, the lines idle as at program
// start and at the end, and SIGINT, SIGTERM, SIGHUP and SIGQUIT turned into
// a stop at the next word boundary.
class PortSession {
public:
    PortSession()
    {
        fw::LowerTimerSlack();
        if (!m_loader.m_bReady) {
            // The loader has already said why on stderr. A bad NORVIK_PORT or
            // NORVIK_TIMING value is told by that line alone; the driver
            // text is for a port that could not be had.
            if (!m_loader.BadSetting())
                FwMessageBox(nullptr, kDriverErrorText, "Errore", MB_OK | MB_ICONERROR);
            return;
        }
        m_signals.emplace();
        m_binding.emplace(m_loader.Device());
        SetIdleLines();
        // A device that opened but refuses its first write is no port either.
        if (PortFailed()) {
            ReportPortFailed(PortFailure(), kCheckConnected);
            m_failed = true;
        }
    }
    ~PortSession()
    {
        if (m_binding)
            SetIdleLines();
    }
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    bool Ready() const { return m_loader.m_bReady && !m_failed; }
    std::string PortName() const { return m_loader.PortName(); }
    CPortDevice& Device() const { return *m_loader.Device(); }

    static void ReportPortFailure(const std::string& text) { std::fprintf(stderr, "norvik-cli: %s\n", text.c_str()); }
    // A port failure outside a transfer: the device's cause, then `advice`.
    static void ReportPortFailed(const std::string& failure, const char* advice)
    {
        ReportPortFailure("the port failed: " + failure + "; " + advice);
    }

    // A stop a signal asked for, and its exit status (128 + the signal).
    static bool Stopped() { return TransferStopRequested(); }
    static int StoppedExit() { return CStopOnSignals::ExitStatus(TransferStopSignal() ? TransferStopSignal() : SIGINT); }

private:
    CGiveIoLoader m_loader;
    std::optional<CStopOnSignals> m_signals;
    // The lines set idle at the start and the end, on this thread.
    std::optional<CPortBinding> m_binding;
    bool m_failed = false;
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
        std::fprintf(stderr, "%s: %s\n", static_cast<LPCTSTR>(AfxGetAppName()),
                     static_cast<LPCTSTR>(CString::Formatted(kVerifyErrorFormats[int(block)], index)));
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
            return "unknown option '" + a + "'";
        if (a == "--no-auto") { r.noAuto = true; continue; }
        if (a == "--yes") { r.yes = true; continue; }
        if (i + 1 >= args.size())
            return a + " needs a value";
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
            else return "unknown block '" + b + "' in --blocks; use program,data,id,config";
        }
    }
    auto range = [](const std::optional<std::string>& text, UINT max, UINT& from, UINT& to) -> std::string {
        if (!text)
            return {};
        const size_t dash = text->find('-');
        const auto a = fw::ParseDecimalOrHex(text->substr(0, dash));
        const auto b = dash == std::string::npos ? a : fw::ParseDecimalOrHex(text->substr(dash + 1));
        if (!a || !b)
            return "'" + *text + "' is not a range FROM-TO of numbers (decimal or 0x-hex)";
        if (*a > max || *b > max)
            return CString::Formatted(kPromptRangeUIntFmt, 0u, max).str();
        from = *a;
        to = *b;
        return {};
    };
    if (auto e = range(r.program, programLast, t.progFrom, t.progTo); !e.empty())
        return e;
    if (auto e = range(r.data, memmap::kDataLast, t.dataFrom, t.dataTo); !e.empty())
        return e;
    if (!t.RangesInOrder())
        return kRangeErrorText;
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

// The part the command works with: the one named, or with auto the one the
// device ID tells (one more stay in program/verify mode), said in a line.
// Nothing when the port failed meanwhile (told already).
std::optional<SPart> ResolvePart(PortSession& port, const Context& context)
{
    if (!context.part.autoDetect)
        return PartInfo(context.part.part);
    const SDeviceIdRead read = ReadDeviceId(port.Device());
    if (!read.portFailure.empty()) {
        PortSession::ReportPortFailed(read.portFailure, kCheckConnected);
        return std::nullopt;
    }
    if (const std::optional<int> revision = F84aRevision(read.id)) {
        std::fprintf(stderr, "norvik-cli: part: PIC16F84A, revision %d (device ID %04X)\n", *revision,
                     unsigned(read.id));
        return PartInfo(EPart::pic16f84a);
    }
    std::fprintf(stderr, "norvik-cli: part: PIC16C84 (no device ID, %04X, at 0x2006; a PIC16F84 or PIC16F83 "
                         "takes --part)\n", unsigned(read.id));
    return PartInfo(EPart::pic16c84);
}

// Runs the engine with a progress bar, a signal stopping it at a word.
STransferResult RunEngine(PortSession& port, const STransferRequest& request, CDeviceImage& image)
{
    ProgressBar bar(request.ProgressTotal());
    return RunTransfer(port.Device(), request, image, bar);
}

// What a run that read only ones on a port whose status line did not
// follow RB7 tells: nothing is connected; then `consequence`.
void ReportNoProgrammer(const PortSession& port, const std::string& consequence)
{
    PortSession::ReportPortFailure("no programmer answered on " + port.PortName() +
                                   ": every word read as all ones and the status line did not follow RB7; check "
                                   "the cable, the programmer's power, and that NORVIK_PORT names the port it is "
                                   "on; " + consequence);
}

// The report of a transfer the port broke off.
std::string PortFailureReport(const STransferResult& result)
{
    return CString::Formatted("the port failed: %s. The transfer stopped after %d words; check the programmer's "
                              "cable and power, then run it again",
                              result.portFailure.c_str(), result.done)
        .str();
}

// The request "Scrivi..." opens with, the blocks the file supplies, then the
// command's options; for `what` ("write", "verify"). An error text, or empty.
std::string FileRequest(const Args& args, const Context& context, const char* what, bool write, Request& r,
                        CNorvikDoc& doc, STransferRequest& request, int& status)
{
    status = kExitUsage;
    const std::vector<std::string> allowed =
        write ? std::vector<std::string>{"--blocks", "--program", "--data", "--no-auto"}
              : std::vector<std::string>{"--blocks", "--program", "--data"};
    if (auto e = ParseOptions(args, r, allowed); !e.empty())
        return e;
    if (r.files.size() != 1)
        return std::string(what) + " takes one file: norvik-cli " + what + " FILE.hex [options]";
    if (!OpenImage(doc, r.files[0])) {
        status = kExitFileError;
        return "-";
    }
    // With auto the part is known only at the port: ranges as on the default.
    request = FullRequest(PartInfo(context.part.part), write);
    request.program = doc.m_bProgramLoaded;
    request.data = doc.m_bDataLoaded;
    request.id = doc.m_bIdLoaded;
    request.config = doc.m_bConfigLoaded;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return e;
    if (!request.AnyBlockSelected())
        return r.files[0] + " supplies no block to " + what + "; choose some with --blocks";
    return {};
}

int CmdWrite(const Args& args, const Context& context)
{
    Request r;
    CNorvikDoc doc;
    STransferRequest request;
    int status = kExitOk;
    if (const std::string e = FileRequest(args, context, "write", true, r, doc, request, status); !e.empty())
        return e == "-" ? status : Usage(e.c_str());
    // A small chip aliases addresses past its end onto its first words: a
    // program word there would silently overwrite them, and verify.
    const SPart& named = PartInfo(context.part.part);
    if (const std::optional<int> address = FirstWordPastTheEnd(named, doc);
        address && request.program && !context.part.autoDetect)
        return Usage(CString::Formatted("%s holds program word 0x%04X (%04X), past the %s's %d words; it would land "
                                        "on word 0x%04X, so nothing was written",
                                        r.files[0].c_str(), *address, unsigned(doc.m_wProgram[*address]),
                                        named.name, named.programWords, *address % named.programWords));

    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
    if (!ResolvePart(port, context))
        return kExitNoPort;
    const STransferResult result = RunEngine(port, request, doc);
    if (result.outcome == ETransferOutcome::portFailed) {
        // The counts would claim words the port may never have carried.
        PortSession::ReportPortFailure(PortFailureReport(result));
        return kExitNoPort;
    }
    if (result.outcome == ETransferOutcome::noProgrammer) {
        ReportNoProgrammer(port, "nothing was written");
        return kExitNoPort;
    }
    std::string counts = CString::Formatted(kWriteResultFormat, result.Written(), result.unchanged).str();
    counts.erase(std::remove(counts.begin(), counts.end(), '\r'), counts.end());
    std::printf("%s\n", counts.c_str());
    switch (result.outcome) {
    case ETransferOutcome::completed: return kExitOk;
    case ETransferOutcome::stopped:
        std::fprintf(stderr, "norvik-cli: interrupted; the chip is only partly written, write it again\n");
        return PortSession::StoppedExit();
    default:  // the verify error has been told
        if (result.done == 0)
            std::fprintf(stderr, "norvik-cli: not even the first word verified; norvik-cli probe checks the cable, "
                                 "the programmer and the chip\n");
        return kExitFileError;
    }
}

// The configuration word, read in a run of its own: program/verify mode
// entered, the word read, the lines idle. `config` is set only when the run
// completed; otherwise the result tells why it did not.
STransferResult ReadConfigurationWord(PortSession& port, WORD& config)
{
    CDeviceImage scratch;
    STransferRequest request;
    request.config = true;
    ProgressBar quiet(0);
    const STransferResult result = RunTransfer(port.Device(), request, scratch, quiet);
    if (result.outcome == ETransferOutcome::completed)
        config = scratch.m_wConfig;
    return result;
}

// Tells why a run of a command's own (after its transfer) did not complete:
// a stop, a port failure or no programmer, then `consequence`. Returns the
// exit status.
int ReportUnfinishedCheck(const PortSession& port, const STransferResult& result, const std::string& consequence)
{
    switch (result.outcome) {
    case ETransferOutcome::stopped:
        std::fprintf(stderr, "norvik-cli: interrupted; %s\n", consequence.c_str());
        return PortSession::StoppedExit();
    case ETransferOutcome::noProgrammer:
        ReportNoProgrammer(port, consequence);
        return kExitNoPort;
    default:
        PortSession::ReportPortFailure(PortFailureReport(result) + "; " + consequence);
        return kExitNoPort;
    }
}

// TRUE when every word the request read is 0. A chip never reads so: its
// configuration word's unimplemented bits read as 1. An empty socket on a
// status line that falls low does.
bool EveryWordReadIsZero(const STransferRequest& r, const CDeviceImage& image)
{
    auto zero = [](const WORD* words, UINT from, UINT to) {
        return std::all_of(words + from, words + to + 1, [](WORD w) { return w == 0; });
    };
    return (!r.program || zero(image.m_wProgram, r.progFrom, r.progTo)) &&
           (!r.data || zero(image.m_wData, r.dataFrom, r.dataTo)) &&
           (!r.id || zero(image.m_wId, 0, memmap::kIdWords - 1)) && (!r.config || image.m_wConfig == 0);
}

// What to check when no chip answered, after "is there ".
const char kChipInSocket[] = "a chip in the socket, the right way round?";

int CmdRead(const Args& args, const Context& context)
{
    Request r;
    if (auto e = ParseOptions(args, r, {"--blocks", "--program", "--data", "--image"}); !e.empty())
        return Usage(e.c_str());
    if (r.files.size() != 1)
        return Usage("read takes one output file: norvik-cli read OUT.hex [options]");
    CNorvikDoc doc;
    if (r.image ? !OpenImage(doc, *r.image) : !doc.OnNewDocument())
        return kExitFileError;

    // Every block, so that a backup restores the chip it came from; then
    // the options.
    STransferRequest request = FullRequest(PartInfo(context.part.part), false);
    request.program = request.data = request.id = request.config = true;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return Usage(e.c_str());
    if (!request.AnyBlockSelected())
        return Usage("--blocks selects no block");

    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
    const std::optional<SPart> part = ResolvePart(port, context);
    if (!part)
        return kExitNoPort;
    request.programWords = part->programWords;
    const STransferResult result = RunEngine(port, request, doc);
    const std::string notWritten = r.files[0] + " was not written";
    if (result.outcome == ETransferOutcome::stopped) {
        std::fprintf(stderr, "norvik-cli: interrupted; the read was not finished and %s\n", notWritten.c_str());
        return PortSession::StoppedExit();
    }
    if (result.outcome != ETransferOutcome::completed)
        return ReportUnfinishedCheck(port, result, notWritten);

    // An empty socket reads as zeros, and so does the program memory of a
    // code-protected chip; the configuration word, which no chip reads as
    // 0, decides, read once more when the request left it out.
    std::optional<WORD> config;
    if (request.config)
        config = doc.m_wConfig;
    const bool allZero = EveryWordReadIsZero(request, doc);
    if (!request.config && (allZero || (request.program && EveryWordReadIsZero({.program = true,
                                                                               .progFrom = request.progFrom,
                                                                               .progTo = request.progTo},
                                                                              doc)))) {
        WORD word = 0;
        const STransferResult check = ReadConfigurationWord(port, word);
        if (check.outcome != ETransferOutcome::completed)
            return ReportUnfinishedCheck(port, check, notWritten);
        config = word;
    }
    if (PortSession::Stopped()) {
        std::fprintf(stderr, "norvik-cli: interrupted; %s\n", notWritten.c_str());
        return PortSession::StoppedExit();
    }
    // What was read is saved either way: nothing is lost.
    if (!doc.OnSaveDocument(r.files[0].c_str()))
        return kExitFileError;
    // A signal during the save let it finish whole; the command still ends
    // as the signal asked.
    if (PortSession::Stopped()) {
        std::fprintf(stderr, "norvik-cli: interrupted; %s was saved in full first\n", r.files[0].c_str());
        return PortSession::StoppedExit();
    }
    if (allZero && config == WORD(0)) {
        std::fprintf(stderr, "norvik-cli: no chip answered: every word read as 0. Is there %s %s holds what was read\n",
                     kChipInSocket, r.files[0].c_str());
        return kExitFileError;
    }
    if (config && *config != 0 && part->CodeProtected(*config)) {
        std::fprintf(stderr, "norvik-cli: the chip is code-protected (configuration word %04X), so its memory reads "
                             "as zeros; norvik-cli unprotect removes the protection, erasing the chip. %s holds what "
                             "was read\n", unsigned(*config), r.files[0].c_str());
        return kExitFileError;
    }
    return kExitOk;
}

// Asks the question on the terminal, "caption: text [y/N] "; anything but
// y/yes, or no terminal answer at all, is No.
bool AskOnTerminal(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s [y/N] ", caption, text);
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
        return Usage(e.c_str());
    if (!r.files.empty())
        return Usage("unprotect takes no file");

    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
    if (!r.yes && !AskOnTerminal("Attenzione", kUnprotectQuestion)) {
        if (PortSession::Stopped()) {
            std::fprintf(stderr, "norvik-cli: interrupted; the chip was not touched\n");
            return PortSession::StoppedExit();
        }
        std::fprintf(stderr, "norvik-cli: not confirmed; the chip was not touched\n");
        return kExitFileError;
    }
    const std::optional<SPart> part = ResolvePart(port, context);
    if (!part)
        return kExitNoPort;
    // The sequence is short and runs to its end even after a signal: an
    // erase broken off halfway helps nobody. It reads nothing back, so the
    // configuration word is read to see what it did.
    if (const std::string failure = RemoveCodeProtection(port.Device()); !failure.empty()) {
        PortSession::ReportPortFailed(failure, "check the programmer's cable and power, then run it again");
        return kExitNoPort;
    }
    const char kUnchecked[] = "the protection removal ran to its end but was not checked; norvik-cli probe reads "
                              "the chip's configuration word";
    if (PortSession::Stopped()) {
        std::fprintf(stderr, "norvik-cli: interrupted; %s\n", kUnchecked);
        return PortSession::StoppedExit();
    }
    WORD config = 0;
    const STransferResult check = ReadConfigurationWord(port, config);
    if (check.outcome != ETransferOutcome::completed)
        return ReportUnfinishedCheck(port, check, kUnchecked);
    if (config == 0) {
        std::fprintf(stderr, "norvik-cli: no chip answered: the configuration word read as 0. Is there %s\n",
                     kChipInSocket);
        return kExitFileError;
    }
    if (part->CodeProtected(config)) {
        std::fprintf(stderr, "norvik-cli: the chip is still code-protected (configuration word %04X); check the "
                             "programming voltage and run unprotect again\n", unsigned(config));
        return kExitFileError;
    }
    std::printf("Code protection removed; the chip is erased.\n");
    return kExitOk;
}

int CmdProbe(const Args& args, const Context& context)
{
    if (!args.empty())
        return Usage("probe takes no argument");
    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
    const SProbeResult r = ProbeProgrammer(port.Device());
    if (!r.portFailure.empty()) {
        PortSession::ReportPortFailed(r.portFailure, kCheckConnected);
        return kExitNoPort;
    }

    std::printf("Port: %s\n", port.PortName().c_str());
    if (!r.programmerAnswered) {
        std::printf("Programmer: nothing answered (the status line read %d with RB7 driven high and %d with it "
                    "driven low)\n", r.drivenHigh, r.drivenLow);
        std::fprintf(stderr, "norvik-cli: no programmer answered; check the cable, the programmer's power, and "
                             "that NORVIK_PORT names the port it is on\n");
        return kExitNoPort;
    }
    std::printf("Programmer: answered (the status line followed RB7; released, RB7 reads %d%s)\n", r.released,
                r.released ? ": the programmer pulls it high" : "");

    const bool pullsHigh = r.released != 0;
    if (r.AllZero() && !pullsHigh) {
        std::printf("Chip: none answered (every word read 0000)\n");
        std::fprintf(stderr, "norvik-cli: no chip answered; is there %s\n", kChipInSocket);
        return kExitFileError;
    }
    if (r.AllOnes() && pullsHigh)
        std::printf("Chip: every word read 3FFF: a blank chip, or an empty socket on this programmer, which pulls "
                    "the line high; the probe cannot tell which\n");
    else
        std::printf("Chip: present%s\n", r.AllOnes() ? " (blank: every word read 3FFF)" : "");
    // The chip's own word names it where it can; the part named decodes.
    const std::optional<int> revision = F84aRevision(r.deviceId);
    if (revision)
        std::printf("Part: PIC16F84A, revision %d (device ID %04X)\n", *revision, unsigned(r.deviceId));
    else
        std::printf("Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)\n");
    const SPart& part = PartInfo(context.partNamed && !context.part.autoDetect ? context.part.part
                                 : revision                                    ? EPart::pic16f84a
                                                                               : kDefaultPart);
    std::printf("Configuration word: %04X: %s (as on a %s)\n", unsigned(r.config),
                part.DescribeConfig(r.config).c_str(), part.name);
    std::printf("ID words: %04X %04X %04X %04X\n", unsigned(r.id[0]), unsigned(r.id[1]), unsigned(r.id[2]),
                unsigned(r.id[3]));
    return kExitOk;
}

// ---- Comparing the chip with an image ------------------------------------

// A word of the chip that is not what it should be.
struct SDifference {
    memmap::ESection block;
    int index;
    WORD expected, chip;
};

// The words of `request`'s blocks in which `chip` is not `expected` as the
// chip keeps it: 14 bits of a program or ID word, the EEPROM's 8, the
// configuration word with the part's unimplemented bits read as 1.
std::vector<SDifference> Differences(const STransferRequest& request, const SPart& part, const CDeviceImage& expected,
                                     const CDeviceImage& chip)
{
    using memmap::ESection;
    std::vector<SDifference> out;
    auto walk = [&](bool on, ESection block, UINT from, UINT to, WORD mask) {
        const WORD* e = expected.Words(block);
        const WORD* c = chip.Words(block);
        for (UINT i = from; on && i <= to; ++i)
            if ((e[i] & mask) != (c[i] & mask))
                out.push_back({block, int(i), WORD(e[i] & mask), WORD(c[i] & mask)});
    };
    walk(request.program, ESection::program, request.progFrom, request.progTo, 0x3FFF);
    walk(request.data, ESection::data, request.dataFrom, request.dataTo, 0x00FF);
    walk(request.id, ESection::id, 0, memmap::kIdWords - 1, 0x3FFF);
    if (request.config && part.ChipConfig(expected.m_wConfig) != (chip.m_wConfig & 0x3FFF))
        out.push_back({ESection::config, 0, part.ChipConfig(expected.m_wConfig), WORD(chip.m_wConfig & 0x3FFF)});
    return out;
}

// "prog 0x0010: file 2805, chip 3FFF", the first 16, then how many more.
void PrintDifferences(const std::vector<SDifference>& differences, const char* expectedName, bool expectedFirst)
{
    static const char* const kBlock[] = {"prog", "eeprom", "id", "config"};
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
        std::printf("... and %zu more\n", differences.size() - kShown);
}

// Reads `request`'s blocks of the chip into `chip` and tells why not when
// that failed; the part is resolved on the way. Returns an exit status, or
// nothing when the read gave words worth comparing.
std::optional<int> ReadForComparison(PortSession& port, const Context& context, STransferRequest& request,
                                     CDeviceImage& chip, std::optional<SPart>& part)
{
    if (!port.Ready())
        return kExitNoPort;
    part = ResolvePart(port, context);
    if (!part)
        return kExitNoPort;
    request.programWords = part->programWords;
    request.write = false;
    const STransferResult result = RunEngine(port, request, chip);
    if (result.outcome != ETransferOutcome::completed)
        return ReportUnfinishedCheck(port, result, "nothing was compared");
    // An empty socket reads as zeros; the configuration word decides.
    if (EveryWordReadIsZero(request, chip)) {
        WORD config = 0;
        if (request.config)
            config = chip.m_wConfig;
        else if (const STransferResult check = ReadConfigurationWord(port, config);
                 check.outcome != ETransferOutcome::completed)
            return ReportUnfinishedCheck(port, check, "nothing was compared");
        if (config == 0) {
            std::fprintf(stderr, "norvik-cli: no chip answered: every word read as 0. Is there %s\n", kChipInSocket);
            return kExitFileError;
        }
    }
    return std::nullopt;
}

int CmdVerify(const Args& args, const Context& context)
{
    Request r;
    CNorvikDoc doc;
    STransferRequest request;
    int status = kExitOk;
    if (const std::string e = FileRequest(args, context, "verify", false, r, doc, request, status); !e.empty())
        return e == "-" ? status : Usage(e.c_str());
    PortSession port;
    CDeviceImage chip;
    std::optional<SPart> part;
    if (const std::optional<int> failed = ReadForComparison(port, context, request, chip, part))
        return *failed;
    const std::vector<SDifference> differences = Differences(request, *part, doc, chip);
    PrintDifferences(differences, "file", true);
    if (!differences.empty()) {
        std::fprintf(stderr, "norvik-cli: the chip differs from %s in %zu words\n", r.files[0].c_str(),
                     differences.size());
        return kExitFileError;
    }
    std::printf("The chip matches %s.\n", r.files[0].c_str());
    return kExitOk;
}

int CmdBlank(const Args& args, const Context& context)
{
    Request r;
    if (auto e = ParseOptions(args, r, {"--blocks"}); !e.empty())
        return Usage(e.c_str());
    if (!r.files.empty())
        return Usage("blank takes no file");
    STransferRequest request = FullRequest(PartInfo(context.part.part), false);
    request.program = request.data = request.id = request.config = true;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return Usage(e.c_str());
    if (!request.AnyBlockSelected())
        return Usage("--blocks selects no block");
    PortSession port;
    CDeviceImage chip;
    std::optional<SPart> part;
    if (const std::optional<int> failed = ReadForComparison(port, context, request, chip, part))
        return *failed;
    // An erased chip: every word all ones, the EEPROM's bytes FF.
    CDeviceImage erased;
    std::fill(std::begin(erased.m_wId), std::end(erased.m_wId), memmap::kBlankProgramWord);
    erased.m_wConfig = memmap::kBlankProgramWord;
    const std::vector<SDifference> differences = Differences(request, *part, erased, chip);
    PrintDifferences(differences, "blank", false);
    if (!differences.empty()) {
        std::fprintf(stderr, "norvik-cli: the chip is not blank: %zu words are not erased\n", differences.size());
        return kExitFileError;
    }
    std::printf("The chip is blank.\n");
    return kExitOk;
}

const Command kCommands[] = {
    {"dump", "dump FILE.hex                 print the image as a hex dump, the configuration word decoded",
     CmdDump, true},
    {"convert", "convert IN.hex OUT.hex        open IN and save it in Norvik's layout", CmdConvert, false},
    {"write", "write FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--no-auto]\n"
              "                                write the image into the chip, verifying every word",
     CmdWrite, true},
    {"verify", "verify FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO]\n"
               "                                compare the chip with the image; programs nothing",
     CmdVerify, true},
    {"read", "read OUT.hex [--image IN.hex] [--blocks LIST] [--program FROM-TO] [--data FROM-TO]\n"
             "                                read the chip (every block) into a new image (or IN's) and save it",
     CmdRead, true},
    {"blank", "blank [--blocks LIST]         check that the chip is erased", CmdBlank, true},
    {"unprotect", "unprotect [--yes]             remove code protection (erases the chip)", CmdUnprotect, true},
    {"probe", "probe                         check that the programmer answers, a chip is in it, and which",
     CmdProbe, true},
    {"batch", kBatchSynopsis, CmdBatch, true},
};

void PrintHelp()
{
    std::printf("Usage: norvik-cli COMMAND [ARGS]\n"
                "Programs PIC16C84-class microcontrollers from Intel HEX images.\n\nCommands:\n");
    for (const Command& c : kCommands)
        std::printf("  %s\n", c.synopsis);
    std::printf("\nOptions:\n"
                "  --help     show this text\n"
                "  --version  show the version\n"
                "  --timing PROFILE  pace the programming commands: standard (the protocol's pauses, the\n"
                "             default), fast or fast:margin=N (the chip's minimum delays times N, 2 by default);\n"
                "             NORVIK_TIMING sets the same\n"
                "  --part P   the chip: 16c84 (the default), 16f84, 16f84a, 16f83, or auto (the device ID tells\n"
                "             a PIC16F84A from the others); NORVIK_PART sets the same\n"
                "\nLIST is a comma list of program,data,id,config; ranges are FROM-TO, or one address, in decimal\n"
                "or 0x-hex.\n"
                "The port is chosen by NORVIK_PORT (unset: /dev/parport0; a ppdev path; io:0x378; sim[:OPTIONS]).\n"
                "\nExit status: 0 success; 1 a file could not be opened or saved or standard output written, a\n"
                "verify error, no chip answered, a code-protected chip read, or unprotect not confirmed or not done;\n"
                "2 usage error; 3 no port access, the port failed, a bad NORVIK_PORT or timing value, or no\n"
                "programmer answered; 128 + N stopped by signal N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT).\n");
}

int RunCommand(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and the save says so,
    // instead of the process being killed mid-save; a signal that ends the
    // tool mid-save leaves no temporary file.
    fw::InstallSaveSignals();
    Args args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty())
        return Usage("no command given");
    const std::string name = args.front();
    args.erase(args.begin());
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp();
        return kExitOk;
    }
    if (name == "--version") {
        std::printf("norvik %s\n", kNorvikVersion);
        return kExitOk;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (name == c.name)
            command = &c;
    if (!command)
        return Usage(("unknown command '" + name + "'").c_str());
    if (auto t = std::find(args.begin(), args.end(), "--timing"); t != args.end()) {
        if (t + 1 == args.end())
            return Usage("--timing needs a profile: standard, fast or fast:margin=N");
        // Applied here, before any port use; a bad one stops the command as
        // a bad NORVIK_TIMING does.
        if (const std::string e = ApplyTimingProfile(*(t + 1)); !e.empty()) {
            std::fprintf(stderr, "norvik-cli: --timing %s: %s\n", (t + 1)->c_str(), e.c_str());
            return kExitNoPort;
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
            return Usage((std::string("--part needs a part: ") + kAcceptedParts).c_str());
        if (!command->takesPart)
            return Usage((name + " takes no --part").c_str());
        partText = *(t + 1);
        partSource = "--part " + *(t + 1);
        args.erase(t, t + 2);
    }
    if (partText) {
        const std::optional<SPartChoice> choice = ParsePart(*partText);
        if (!choice) {
            std::fprintf(stderr, "norvik-cli: %s: not a part; use %s\n", partSource.c_str(), kAcceptedParts);
            return kExitNoPort;
        }
        context.part = *choice;
        context.partNamed = true;
    }
    const int status = command->run(args, context);
    // The port is given back as the command ends; a simulated chip that its
    // file could not keep fails a command that had succeeded.
    return CGiveIoLoader::TakeReleaseFailure() && status == kExitOk ? kExitNoPort : status;
}

} // namespace

int RunCli(int argc, char** argv)
{
    const int status = RunCommand(argc, argv);
    // What a command printed must have reached its reader: a full disk
    // behind standard output is a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "norvik-cli: writing the output failed (%s)\n", std::strerror(errno));
        return status == kExitOk ? kExitFileError : status;
    }
    return status;
}
