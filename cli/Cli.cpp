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

#include "framework/CDialog.h"
#include "framework/Clock.h"
#include "framework/ParseNumber.h"
#include "image/ImageDump.h"
#include "port/Port.h"
#include "programmer/CodeProtection.h"
#include "programmer/GiveIoLoader.h"
#include "programmer/Probe.h"
#include "programmer/SerialLink.h"
#include "programmer/StopRequest.h"
#include "programmer/Timing.h"
#include "programmer/Transfer.h"
#include "resources/Resource.h"
#include "resources/Texts.h"
#include "ui/NorvikDoc.h"

namespace {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const Args& args);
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

int CmdDump(const Args& args)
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
    std::printf("loaded:%s%s%s%s\n", doc.m_bProgramLoaded ? " program" : "", doc.m_bDataLoaded ? " data" : "",
                doc.m_bIdLoaded ? " id" : "", doc.m_bConfigLoaded ? " config" : "");
    return kExitOk;
}

int CmdConvert(const Args& args)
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
    if (auto e = range(r.program, memmap::kProgramLast, t.progFrom, t.progTo); !e.empty())
        return e;
    if (auto e = range(r.data, memmap::kDataLast, t.dataFrom, t.dataTo); !e.empty())
        return e;
    if (!t.RangesInOrder())
        return kRangeErrorText;
    if (r.noAuto)
        t.autoSkip = false;
    return {};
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

int CmdWrite(const Args& args)
{
    Request r;
    if (auto e = ParseOptions(args, r, {"--blocks", "--program", "--data", "--no-auto"}); !e.empty())
        return Usage(e.c_str());
    if (r.files.size() != 1)
        return Usage("write takes one file: norvik-cli write FILE.hex [options]");
    CNorvikDoc doc;
    if (!OpenImage(doc, r.files[0]))
        return kExitFileError;

    // As "Scrivi..." opens: the blocks the file supplies; then the options.
    STransferRequest request;
    request.write = true;
    request.program = doc.m_bProgramLoaded;
    request.data = doc.m_bDataLoaded;
    request.id = doc.m_bIdLoaded;
    request.config = doc.m_bConfigLoaded;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return Usage(e.c_str());
    if (!request.AnyBlockSelected())
        return Usage((r.files[0] + " supplies no block to write; choose some with --blocks").c_str());

    PortSession port;
    if (!port.Ready())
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

// The configuration word shows code protection on (bit 4 clear).
bool CodeProtected(WORD config) { return (config & 0x0010) == 0; }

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

int CmdRead(const Args& args)
{
    Request r;
    if (auto e = ParseOptions(args, r, {"--blocks", "--program", "--data", "--image"}); !e.empty())
        return Usage(e.c_str());
    if (r.files.size() != 1)
        return Usage("read takes one output file: norvik-cli read OUT.hex [options]");
    CNorvikDoc doc;
    if (r.image ? !OpenImage(doc, *r.image) : !doc.OnNewDocument())
        return kExitFileError;

    // As "Leggi..." opens: program memory and data EEPROM; then the options.
    STransferRequest request;
    request.program = request.data = true;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return Usage(e.c_str());
    if (!request.AnyBlockSelected())
        return Usage("--blocks selects no block");

    PortSession port;
    if (!port.Ready())
        return kExitNoPort;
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
    if (allZero && config == WORD(0)) {
        std::fprintf(stderr, "norvik-cli: no chip answered: every word read as 0. Is there %s %s holds what was read\n",
                     kChipInSocket, r.files[0].c_str());
        return kExitFileError;
    }
    if (config && *config != 0 && CodeProtected(*config)) {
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

int CmdUnprotect(const Args& args)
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
    if (CodeProtected(config)) {
        std::fprintf(stderr, "norvik-cli: the chip is still code-protected (configuration word %04X); check the "
                             "programming voltage and run unprotect again\n", unsigned(config));
        return kExitFileError;
    }
    std::printf("Code protection removed; the chip is erased.\n");
    return kExitOk;
}

int CmdProbe(const Args& args)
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
    std::printf("Configuration word: %04X: %s\n", unsigned(r.config), DescribeConfigWord(r.config).c_str());
    std::printf("  (bits as on a PIC16C84; a PIC16F84A reads the power-up timer bit the other way round)\n");
    std::printf("ID words: %04X %04X %04X %04X\n", unsigned(r.id[0]), unsigned(r.id[1]), unsigned(r.id[2]),
                unsigned(r.id[3]));
    return kExitOk;
}

const Command kCommands[] = {
    {"dump", "dump FILE.hex                 print the image as a hex dump", CmdDump},
    {"convert", "convert IN.hex OUT.hex        open IN and save it in Norvik's layout", CmdConvert},
    {"write", "write FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--no-auto]\n"
              "                                write the image into the chip, verifying every word",
     CmdWrite},
    {"read", "read OUT.hex [--image IN.hex] [--blocks LIST] [--program FROM-TO] [--data FROM-TO]\n"
             "                                read the chip into a new image (or IN's) and save it",
     CmdRead},
    {"unprotect", "unprotect [--yes]             remove code protection (erases the chip)", CmdUnprotect},
    {"probe", "probe                         check that the programmer answers and a chip is in it", CmdProbe},
};

void PrintHelp()
{
    std::printf("Usage: norvik-cli COMMAND [ARGS]\n"
                "Programs PIC16C84-class microcontrollers from Intel HEX images.\n\nCommands:\n");
    for (const Command& c : kCommands)
        std::printf("  %s\n", c.synopsis);
    std::printf("\nOptions:\n"
                "  --help     show this text\n"
                "  --version  show the version, the copyright and the licence\n"
                "  --timing PROFILE  pace the programming commands: standard (the protocol's pauses, the\n"
                "             default), fast or fast:margin=N (the chip's minimum delays times N, 2 by default);\n"
                "             NORVIK_TIMING sets the same\n"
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
    // instead of the process being killed mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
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
        std::printf("norvik %s\n%s\nLicense %s: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>\n",
                    kNorvikVersion, kNorvikCopyright, kNorvikLicence);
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
    return command->run(args);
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
