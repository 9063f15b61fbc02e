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

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli/Batch.h"
#include "cli/BatchDatabase.h"
#include "cli/CliContext.h"
#include "cli/CliImage.h"
#include "cli/CliOptions.h"
#include "cli/CliText.h"
#include "devices/PortClaim.h"
#include "framework/CDialog.h"
#include "base/Clock.h"
#include "base/Translate.h"
#include "base/ParseNumber.h"
#include "base/SaveSignals.h"
#include "image/ImageDump.h"
#include "port/FtdiPortDevice.h"
#include "programmer/Erase.h"
#include "programmer/Parts.h"
#include "programmer/ChipCompare.h"
#include "programmer/Probe.h"
#include "programmer/ProbeReport.h"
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
    std::vector<EOption> options;  // besides --help, -q and -v, which every command takes

    bool Takes(EOption option) const
    {
        return std::find(options.begin(), options.end(), option) != options.end();
    }
};

// "-" names standard input or output; messages name them as a shell does,
// a name that takes any preposition in either language.
std::string Shown(const std::string& path, bool output = false)
{
    if (path != "-")
        return path;
    return output ? "stdout" : "stdin";
}

// The configuration word's fields, for --json.
QJsonObject ConfigJson(const SPart& part, WORD config)
{
    return QJsonObject{{"word", QString::asprintf("%04X", unsigned(config & 0x3FFF))},
                       {"oscillator", OscillatorName(config)},
                       {"watchdog", (config & 0x0004) != 0},
                       {"powerUpTimer", part.PowerUpTimerOn(config)},
                       {"codeProtected", part.CodeProtected(config)}};
}

// The one JSON object of a --json run, on stdout.
void PrintJson(const QJsonObject& object)
{
    std::printf("%s", QJsonDocument(object).toJson(QJsonDocument::Indented).constData());
}

// Opens through the document's own open sequence, so the load warning and
// any file error reach stderr as the program would show them. "-" is
// standard input, taken whole into a memory file that the same sequence
// then opens.
bool OpenImage(CCliImage& doc, const std::string& path)
{
    if (path != "-")
        return doc.OnOpenDocument(path.c_str()) != FALSE;
    const int fd = ::memfd_create("norvik-stdin", MFD_CLOEXEC);
    if (fd < 0) {
        Say(Text(NT("leggere l'ingresso standard non e` riuscito (%s)"), std::strerror(errno)));
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || ::write(fd, buffer, size_t(n)) != n) {
            Say(Text(NT("leggere l'ingresso standard non e` riuscito (%s)"), std::strerror(errno)));
            ::close(fd);
            return false;
        }
    }
    const std::string memoryFile = "/proc/self/fd/" + std::to_string(fd);
    const bool opened = doc.OnOpenDocument(memoryFile.c_str()) != FALSE;
    ::close(fd);
    return opened;
}

// Saves through the document's save sequence. "-" is standard output: the
// file is saved in a directory of its own, then copied out, every write
// checked, so that a full pipe or a reader gone is a failure too.
bool SaveImage(CCliImage& doc, const std::string& path)
{
    if (path != "-")
        return doc.OnSaveDocument(path.c_str()) != FALSE;
    const QTemporaryDir dir;
    if (!dir.isValid()) {
        Say(Text(NT("nessuna cartella temporanea per l'uscita standard (%s); impostare TMPDIR"),
                 dir.errorString().toLocal8Bit().constData()));
        return false;
    }
    const std::string file = dir.filePath("image.hex").toStdString();
    if (!doc.OnSaveDocument(file.c_str()))
        return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && std::fflush(stdout) == 0;
    char buffer[65536];
    for (ssize_t n; ok && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(STDOUT_FILENO, buffer + done, size_t(n - done));
            if (w > 0)
                done += w;
            else
                ok = w < 0 && errno == EINTR;
        }
    }
    if (!ok)
        Say(Text(NT("scrivere l'immagine sull'uscita standard non e` riuscito (%s)"), std::strerror(errno)));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

void PrintSection(const WORD* words, int count, UINT titleId)
{
    std::printf("%s\n%s\n", static_cast<LPCTSTR>(NorvikString(titleId)),
                static_cast<LPCTSTR>(NorvikString(IDS_DUMP_HEADER)));
    for (int line = 0; line < DumpLineCount(count); ++line)
        std::printf("%s%s\n", static_cast<LPCTSTR>(DumpLineLabel(line * 8)),
                    static_cast<LPCTSTR>(DumpLineValues(words, line * 8, count)));
}

// The image for --json: each block's words (what the file loaded), the
// configuration decoded for the part named.
QJsonObject DumpJson(const CCliImage& doc, const SPart& part, const std::string& file)
{
    static const char* const kKey[] = {"program", "data", "id", "config"};
    const BOOL loaded[] = {doc.m_bProgramLoaded, doc.m_bDataLoaded, doc.m_bIdLoaded, doc.m_bConfigLoaded};
    QJsonObject object{{"file", QString::fromStdString(file)}, {"part", part.name}};
    QJsonArray loadedBlocks;
    for (const memmap::SSection& section : memmap::kSections) {
        const int i = int(section.section);
        if (loaded[i])
            loadedBlocks.append(kKey[i]);
        if (section.section == memmap::ESection::config)
            continue;
        QJsonArray words;
        const WORD* w = doc.Words(section.section);
        for (int k = 0; k < section.words; ++k)
            words.append(int(w[k]));
        object.insert(kKey[i], words);
    }
    object.insert("loaded", loadedBlocks);
    object.insert("configuration", ConfigJson(part, doc.m_wConfig));
    return object;
}

int CmdDump(const Args& args, const Context& context)
{
    if (args.size() != 1)
        return Usage(Text(NT("dump vuole un file: norvik-cli dump FILE.hex")));
    CCliImage doc;
    if (!OpenImage(doc, args[0]))
        return kExitFileError;
    const SPart& part = PartInfo(context.part.part);
    if (context.json) {
        PrintJson(DumpJson(doc, part, args[0]));
        return kExitOk;
    }
    for (const memmap::SSection& section : memmap::kSections) {
        if (section.section != memmap::ESection::program)
            std::printf("\n");
        PrintSection(doc.Words(section.section), section.words,
                     kSectionTitleIds[static_cast<int>(section.section)]);
    }
    // The configuration word in words, for the part named (a file alone
    // cannot tell which chip it is for).
    std::printf(" %s: %s\n", part.name, DescribeConfig(part, doc.m_wConfig).c_str());
    std::printf("loaded:%s%s%s%s\n", doc.m_bProgramLoaded ? " program" : "", doc.m_bDataLoaded ? " data" : "",
                doc.m_bIdLoaded ? " id" : "", doc.m_bConfigLoaded ? " config" : "");
    return kExitOk;
}

int CmdConvert(const Args& files, const Context& context)
{
    EHexSaveFormat format = EHexSaveFormat::inhx32;
    if (const std::optional<std::string> value = context.line->Value(EOption::format)) {
        if (*value != "inhx32" && *value != "inhx8m")
            return Usage(Text(NT("--format vuole un formato: inhx32 (il predefinito) o inhx8m")));
        format = *value == "inhx8m" ? EHexSaveFormat::inhx8m : EHexSaveFormat::inhx32;
    }
    if (files.size() != 2)
        return Usage(Text(NT("convert vuole due file: norvik-cli convert IN.hex OUT.hex")));
    CCliImage doc;
    if (!OpenImage(doc, files[0]))
        return kExitFileError;
    doc.m_eSaveFormat = format;
    if (!SaveImage(doc, files[1]))
        return kExitFileError;
    if (files[1] != "-")
        Done(Text(NT("Salvato %s in %s."), Shown(files[0]).c_str(), files[1].c_str()));
    return kExitOk;
}

// ---- Programming commands -------------------------------------------------

// The advice after a port that fails before any transfer began.
const char kCheckConnected[] = NT("controllare che il programmatore sia collegato e alimentato");

// Port access for one command: the port claimed, the lines idle as at
// program start and at the end, and SIGINT, SIGTERM, SIGHUP and SIGQUIT
// turned into a stop at the next word boundary.
class PortSession {
public:
    explicit PortSession(const Context& context)
    {
        fw::LowerTimerSlack();
        // The environment's timing profile is applied with the port, before
        // it is opened; --timing has been applied already.
        if (context.timing.source == ESettingSource::environment)
            if (const std::string e = ApplyTimingProfile(context.timing.value); !e.empty()) {
                Say(ToTerminal(context.timing.where + ": " + e));
                return;
            }
        if (!m_claim.Open(context.port)) {
            // As the window's box says it: the cause, then what to check
            // for a port that could not be had.
            Say(ToTerminal(m_claim.FailureText()));
            return;
        }
        m_signals.emplace();
        m_session = std::make_unique<CProgrammerSession>(*m_claim.Device(), m_claim.PortName());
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
    CPortClaim m_claim;
    std::optional<CStopOnSignals> m_signals;
    // Sets the lines idle as it opens and as it closes, before the claim
    // gives the device back.
    std::unique_ptr<CProgrammerSession> m_session;
};

// A progress bar on stderr, drawn only on a terminal, and the verify error,
// on a line of its own.
class ProgressBar : public CTransferObserver {
public:
    explicit ProgressBar(int total) : m_total(total), m_show(isatty(STDERR_FILENO) && total > 0 && Verbosity() != EVerbosity::quiet) {}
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

// The request's options, as the command line gave them.
Request RequestOf(const Args& files, const Context& context)
{
    const SCommandLine& line = *context.line;
    Request r;
    r.files = files;
    r.blocks = line.Value(EOption::blocks);
    r.program = line.Value(EOption::program);
    r.data = line.Value(EOption::data);
    r.image = line.Value(EOption::image);
    r.noAuto = line.Has(EOption::noAuto);
    r.yes = line.Has(EOption::yes);
    r.ignoreErrors = line.Has(EOption::ignoreErrors);
    return r;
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
    auto range = [](const char* option, const std::optional<std::string>& text, UINT max, UINT& from,
                    UINT& to) -> std::string {
        if (!text)
            return {};
        const size_t dash = text->find('-');
        const auto a = fw::ParseDecimalOrHex(text->substr(0, dash));
        const auto b = dash == std::string::npos ? a : fw::ParseDecimalOrHex(text->substr(dash + 1));
        if (!a || !b)
            return Text(NT("%s %s: non e` un intervallo DA-A di numeri (decimali o esadecimali 0x)"), option,
                        text->c_str());
        if (*a > max || *b > max)
            return Text(NT("%s %s: oltre l'ultimo indirizzo; dare DA-A da 0 a %u (0x%X)"), option, text->c_str(),
                        max, max);
        if (*a > *b)
            return Text(NT("%s %s: DA viene dopo A; dare DA non oltre A, da 0 a %u (0x%X)"), option,
                        text->c_str(), max, max);
        from = *a;
        to = *b;
        return {};
    };
    if (auto e = range("--program", r.program, programLast, t.progFrom, t.progTo); !e.empty())
        return e;
    if (auto e = range("--data", r.data, memmap::kDataLast, t.dataFrom, t.dataTo); !e.empty())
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
    Detail(Text(NT("chip trovato: %s (device ID %04X, configuration word %04X, word 0 %04X)"), out.part->name,
                unsigned(c.deviceId), unsigned(c.config), unsigned(c.word0)));
    if (!context.part.autoDetect)
        return std::nullopt;
    if (const std::optional<int> revision = F84aRevision(c.deviceId))
        Inform(Text(NT("chip: PIC16F84A, revisione %d (device ID %04X)"), *revision, unsigned(c.deviceId)));
    else if (out.decision.c84OrF84 && what.config)
        Inform(Text(NT("chip: PIC16C84 o PIC16F84 (nessun device ID, %04X, a 0x2006): i due rispondono allo stesso "
                    "modo, ma il bit del power-up timer vale il contrario e il PIC16C84 tiene solo i bit 4-0 della "
                    "configuration word; --part ne nomina uno"),
                 unsigned(c.deviceId)));
    else if (!out.decision.c84OrF84)
        Inform(Text(NT("chip: PIC16F84 o PIC16F83 (nessun device ID; la configuration word %04X ha azzerati bit che "
                    "un PIC16C84 legge sempre 1)"),
                 unsigned(c.config)));
    return std::nullopt;
}

// With -v: the pauses the run keeps, then its blocks and ranges.
void TellRequest(const STransferRequest& r)
{
    if (Verbosity() != EVerbosity::verbose)
        return;
    const STiming& t = CurrentTiming();
    const SPart& part = PartInfo(r.part);
    Detail(Text(NT("ritmo %s: clock alto %lld ns, basso %lld ns, %lld ns dopo un dato; ciclo di programmazione "
                   "%u ms, EEPROM %u ms"),
                TimingProfileName().c_str(), static_cast<long long>(t.clockHighNs),
                static_cast<long long>(t.clockLowNs), static_cast<long long>(t.gapNs), part.programCycleMs,
                part.dataCycleMs));
    std::string blocks;
    auto add = [&blocks](const std::string& text) { blocks += (blocks.empty() ? "" : ", ") + text; };
    if (r.program)
        add(CString::Formatted("program 0x%04X-0x%04X", r.progFrom, r.progTo).str());
    if (r.data)
        add(CString::Formatted("data 0x%02X-0x%02X", r.dataFrom, r.dataTo).str());
    if (r.id)
        add("id");
    if (r.config)
        add("config");
    Detail(Text(r.write ? (r.autoSkip ? NT("scrittura di %s, saltando le word che il chip ha gia`")
                                      : NT("scrittura di %s, ogni word"))
                        : NT("lettura di %s"),
                blocks.c_str()));
}

// The request's part from the check.
void TakePart(const SRunPart& p, STransferRequest& request)
{
    request.part = p.part->part;
    request.c84OrF84 = p.decision.c84OrF84;
    request.programWords = p.part->programWords;
    request.progTo = std::min(request.progTo, UINT(p.part->programWords - 1));
}

// The words of a chip under auto that wraps at 512 (TakeWrappedCopies):
// the part for the rest of the command, and what it says of them.
void TakeWrappedChip(SRunPart& part, const char* consequence)
{
    part.part = &PartInfo(EPart::pic16f83);
    Inform(WrappedChipText(consequence, "--part 16f84"));
}

// Runs the engine with a progress bar, a signal stopping it at a word;
// `compare`: a read to compare with (verify, blank). With -v it says what
// it does and, through a USB adapter, how many transfers it took.
STransferResult RunEngine(PortSession& port, const STransferRequest& request, CDeviceImage& image,
                          bool compare = false)
{
    TellRequest(request);
    const CFtdiPortDevice* adapter = dynamic_cast<const CFtdiPortDevice*>(&port->Device());
    const long transfersBefore = adapter ? adapter->Transfers() : 0;
    ProgressBar bar(request.ProgressTotal());
    const STransferResult result =
        compare ? port->ReadForComparison(request, image, bar) : port->Transfer(request, image, bar);
    if (adapter)
        Detail(Text(NT("trasferimenti USB: %ld"), adapter->Transfers() - transfersBefore));
    return result;
}


// What a run that read only ones on a port whose status line did not
// follow RB7 tells: nothing is connected; then `consequence`.
void ReportNoProgrammer(const PortSession& port, const std::string& consequence)
{
    Say(FindingText(Report(EFinding::noProgrammer), CliWords(port)) + "; " + consequence);
}

// The request "Scrivi..." opens with, the blocks the file supplies, then the
// command's options, for `what` ("write", "verify"). The exit status when
// the command cannot go on (said already), else nothing.
std::optional<int> FileRequest(const Args& args, const Context& context, const char* what, bool write, Request& r,
                               CCliImage& doc, STransferRequest& request)
{
    r = RequestOf(args, context);
    if (r.files.size() != 1)
        return Usage(Text(NT("%s vuole un file: norvik-cli %s FILE.hex [opzioni]"), what, what));
    if (!OpenImage(doc, r.files[0]))
        return kExitFileError;
    // Before any port traffic: the words of a rejected line would be
    // programmed (or compared) as blank.
    if (!r.ignoreErrors)
        if (const std::optional<std::string> refusal = DamagedImageRefusal(doc, Shown(r.files[0]))) {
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
                          Shown(r.files[0]).c_str()));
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
        if (const auto refusal = WrapAroundRefusal(PartInfo(context.part.part), doc, Shown(r.files[0])))
            return Usage(*refusal);

    PortSession port(context);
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
                 Shown(r.files[0]).c_str()));
    std::string counts = Text(kWriteResultFormat, result.Written(), result.unchanged);
    counts.erase(std::remove(counts.begin(), counts.end(), '\r'), counts.end());
    Done(counts);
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
    SRunReport report = OutcomeReport({}, result);
    if (report.finding != EFinding::stopped && report.finding != EFinding::noProgrammer)
        report.finding = EFinding::portFailed;
    Say(UnfinishedText(report, CliWords(port), consequence));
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
    const Request r = RequestOf(args, context);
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

    PortSession port(context);
    if (!port.Ready())
        return kExitNoPort;
    SRunPart part;
    if (const std::optional<int> stop = ResolvePart(port, context, {}, part))
        return *stop;
    TakePart(part, request);
    const STransferResult result = RunEngine(port, request, doc);
    const std::string notWritten = Text(NT("%s non e` stato scritto"), Shown(r.files[0], true).c_str());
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
    // A PIC16F83's second half is its first read again: the file keeps the
    // chip's 512 words.
    if (ReadsAsWrappedPic16f83(context.part, part.check, request, doc)) {
        TakeWrappedChip(part, kWrappedSaved);
        request.progTo = std::min(request.progTo, 511u);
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
    if ((protectedChip || maybeEmpty) && saved != "-" && ::lstat(saved.c_str(), &existing) == 0)
        saved = UnusedNameBeside(r.files[0]);
    if (!SaveImage(doc, saved))
        return kExitFileError;
    // A signal during the save let it finish whole; the command still ends
    // as the signal asked.
    if (PortSession::Stopped()) {
        Say(Text(NT("interrotto; %s e` stato prima salvato per intero"), saved.c_str()));
        return PortSession::StoppedExit();
    }
    const std::string where =
        saved == r.files[0]
            ? Text(NT("%s contiene cio` che si e` letto"), Shown(saved, true).c_str())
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
    if (r.files[0] == "-")
        Inform(Text(NT("Letto il chip in %s."), Shown(r.files[0], true).c_str()));
    else
        Done(Text(NT("Letto il chip in %s."), r.files[0].c_str()));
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

// A question that erases the chip, asked on the terminal unless --yes
// answered it: the exit status when it was not confirmed.
std::optional<int> Confirm(const Request& r, const char* question)
{
    if (r.yes || AskOnTerminal(NT("Attenzione"), question))
        return std::nullopt;
    if (PortSession::Stopped()) {
        Say(Text(NT("interrotto; il chip non e` stato toccato")));
        return PortSession::StoppedExit();
    }
    Say(Text(NT("non confermato; il chip non e` stato toccato")));
    return kExitFileError;
}

int CmdUnprotect(const Args& args, const Context& context)
{
    const Request r = RequestOf(args, context);
    if (!r.files.empty())
        return Usage(Text(NT("unprotect non vuole file")));

    PortSession port(context);
    if (!port.Ready())
        return kExitNoPort;
    if (const std::optional<int> refused = Confirm(r, fw::Tr(kUnprotectQuestion)))
        return *refused;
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
    Done(FindingText(done, CliWords(port)));
    return kExitOk;
}

int SayBlankOrEmpty(const PortSession& port, const std::string& what);

int CmdErase(const Args& args, const Context& context)
{
    const Request r = RequestOf(args, context);
    if (!r.files.empty())
        return Usage(Text(NT("erase non vuole file")));
    STransferRequest blocks;
    blocks.program = blocks.data = true;
    if (auto e = ApplyRequest(r, blocks); !e.empty())
        return Usage(e);
    if (blocks.id || blocks.config || !blocks.AnyBlockSelected())
        return Usage(Text(NT("erase cancella i blocchi program e data: --blocks program, data o program,data")));

    PortSession port(context);
    if (!port.Ready())
        return kExitNoPort;
    if (const std::optional<int> refused = Confirm(r, EraseQuestion(blocks.program, blocks.data).c_str()))
        return *refused;
    SRunPart part;
    if (const std::optional<int> stop = ResolvePart(port, context, {}, part))
        return *stop;
    // Runs to its end even after a signal: an erase broken off halfway
    // helps nobody.
    const SEraseResult result =
        RunErase(port->Device(), {blocks.program, blocks.data, part.part->part, part.decision.c84OrF84,
                                 part.part->CodeProtected(part.check.config)});
    std::string text = EraseReportText(result, *part.part);
    if (result.outcome == EEraseOutcome::confirmed) {
        if (part.check.BlankOrEmpty())
            return SayBlankOrEmpty(port, fw::Tr(NT("il chip si rilegge cancellato")));
        Done(text);
        return kExitOk;
    }
    // As the tool's lines say it: lower case first, no final stop.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = char(text[0] - 'A' + 'a');
    if (text.ends_with('.'))
        text.pop_back();
    Say(text);
    return result.outcome == EEraseOutcome::portFailed || result.outcome == EEraseOutcome::noProgrammer ? kExitNoPort
                                                                                                        : kExitFileError;
}

int CmdProbe(const Args& args, const Context& context)
{
    if (!args.empty())
        return Usage(Text(NT("probe non vuole file ne' argomenti: '%s'"), args[0].c_str()));
    // The report's lines, or with --json the one object they tell.
    QJsonObject json;
    const auto ProbeLine = [&context](const std::string& line) {
        if (!context.json)
            std::printf("%s\n", line.c_str());
    };
    const auto Finish = [&](int status) {
        if (context.json)
            PrintJson(json);
        return status;
    };
    PortSession port(context);
    if (!port.Ready())
        return kExitNoPort;
    const SProbeResult r = port->Probe();
    if (!r.portFailure.empty()) {
        PortSession::ReportPortFailed(r.portFailure, kCheckConnected);
        return kExitNoPort;
    }

    const std::optional<EPart> named =
        context.partNamed && !context.part.autoDetect ? std::optional<EPart>(context.part.part) : std::nullopt;
    const SProbeReport report = DescribeProbe(r, port.PortName(), named);
    for (const std::string& line : report.lines)
        ProbeLine(line);
    json.insert("port", QString::fromStdString(port.PortName()));
    json.insert("programmer", r.programmerAnswered);
    using EChip = SProbeReport::EChip;
    if (report.chip == EChip::noProgrammer || report.chip == EChip::none) {
        Say(report.problem);
        if (report.chip == EChip::noProgrammer)
            return Finish(kExitNoPort);
        json.insert("chip", "none");
        return Finish(kExitFileError);
    }
    json.insert("chip", report.chip == EChip::present ? "present"
                        : report.chip == EChip::blank ? "blank"
                                                      : "blank-or-empty");
    const SPart& part = *report.part;
    const std::optional<int> revision = report.revision;
    json.insert("part", part.name);
    json.insert("revision", revision ? QJsonValue(*revision) : QJsonValue());
    json.insert("deviceId", QString::asprintf("%04X", unsigned(r.deviceId)));
    json.insert("configuration", ConfigJson(part, r.config));
    json.insert("id", QJsonArray{QString::asprintf("%04X", unsigned(r.id[0])), QString::asprintf("%04X", unsigned(r.id[1])),
                                 QString::asprintf("%04X", unsigned(r.id[2])), QString::asprintf("%04X", unsigned(r.id[3]))});
    return Finish(kExitOk);
}

// ---- Comparing the chip with an image ------------------------------------

// "prog 0x0010: file 2805, chip 3FFF", the first 16, then how many more.
void PrintDifferences(const std::vector<SDifference>& differences, const char* expectedName, bool expectedFirst,
                      const Context& context)
{
    if (context.json)
        return;  // the JSON object holds them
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

// A comparison for --json: the chip found, its configuration decoded, and
// every difference with its address.
QJsonObject ComparisonJson(const SRunPart& part, const std::vector<SDifference>& differences, const char* expectedKey)
{
    static const char* const kBlock[] = {"program", "data", "id", "config"};
    QJsonArray list;
    for (const SDifference& d : differences) {
        const char* digits = d.block == memmap::ESection::data ? "%02X" : "%04X";
        list.append(QJsonObject{{"block", kBlock[int(d.block)]},
                                {"address", d.block == memmap::ESection::config ? 0x2007 : d.index},
                                {expectedKey, QString::asprintf(digits, unsigned(d.expected))},
                                {"chip", QString::asprintf(digits, unsigned(d.chip))}});
    }
    const std::optional<int> revision = F84aRevision(part.check.deviceId);
    return QJsonObject{{"part", part.part->name},
                       {"revision", revision ? QJsonValue(*revision) : QJsonValue()},
                       {"deviceId", QString::asprintf("%04X", unsigned(part.check.deviceId))},
                       {"configuration", ConfigJson(*part.part, part.check.config)},
                       {"differences", list}};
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
    const STransferResult result = RunEngine(port, request, chip, true);
    if (result.outcome != ETransferOutcome::completed)
        return ReportUnfinishedCheck(port, result, fw::Tr(kNothingCompared));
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

// Says a compare's verdict; returns the exit status.
int TellVerdict(const SCompareVerdict& verdict)
{
    if (verdict.passed) {
        Done(verdict.done);
        return kExitOk;
    }
    for (const std::string& clause : verdict.clauses)
        Say(clause);
    return kExitFileError;
}

int CmdVerify(const Args& args, const Context& context)
{
    Request r;
    CCliImage doc;
    STransferRequest request;
    if (const std::optional<int> failed = FileRequest(args, context, "verify", false, r, doc, request))
        return *failed;
    PortSession port(context);
    CDeviceImage chip;
    SRunPart part;
    if (const std::optional<int> failed = ReadForComparison(port, context, request, chip, part))
        return *failed;
    SComparison comparison = CompareWithImage(request, doc, chip, *part.part, part.check);
    if (TakeWrappedCopies(comparison, context.part, part.check, request, doc, chip))
        TakeWrappedChip(part, kWrappedCompared);
    PrintDifferences(comparison.differences, fw::Tr(NT("file")), true, context);
    if (context.json) {
        QJsonObject json = ComparisonJson(part, comparison.differences, "file");
        json.insert("file", QString::fromStdString(r.files[0]));
        json.insert("protected", comparison.protectedChip);
        json.insert("match", comparison.Passed());
        PrintJson(json);
    }
    return TellVerdict(VerifyVerdict(comparison, Shown(r.files[0]), CliWords(port)));
}

int CmdBlank(const Args& args, const Context& context)
{
    const Request r = RequestOf(args, context);
    if (!r.files.empty())
        return Usage(Text(NT("blank non vuole file")));
    STransferRequest request = FullRequest(PartInfo(context.part.part), false);
    request.program = request.data = request.id = request.config = true;
    if (auto e = ApplyRequest(r, request); !e.empty())
        return Usage(e);
    if (!request.AnyBlockSelected())
        return Usage(Text(NT("--blocks non sceglie alcun blocco")));
    PortSession port(context);
    CDeviceImage chip;
    SRunPart part;
    if (const std::optional<int> failed = ReadForComparison(port, context, request, chip, part))
        return *failed;
    SComparison comparison = CompareWithBlank(request, chip, *part.part, part.check);
    if (TakeWrappedCopies(comparison, context.part, part.check, request, ErasedImage(), chip))
        TakeWrappedChip(part, kWrappedListed);
    // A protected chip is refused before any word is listed.
    if (!comparison.unread) {
        PrintDifferences(comparison.differences, fw::Tr(NT("vergine")), false, context);
        if (context.json) {
            QJsonObject json = ComparisonJson(part, comparison.differences, "blank");
            json.insert("blank", comparison.Passed());
            PrintJson(json);
        }
    }
    return TellVerdict(BlankVerdict(comparison, CliWords(port)));
}

// `parts`: the part table as a user reads it, then the adapters' default
// wirings, so that a board can be checked against what the program drives.
int CmdParts(const Args& args, const Context&)
{
    if (!args.empty())
        return Usage(Text(NT("parts non vuole argomenti: '%s'"), args[0].c_str()));
    for (EPart id : {EPart::pic16c84, EPart::pic16f84, EPart::pic16f84a, EPart::pic16f83}) {
        const SPart& p = PartInfo(id);
        std::printf("%s (--part %s)\n", p.name, p.key);
        std::printf("  %s\n", Text(NT("memoria di programma %d word, EEPROM %d byte; ciclo di programmazione %u ms, "
                                      "EEPROM %u ms"),
                                   p.programWords, p.dataWords, p.programCycleMs, p.dataCycleMs)
                                  .c_str());
        std::printf("  %s\n", p.deviceId ? Text(NT("device ID %04X a 0x%04X, la revisione nei bit 4-0"),
                                                unsigned(p.deviceId), unsigned(kDeviceIdAddress))
                                                .c_str()
                                         : fw::Tr(NT("nessun device ID")));
        std::printf("  %s\n", Text(NT("configuration word: bit tenuti %04X (gli altri si leggono 1); protezione "
                                      "attiva se uno dei bit %04X vale 0; power-up timer bit 3, acceso a %d; "
                                      "watchdog bit 2; oscillatore bit 1-0 (LP, XT, HS, RC)"),
                                   unsigned(p.configImplemented & 0x3FFF), unsigned(p.cpBits),
                                   p.pwrteOnWhenSet ? 1 : 0)
                                  .c_str());
    }
    std::printf("\n%s\n", Text(NT("porta parallela: D0 RB7 (PGD), D1 RB6 (PGC), D2 rilascia RB7, D3 Vpp su MCLR, "
                                  "D4 alimentazione con MCLR basso, D5 riposo; ACK (bit 6 dello stato) legge RB7"))
                              .c_str());
    for (const char* row : {"board", "icsp"}) {
        std::string error;
        const std::optional<SWiring> w = ParseWiring(row, error);
        if (!w)
            continue;
        std::string lines;
        auto line = [&lines](const char* name, const SWiringLine& l) {
            if (l.Wired())
                lines += CString::Formatted("%s%s:%s%d", lines.empty() ? "" : "/", name, l.activeLow ? "!" : "", l.bit)
                             .str();
        };
        line("pgc", w->pgc), line("pgd", w->pgd), line("pgdin", w->pgdIn), line("vpp", w->vpp);
        line("vdd", w->vdd), line("released", w->released), line("resetpower", w->resetPower);
        line("idle", w->idle);
        std::printf("ftdi:wiring=%s  %s\n", row, lines.c_str());
    }
    return kExitOk;
}

// Every command that talks to the chip takes these.
const std::vector<EOption> kChipOptions = {EOption::port, EOption::part, EOption::timing};

std::vector<EOption> WithChip(std::vector<EOption> own)
{
    own.insert(own.begin(), kChipOptions.begin(), kChipOptions.end());
    return own;
}

const Command kCommands[] = {
    {"dump", NT("dump FILE.hex                 stampa l'immagine in esadecimale, con la configuration word spiegata"),
     CmdDump, {EOption::part, EOption::json}},
    {"convert", NT("convert IN.hex OUT.hex [--format inhx32|inhx8m]\n                                apre IN (INHX8M, INHX32 o INHX16) e lo salva in INHX32, il formato di Norvik, o in INHX8M"),
     CmdConvert, {EOption::format}},
    {"write", NT("write FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--no-auto] [--ignore-errors]\n                                scrive l'immagine nel chip, verificando ogni word; un file con righe\n                                rifiutate non si scrive, se non con --ignore-errors"),
     CmdWrite, WithChip({EOption::blocks, EOption::program, EOption::data, EOption::noAuto, EOption::ignoreErrors})},
    {"verify", NT("verify FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--ignore-errors]\n                                confronta il chip con l'immagine; non programma nulla; un file con righe\n                                rifiutate non si confronta, se non con --ignore-errors"),
     CmdVerify, WithChip({EOption::blocks, EOption::program, EOption::data, EOption::ignoreErrors, EOption::json})},
    {"read", NT("read OUT.hex [--image IN.hex] [--blocks LIST] [--program FROM-TO] [--data FROM-TO]\n                                legge il chip (ogni blocco) in una nuova immagine (o in quella di IN) e la salva:\n                                i blocchi letti (e quelli di IN); OUT non si sostituisce con una lettura di\n                                nessun chip o di un chip protetto"),
     CmdRead, WithChip({EOption::image, EOption::blocks, EOption::program, EOption::data})},
    {"blank", NT("blank [--blocks LIST]         controlla che il chip sia cancellato"), CmdBlank,
     WithChip({EOption::blocks, EOption::json})},
    {"unprotect", NT("unprotect [--yes]             rimuove la protezione (cancella il chip)"), CmdUnprotect,
     WithChip({EOption::yes})},
    {"erase", NT("erase [--blocks LIST] [--yes] cancella la memoria di programma e l'EEPROM dati (LIST: program,\n"
                 "                                data) e le rilegge vergini"),
     CmdErase, WithChip({EOption::blocks, EOption::yes})},
    {"probe", NT("probe                         controlla che il programmatore risponda, che ci sia un chip, e quale"),
     CmdProbe, WithChip({EOption::json})},
    {"parts", NT("parts                         elenca i chip (misure, device ID, configuration word) e i\n                                collegamenti predefiniti degli adattatori"),
     CmdParts, {}},
    {"batch", kBatchSynopsis, CmdBatch,
     WithChip({EOption::count, EOption::serial, EOption::serialStep, EOption::serialAt, EOption::state, EOption::log,
               EOption::db, EOption::batch, EOption::noAuto, EOption::ignoreErrors, EOption::json})},
    {"db", kDbSynopsis, CmdDb, {EOption::batch, EOption::csv}},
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
        "Opzioni (COMANDO --help dice quelle di ogni comando):\n"
        "  -h, --help     mostra questo testo (COMANDO --help: l'uso del comando e ogni sua opzione)\n"
        "  --version      mostra la versione, il copyright e la licenza\n"
        "  -q, --quiet    niente barra di avanzamento ne' righe di riuscita; gli errori si dicono sempre\n"
        "  -v, --verbose  dice anche il chip trovato, le pause, i blocchi e gli intervalli, i trasferimenti USB\n"
        "  -P, --port PORT  la porta (ogni comando che parla col chip): /dev/parport0 (il predefinito), un\n"
        "             percorso ppdev, io:0x378, ftdi[:OPZIONI], un adattatore USB FTDI, sim[:OPZIONI];\n"
        "             NORVIK_PORT fa lo stesso\n"
        "  --timing PROFILO  il ritmo dei comandi di programmazione: standard (le pause del protocollo, il\n"
        "             predefinito), fast o fast:margin=N (i ritardi minimi del chip per N, 2 se non dato);\n"
        "             NORVIK_TIMING fa lo stesso\n"
        "  -p, --part P  il chip: auto (il predefinito: il device ID dice un PIC16F84A, l'aliasing delle word\n"
        "             un PIC16F83), 16c84, 16f84, 16f84a, 16f83; NORVIK_PART fa lo stesso\n"
        "  --json     probe, verify, blank, dump e il riepilogo di batch in un oggetto JSON sull'uscita standard\n"
        "Le opzioni si scrivono anche --opzione=valore e prima del comando; -- finisce le opzioni. Un file\n"
        "\"-\" e` l'ingresso standard (write, verify, dump, convert) o l'uscita standard (read, convert).\n"
        "\n"
        "LIST e` un elenco di program,data,id,config separati da virgole; gli intervalli sono DA-A, o un solo\n"
        "indirizzo, decimali o esadecimali 0x.\n"
        "La lingua segue il locale; NORVIK_LANG=it|en la sceglie.\n"
        "\n"
        "Stato d'uscita: 0 riuscito; 1 un file non si e` potuto aprire o salvare o l'uscita scrivere, un errore\n"
        "in verifica, nessun chip ha risposto, un chip protetto letto, o unprotect non confermato o non\n"
        "riuscito; 2 errore d'uso (un'opzione, un valore, un --part o un --timing errato); 3 nessun accesso\n"
        "alla porta, la porta non risponde, un valore di NORVIK_PORT, NORVIK_TIMING o NORVIK_PART errato, o\n"
        "nessun programmatore ha risposto; 128 + N fermato dal segnale N (130 Ctrl-C, 143 SIGTERM, 129\n"
        "SIGHUP, 131 SIGQUIT).\n")),
               stdout);
}

// COMMAND --help: its usage and every option it takes.
void PrintCommandHelp(const Command& command)
{
    std::vector<EOption> options = command.options;
    options.insert(options.end(), {EOption::quiet, EOption::verbose, EOption::help});
    std::printf("%s\n  norvik-cli %s\n\n%s\n%s", fw::Tr(NT("Uso:")), fw::Tr(command.synopsis), fw::Tr(NT("Opzioni:")),
                OptionHelp(options).c_str());
}

const Command* FindCommand(const std::string& name)
{
    for (const Command& c : kCommands)
        if (name == c.name)
            return &c;
    return nullptr;
}

// The options the command line gave, checked against the command and put
// in force: verbosity, --json, the timing profile, the port and the part.
// The exit status when the run ends here.
std::optional<int> ApplyOptions(const SCommandLine& line, const Command& command, Context& context)
{
    if (const std::optional<std::string> option = OptionNotTaken(line, command.options);
        option && *option != "-h" && *option != "--help" && *option != "-q" && *option != "--quiet" &&
        *option != "-v" && *option != "--verbose")
        return Usage(Text(NT("%s non prende %s; le sue opzioni: %s"), command.name, option->c_str(),
                          OptionList(command.options).c_str()));
    context.line = &line;
    context.json = line.Has(EOption::json);
    SetJsonOutput(context.json);
    SetVerbosity(line.Has(EOption::quiet) ? EVerbosity::quiet
                 : line.Has(EOption::verbose) ? EVerbosity::verbose
                                              : EVerbosity::normal);
    // The settings: an option beats the environment; the tool reads no
    // settings file for them. A batch takes its --port list itself.
    const SSettingSources sources;
    context.port = ResolveSetting(kPortSetting, command.run != CmdBatch ? line.Value(EOption::port) : std::nullopt,
                                  sources);
    context.timing = ResolveSetting(kTimingSetting, line.Value(EOption::timing), sources);
    // --timing is applied here, before any port use; a bad one is a wrong
    // command line, told with what is accepted. NORVIK_TIMING is applied
    // with the port.
    if (context.timing.source == ESettingSource::option)
        if (const std::string e = ApplyTimingProfile(context.timing.value); !e.empty()) {
            std::fprintf(stderr, "norvik-cli: %s: %s\n", context.timing.where.c_str(), e.c_str());
            return kExitUsage;
        }
    // The part: a bad one stops the command before any port traffic, as a
    // bad timing does; on the command line that is a usage error.
    if (command.Takes(EOption::part))
        if (const SSetting part = ResolveSetting(kPartSetting, line.Value(EOption::part), sources); part.Given()) {
            const std::optional<SPartChoice> choice = ParsePart(part.value);
            if (!choice) {
                if (part.source == ESettingSource::option)
                    return Usage(Text(NT("%s %s: non e` un chip; usare %s"), line.spelled.at(EOption::part).c_str(),
                                      part.value.c_str(), kAcceptedParts));
                Say(Text(NT("%s: non e` un chip; usare %s"), part.where.c_str(), kAcceptedParts));
                return kExitNoPort;
            }
            context.part = *choice;
            context.partNamed = true;
        }
    return std::nullopt;
}

// How a command's run ends: a signal that came in its last word, and the
// port given back.
int FinishRun(int status)
{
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
    return CPortClaim::TakeReleaseFailure() && status == kExitOk ? kExitNoPort : status;
}

int RunCommand(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and the save says so,
    // instead of the process being killed mid-save; a signal that ends the
    // tool mid-save leaves no temporary file. A reader of standard output
    // that went away is a failed write, told, not a silent death.
    fw::InstallSaveSignals();
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> argvText(argv + 1, argv + argc);
    if (!argvText.empty() && argvText[0] == "--version") {
        std::printf("norvik-cli %s\n%s\n%s\n", kNorvikVersion, kNorvikCopyright,
                    Text(NT("Licenza %s: GNU GPL versione 3 o successiva <https://www.gnu.org/licenses/gpl-3.0.html>"),
                         kNorvikLicence)
                        .c_str());
        return kExitOk;
    }
    SCommandLine line;
    if (const std::string e = ParseCommandLine(argvText, line); !e.empty()) {
        const Command* command = FindCommand(line.command);
        return Usage(command && line.unknownOption ? Text(NT("%s; le opzioni di %s: %s"), e.c_str(), command->name,
                                    OptionList(command->options).c_str())
                             : e);
    }
    if (line.command.empty() || line.command == "help") {
        if (line.Has(EOption::help) || line.command == "help") {
            PrintHelp();
            return kExitOk;
        }
        return Usage(Text(NT("nessun comando")));
    }
    const Command* command = FindCommand(line.command);
    if (!command)
        return Usage(Text(NT("comando sconosciuto '%s'"), line.command.c_str()));
    if (line.Has(EOption::help)) {
        PrintCommandHelp(*command);
        return kExitOk;
    }
    Context context;
    if (const std::optional<int> stop = ApplyOptions(line, *command, context))
        return *stop;
    return FinishRun(command->run(line.operands, context));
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
