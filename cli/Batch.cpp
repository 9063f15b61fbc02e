// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Batch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "cli/BatchDatabase.h"
#include "production/BatchLog.h"
#include "production/BatchStore.h"
#include "cli/Cli.h"
#include "cli/CliImage.h"
#include "cli/CliOptions.h"
#include "cli/CliText.h"
#include "production/SerialCounter.h"
#include "production/Station.h"
#include "base/CString.h"
#include "base/Clock.h"
#include "base/ParseNumber.h"
#include "devices/Devices.h"
#include "programmer/ProgrammerSession.h"
#include "programmer/Parts.h"
#include "programmer/Probe.h"
#include "programmer/SerialNumber.h"
#include "programmer/StopRequest.h"
#include "programmer/Timing.h"
#include "programmer/TransferEngine.h"

// ---- The texts of the command ---------------------------------------------

const char kBatchSynopsis[] = NT(
    "batch FILE.hex [--port PORT]... [--count N] [--serial START] [--serial-step K] [--serial-at WHERE]\n"
    "      [--state FILE] [--log FILE] [--no-auto] [--ignore-errors]\n"
    "                                una stazione di produzione su ogni --port (fino a 16; se no NORVIK_PORT):\n"
    "                                attende un chip, lo scrive con un numero di serie, lo registra, attende che\n"
    "                                sia tolto, e ripete; fino a N chip programmati, o Ctrl-C. WHERE: id (i 16\n"
    "                                bit del numero nei nibble bassi delle ID word, il predefinito),\n"
    "                                data:ADDR[:N] (N byte di EEPROM, 2 se non dato) o prog:ADDR[:N] (N word\n"
    "                                RETLW 0x34kk); il piu` significativo prima. --state tiene il prossimo\n"
    "                                numero, salvato prima che un chip lo riceva; --log aggiunge una riga CSV\n"
    "                                per chip. La sua checksum e` la somma a 16 bit delle word di programma del\n"
    "                                chip e della configuration word, 14 bit ciascuna, come scritte (numero di\n"
    "                                serie compreso). Un file con righe rifiutate non si programma, se non con\n"
    "                                --ignore-errors");

namespace {

constexpr SText kOneFile{NT("batch vuole un file: norvik-cli batch FILE.hex [opzioni]")};
constexpr SText kNotANumberFmt{NT("%s %s: non e` un numero (decimale o esadecimale 0x)")};
constexpr SText kCountRange{NT("--count vuole un numero di chip da 1 in su")};
constexpr SText kStateIsLogFmt{NT("--state %s e --log %s sono lo stesso file: il salvataggio del numero sostituirebbe il registro; dare loro due file diversi")};
constexpr SText kInputEndedFmt{NT("l'ingresso standard e` finito prima di --count %llu: chip programmati %d")};
constexpr SText kStepRange{NT("--serial-step vuole un passo da 1 in su")};
constexpr SText kTooManyPortsFmt{NT("--port e` dato %zu volte; un batch guida al piu` %d stazioni")};
constexpr SText kPortTwiceFmt{NT("--port %s e` dato due volte; ogni stazione vuole un programmatore suo")};
constexpr SText kNeedsSerialFmt{NT("%s vuole --serial START, che attiva i numeri di serie")};
constexpr SText kNoBlock{NT("%s non fornisce alcun blocco da scrivere")};
constexpr char kPlaceRefusedFmt[] = "--serial-at %s";
constexpr SText kTimingFmt{NT("norvik-cli: NORVIK_TIMING=%s: %s\n")};
constexpr SText kPortOpenFmt{NT("norvik-cli: la porta della stazione %d non si e` potuta aprire, percio` nessuna stazione e` partita: %s\n")};
constexpr SText kPortDeadFmt{NT("norvik-cli: la porta della stazione %d, %s, non risponde: %s; controllare che il programmatore sia collegato e alimentato; nessuna stazione e` partita\n")};
constexpr SText kClocksFmt{NT("norvik-cli: --port %s va a tempo simulato (clock=virtual) e --port %s a tempo reale; un programma tiene un solo orologio, percio` dare clock=virtual a ogni porta simulata, o a nessuna; nessuna stazione e` partita\n")};
constexpr SText kLogFailedFmt{NT("%s; il batch si ferma, perche' il suo registro sarebbe incompleto. Il risultato del chip era %s")};
constexpr SText kNoStateFmt{NT("norvik-cli: nessun file --state: la prossima volta i numeri di serie ripartono da %llu; dare --state FILE per riprendere da dove un batch finisce\n")};
constexpr SText kResumedFmt{NT("norvik-cli: file di stato %s: si riprende dal numero di serie %llu\n")};
constexpr SText kPullUpFmt{NT("stazione %d: il programmatore tiene alta la linea di stato, percio` uno zoccolo vuoto si legge come un chip vergine; la stazione non puo` vedere un chip arrivare o andarsene, e chiede Invio prima di ogni chip")};
constexpr SText kEndFmt{NT("norvik-cli: batch finito: %d programmati, %d falliti%s\n")};
constexpr SText kNextSerialFmt{NT("; prossimo numero di serie %llu")};
constexpr SText kStoppedFmt{NT("norvik-cli: fermato; le linee di ogni porta sono a riposo, e i chip in corso sono stati registrati come stopped\n")};

// What a station does, for its status line, besides the station texts
// of production/Station.h.
constexpr SText kWaitEnter{NT("inserire un chip e premere Invio")};
constexpr SText kOkEnterFmt{NT("ok: %d scritte, %d immutate; inserire il chip seguente e premere Invio")};
constexpr SText kFailedEnterFmt{NT("FALLITO (%s: %s); inserire il chip seguente e premere Invio")};
constexpr SText kNoChipEnter{NT("nessun chip ha risposto: ogni word letta valeva 0; inserire un chip e premere Invio")};
constexpr SText kStationLineFmt{NT("stazione %d  %-24.24s  %-7s  %s")};
constexpr SText kEventFmt{NT("stazione %d (%s): %s%s\n")};
constexpr SText kSerialTag{NT("numero di serie %llu: ")};
constexpr char kProgressFmt[] = "%s  %3d %%";
constexpr SText kNoStdin{NT("l'ingresso standard e` finito; la stazione finisce")};

constexpr unsigned kPauseSliceMs = 50;    // the Enter reader looks at the stations this often

std::string Fmt(const char* fmt, auto... args) { return CString::Formatted(fmt, args...).str(); }

// ---- What the stations share ------------------------------------------------

// One line per station: redrawn in place on a terminal, else one line per
// event.
class CStatusBoard {
public:
    CStatusBoard() : m_tty(isatty(STDOUT_FILENO)) {}

    // With --json the board goes to stderr, standard output holding the
    // summary alone; with -q it tells only a station's failures.
    void SetOutput(bool toStderr, bool quiet)
    {
        m_out = toStderr ? stderr : stdout;
        m_tty = !quiet && isatty(fileno(m_out));
        m_quiet = quiet;
    }

    void AddStation(const std::string& port) { m_lines.push_back({port, {}, {}, -1}); }

    // What the station does now; an event unless only the progress moved.
    void Set(int station, const std::optional<std::uint64_t>& serial, const std::string& text, int percent = -1,
             bool failure = false)
    {
        const std::lock_guard lock(m_mutex);
        if (m_quiet && !failure)
            return;
        SLine& l = m_lines[size_t(station - 1)];
        const bool event = text != l.text;
        if (!event && percent == l.percent)
            return;
        l.serial = serial ? std::to_string(*serial) : std::string();
        l.text = text;
        l.percent = percent;
        if (m_tty)
            Redraw();
        else if (event)
            std::fprintf(m_out, kEventFmt, station, l.port.c_str(),
                        serial ? Fmt(kSerialTag, static_cast<unsigned long long>(*serial)).c_str() : "",
                        text.c_str());
        std::fflush(m_out);
    }

    // A line of its own, above the board.
    void Say(const std::string& text)
    {
        const std::lock_guard lock(m_mutex);
        if (m_tty && m_drawn)
            std::fprintf(m_out, "\033[%zuA\r\033[J", m_lines.size());
        std::fprintf(m_out, "norvik-cli: %s\n", text.c_str());
        m_drawn = false;
        if (m_tty)
            Redraw();
        std::fflush(m_out);
    }

private:
    struct SLine {
        std::string port, serial, text;
        int percent;
    };

    void Redraw()
    {
        if (m_drawn)
            std::fprintf(m_out, "\033[%zuA", m_lines.size());
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const SLine& l = m_lines[i];
            const std::string text = l.percent >= 0 ? Fmt(kProgressFmt, l.text.c_str(), l.percent) : l.text;
            std::fprintf(m_out, "\r\033[K");
            std::fprintf(m_out, kStationLineFmt, int(i + 1), l.port.c_str(), l.serial.c_str(), text.c_str());
            std::fputc('\n', m_out);
        }
        m_drawn = true;
    }

    std::mutex m_mutex;
    std::vector<SLine> m_lines;
    bool m_tty;
    bool m_drawn = false;
    FILE* m_out = stdout;
    bool m_quiet = false;
};

// Enter on standard input, for stations that cannot see a chip come: a
// line starts every station waiting for one.
class CEnterGate {
public:
    // Waits for the next line; false when input ended or `ending` says so.
    template <typename Ending>
    bool Wait(Ending ending)
    {
        std::unique_lock lock(m_mutex);
        const unsigned long seen = m_lines;
        ++m_waiting;
        while (m_lines == seen && !m_ended && !ending())
            m_changed.wait_for(lock, std::chrono::milliseconds(kPauseSliceMs));
        --m_waiting;
        return m_lines != seen;
    }
    bool AnyWaiting()
    {
        const std::lock_guard lock(m_mutex);
        return m_waiting > 0 && !m_ended;
    }
    void Line()
    {
        const std::lock_guard lock(m_mutex);
        ++m_lines;
        m_changed.notify_all();
    }
    void End()
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned long m_lines = 0;
    int m_waiting = 0;
    bool m_ended = false;
};

// The stations' events on the board, Enter for those that wait for it,
// and a signal's stop.
class CBoardObserver : public CStationObserver {
public:
    void OnWaitingForChip(int station) override { board.Set(station, std::nullopt, kStationWaitChip); }
    void OnWriting(int station, const std::optional<std::uint64_t>& serial, int percent) override
    {
        board.Set(station, serial, kStationWriting, percent);
    }
    void OnChipDone(int station, const SBatchRecord& record, bool ok, bool stopped, SBatchCounts) override
    {
        if (stopped)
            return;
        const bool enterMode = m_goMode[size_t(station - 1)];
        board.Set(station, record.serial,
                  ok ? Fmt(enterMode ? kOkEnterFmt : kStationOkFmt, record.written, record.unchanged)
                     : Fmt(enterMode ? kFailedEnterFmt : kStationFailedFmt, record.result.c_str(),
                           record.detail.c_str()),
                  -1, !ok);
    }
    void OnPortFailed(int station, const std::string& portFailure) override
    {
        const std::string told = !portFailure.empty() ? Fmt(kStationPortFailedFmt, portFailure.c_str())
                                                      : std::string(kStationNoProgrammer);
        board.Set(station, std::nullopt, told, -1, true);
    }
    void OnEnded(int station) override { board.Set(station, std::nullopt, kStationEnded); }
    void OnPullUp(int station) override
    {
        m_goMode[size_t(station - 1)] = true;
        board.Say(Fmt(kPullUpFmt, station));
        board.Set(station, std::nullopt, kWaitEnter);
    }
    bool WaitForGo(int, const std::function<bool()>& ending) override { return enter.Wait(ending); }
    std::string GoEnded(int station, std::optional<std::uint64_t> count, int programmed) override
    {
        board.Set(station, std::nullopt, kNoStdin);
        return count ? Fmt(kInputEndedFmt, static_cast<unsigned long long>(*count), programmed) : std::string();
    }
    void OnNoChipAtGo(int station) override { board.Set(station, std::nullopt, kNoChipEnter); }
    bool StopRequested() override { return TransferStopRequested(); }
    int StopSignal() override { return TransferStopSignal() ? TransferStopSignal() : SIGINT; }

    CStatusBoard board;
    CEnterGate enter;

private:
    std::array<bool, kMaxStations> m_goMode{};  // each station's, written by its thread alone
};

// The batch as the command sets it up.
struct SBatch {
    SBatchPlan plan;
    CBatchStore* store = nullptr;  // the numbers and the records
    CBoardObserver observer;
    SBatchCounts counts;  // once the stations ended
    std::string fatal;
};

// A station's port, opened by the command.
struct SStationPort {
    int number = 0;
    std::string setting;
    std::unique_ptr<CPortDevice> device;
    // On `device`, once every station's port opened.
    std::unique_ptr<CProgrammerSession> session;
};

// ---- The command's options ---------------------------------------------------

struct SOptions {
    std::vector<std::string> files, ports;
    std::optional<std::uint64_t> count;
    std::optional<std::uint64_t> serial;
    std::uint64_t step = 1;
    std::optional<std::string> serialAt, state, log, db, name;
    bool stepGiven = false;
    bool noAuto = false;
    bool ignoreErrors = false;
};

// The options as the command line gave them; an error text, empty when
// they make sense.
std::string ParseOptions(const Args& files, const SCommandLine& line, SOptions& o)
{
    o.files = files;
    o.ports = line.Values(EOption::port);
    if (const auto v = line.Value(EOption::count)) {
        const auto n = ParseSerialNumber(*v);
        if (!n || *n == 0)
            return kCountRange;
        o.count = *n;
    }
    if (const auto v = line.Value(EOption::serial)) {
        const auto n = ParseSerialNumber(*v);
        if (!n)
            return Fmt(kNotANumberFmt, "--serial", v->c_str());
        o.serial = *n;
    }
    if (const auto v = line.Value(EOption::serialStep)) {
        const auto n = ParseSerialNumber(*v);
        if (!n)
            return Fmt(kNotANumberFmt, "--serial-step", v->c_str());
        if (*n == 0)
            return kStepRange;
        o.step = *n, o.stepGiven = true;
    }
    o.serialAt = line.Value(EOption::serialAt);
    o.state = line.Value(EOption::state);
    o.log = line.Value(EOption::log);
    o.db = line.Value(EOption::db);
    o.name = line.Value(EOption::batch);
    o.noAuto = line.Has(EOption::noAuto);
    o.ignoreErrors = line.Has(EOption::ignoreErrors);
    if (o.files.size() != 1)
        return kOneFile;
    if (o.ports.size() > size_t(kMaxStations))
        return Fmt(kTooManyPortsFmt, o.ports.size(), kMaxStations);
    for (size_t i = 0; i < o.ports.size(); ++i)
        if (std::find(o.ports.begin(), o.ports.begin() + long(i), o.ports[i]) != o.ports.begin() + long(i))
            return Fmt(kPortTwiceFmt, o.ports[i].c_str());
    if (!o.serial) {
        const char* without = o.stepGiven ? "--serial-step" : o.serialAt ? "--serial-at" : o.state ? "--state"
                              : o.db ? "--db" : nullptr;
        if (without)
            return Fmt(kNeedsSerialFmt, without);
    }
    if (const std::string e = CheckDatabaseOptions(o.db, o.name, o.state || o.log); !e.empty())
        return e;
    return {};
}

// Opens every station's port, or none: the exit status when one failed.
std::optional<int> OpenStations(const std::vector<SSetting>& settings, std::vector<SStationPort>& stations)
{
    std::optional<size_t> simulated, real;
    for (size_t i = 0; i < settings.size(); ++i) {
        SOpenedDevice opened = OpenDevice(settings[i]);
        if (!opened.device) {
            std::fprintf(stderr, kPortOpenFmt, int(i + 1), opened.cause.c_str());
            return kExitNoPort;
        }
        (opened.virtualClock ? simulated : real) = i;
        stations.push_back({int(i + 1), PortSettingName(settings[i].value), std::move(opened.device), nullptr});
    }
    if (simulated && real) {
        std::fprintf(stderr, kClocksFmt, settings[*simulated].value.c_str(), settings[*real].value.c_str());
        return kExitNoPort;
    }
    if (simulated)
        fw::SetVirtualClock(true);
    for (SStationPort& s : stations) {
        s.session = std::make_unique<CProgrammerSession>(*s.device, s.setting);
        if (const std::optional<SFailure>& failure = s.session->OpenFailure()) {
            std::fprintf(stderr, kPortDeadFmt, s.number, s.setting.c_str(), failure->cause.c_str());
            return kExitNoPort;
        }
    }
    return std::nullopt;
}

// Reads Enter for the stations that wait for it until every station ended.
void ServeEnter(SBatch& batch, const std::atomic<int>& running)
{
    bool inputEnded = false;
    while (running.load() > 0) {
        if (inputEnded || !batch.observer.enter.AnyWaiting()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseSliceMs));
            continue;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, int(kPauseSliceMs)) <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0 && !(n < 0 && errno == EINTR)) {
            inputEnded = true;
            batch.observer.enter.End();
        } else if (n == 1 && c == '\n') {
            batch.observer.enter.Line();
        }
    }
}

// The image and the request every chip gets, the serial number's place
// checked against it: the exit status when the batch cannot start (said
// already), else nothing.
std::optional<int> PrepareBatch(const SOptions& o, const Context& context, CCliImage& doc, SBatch& batch)
{
    if (!doc.OnOpenDocument(o.files[0].c_str()))
        return kExitFileError;
    if (!o.ignoreErrors)
        if (const std::optional<std::string> refusal = DamagedImageRefusal(doc, o.files[0])) {
            Say(*refusal);
            return kExitFileError;
        }
    if (o.state && o.log && CSerialCounter::FileOf(*o.state) == CSerialCounter::FileOf(*o.log))
        return Usage(Fmt(kStateIsLogFmt, o.state->c_str(), o.log->c_str()));

    batch.plan.image = &doc;
    batch.plan.part = context.part;
    batch.plan.count = o.count;
    const SPart& named = PartInfo(context.part.part);
    STransferRequest& request = batch.plan.request;
    request.write = true;
    request.programWords = named.programWords;
    request.progTo = UINT(memmap::kProgramWords - 1);
    request.program = doc.m_bProgramLoaded;
    request.data = doc.m_bDataLoaded;
    request.id = doc.m_bIdLoaded;
    request.config = doc.m_bConfigLoaded;
    request.autoSkip = !o.noAuto;
    if (o.serial) {
        std::string error;
        const std::optional<SSerialPlace> place = ParseSerialPlace(o.serialAt.value_or("id"), error);
        if (!place)
            return Usage(error);
        if (const std::string e = CheckSerialPlace(*place, BoundingPart(context.part), doc); !e.empty())
            return Usage(Fmt(kPlaceRefusedFmt, e.c_str()));
        if (*o.serial > place->Largest())
            return Usage(Fmt(kSerialTooLargeFmt, static_cast<unsigned long long>(*o.serial), place->Describe().c_str(),
                             static_cast<unsigned long long>(place->Largest())));
        batch.plan.place = place;
        request.program = request.program || SerialInProgram(*place);
        request.data = request.data || SerialInData(*place);
        request.id = request.id || SerialInId(*place);
    }
    if (!request.AnyBlockSelected())
        return Usage(Fmt(kNoBlock, o.files[0].c_str()));
    if (request.program && !context.part.autoDetect)
        if (const auto refusal = WrapAroundRefusal(named, doc, o.files[0]))
            return Usage(*refusal);
    return std::nullopt;
}

// Where the numbers and the records go: the database, or the state file
// and the log. Null when it could not be opened (said, `status` set).
std::unique_ptr<CBatchStore> OpenStore(const SOptions& o, const Context& context, const SBatch& batch,
                                       const CCliImage& doc, int& status)
{
    if (o.db) {
        const SBatchDefinition definition{*o.name, ImageChecksum(doc, BoundingPart(context.part)), *o.serial, o.step,
                                          batch.plan.place->Describe(), batch.plan.place->Largest()};
        return OpenBatchDatabase(*o.db, definition, status);
    }
    std::unique_ptr<CSerialCounter> counter;
    if (o.serial) {
        std::string error;
        counter = CSerialCounter::Open(*o.serial, o.step, batch.plan.place->Largest(), o.state, error);
        if (!counter) {
            Say(error);
            status = kExitFileError;
            return nullptr;
        }
        if (!counter->Notice().empty())
            Say(counter->Notice());
        if (counter->Resumed())
            std::fprintf(stderr, kResumedFmt, o.state->c_str(), static_cast<unsigned long long>(counter->Next()));
    }
    std::unique_ptr<CBatchLog> log;
    if (o.log) {
        std::string error;
        log = CBatchLog::Open(*o.log, error);
        if (!log) {
            Say(error);
            status = kExitFileError;
            return nullptr;
        }
        if (!log->Notice().empty())
            Say(log->Notice());
    }
    return std::make_unique<CFileBatchStore>(std::move(counter), std::move(log));
}

// Runs a station on each port in a thread of its own until every one
// ended; the exit status of a stop by signal, else kExitOk.
int RunStations(SBatch& batch, std::vector<SStationPort>& ports)
{
    // Short pauses overshoot less; the threads inherit the slack.
    fw::LowerTimerSlack();
    const CStopOnSignals stopOnSignals;
    std::vector<SStation> stations;
    for (const SStationPort& s : ports) {
        batch.observer.board.AddStation(s.setting);
        stations.push_back({s.number, s.setting, s.session.get()});
    }
    CBatchRun run(batch.plan, *batch.store, batch.observer);
    run.Run(stations, [&batch](const std::atomic<int>& running) { ServeEnter(batch, running); });
    batch.counts = run.Counts();
    batch.fatal = run.Fatal();
    if (!TransferStopRequested())
        return kExitOk;
    std::fputs(kStoppedFmt, stderr);
    return CStopOnSignals::ExitStatus(TransferStopSignal() ? TransferStopSignal() : SIGINT);
}

// Gives every station's port back; false when a simulated chip could not
// be kept.
bool ReleaseStations(std::vector<SStationPort>& stations)
{
    bool kept = true;
    for (SStationPort& s : stations) {
        s.session.reset();  // the lines idle first
        kept = ReleaseDevice(s.device) && kept;
    }
    return kept;
}

// The summary, on stderr, and with --json as the one object on stdout.
void PrintSummary(const SBatch& batch, CBatchStore& store, bool stopped, bool json)
{
    if (!batch.fatal.empty())
        Say(batch.fatal);
    const std::optional<std::uint64_t> next = store.Next();
    std::fprintf(stderr, kEndFmt, batch.counts.programmed, batch.counts.failed,
                 next ? Fmt(kNextSerialFmt, static_cast<unsigned long long>(*next)).c_str() : "");
    if (!json)
        return;
    const QJsonObject summary{{"programmed", batch.counts.programmed},
                              {"failed", batch.counts.failed},
                              {"stopped", stopped},
                              {"fatal", batch.fatal.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(batch.fatal))},
                              {"nextSerial", next ? QJsonValue(qint64(*next)) : QJsonValue()}};
    std::printf("%s", QJsonDocument(summary).toJson(QJsonDocument::Indented).constData());
}

} // namespace

int CmdBatch(const Args& args, const Context& context)
{
    SOptions o;
    if (const std::string e = ParseOptions(args, *context.line, o); !e.empty())
        return Usage(e);
    CCliImage doc;
    SBatch batch;
    if (const std::optional<int> stop = PrepareBatch(o, context, doc, batch))
        return *stop;
    batch.observer.board.SetOutput(context.json, Verbosity() == EVerbosity::quiet);

    // NORVIK_TIMING's profile, unless --timing gave one.
    if (context.timing.source == ESettingSource::environment) {
        if (const std::string e = ApplyTimingProfile(context.timing.value); !e.empty()) {
            std::fprintf(stderr, kTimingFmt, context.timing.value.c_str(), e.c_str());
            return kExitNoPort;
        }
    }
    int status = kExitOk;
    const std::unique_ptr<CBatchStore> store = OpenStore(o, context, batch, doc, status);
    if (!store)
        return status;
    batch.store = store.get();
    // Every --port, else NORVIK_PORT's.
    std::vector<SSetting> ports;
    for (const std::string& p : o.ports)
        ports.push_back(ResolveSetting(kPortSetting, p, {}));
    if (ports.empty())
        ports.push_back(context.port);
    std::vector<SStationPort> stations;
    if (const std::optional<int> failed = OpenStations(ports, stations)) {
        ReleaseStations(stations);
        return *failed;
    }
    if (o.serial && !o.state && !o.db)
        std::fprintf(stderr, kNoStateFmt, static_cast<unsigned long long>(*o.serial));

    status = RunStations(batch, stations);
    PrintSummary(batch, *store, status != kExitOk, context.json);
    if (status == kExitOk && (batch.counts.failed > 0 || !batch.fatal.empty()))
        status = kExitFileError;
    return !ReleaseStations(stations) && status == kExitOk ? kExitNoPort : status;
}
