// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchDatabase.h"

#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <libpq-fe.h>
#include <unistd.h>

#include "cli/Cli.h"
#include "cli/CliOptions.h"
#include "cli/CliText.h"
#include "base/CString.h"

const char kDbSynopsis[] = NT(
    "db init URL | db log URL --batch NAME [--csv] | db status URL [--batch NAME]\n"
    "                                batch FILE.hex --db URL --batch NAME [opzioni di batch] tiene i numeri di\n"
    "                                serie e i registri del batch NAME nel database PostgreSQL URL, che piu` PC\n"
    "                                condividono, al posto di --state e --log (--serial come sempre; ogni PC da`\n"
    "                                le stesse opzioni). init crea o aggiorna le tabelle del database; log\n"
    "                                stampa le righe dei chip di un batch (--csv: come il file di --log);\n"
    "                                status conta i chip di ogni batch per PC e stazione. URL: postgresql://\n"
    "                                UTENTE@HOST/DB, o vuoto per le variabili PG*; la password da PGPASSWORD\n"
    "                                o ~/.pgpass");

namespace {

// The texts of this file.
constexpr SText kNeedsName{NT("--db vuole --batch NAME, il nome del batch nel database")};
constexpr SText kNeedsDb{NT("--batch vuole --db URL, il database che tiene il batch")};
constexpr SText kNoFiles{NT("--db tiene i numeri di serie e i registri: non vuole ne' --state ne' --log")};
constexpr SText kUnreachableFmt{NT("il database %s non risponde: %s; controllare l'indirizzo, che il server sia in funzione e che accetti questo PC e questo utente")};
constexpr SText kNoStation{NT("; nessuna stazione e` partita")};
constexpr SText kFailedFmt{NT("il database %s ha rifiutato la richiesta: %s")};
constexpr SText kNewerSchemaFmt{NT("il database %s ha le tabelle alla versione %d, di un Norvik piu` recente (questo ne conosce fino alla %d); aggiornare Norvik su questo PC")};
constexpr SText kOtherFmt{NT("il batch %s nel database e` stato creato con %s %s, non %s; dare su ogni PC le stesse opzioni, o un altro --batch")};
constexpr SText kOtherImageFmt{NT("il batch %s nel database e` stato creato con un'immagine di checksum %04X, e questa ha %04X; dare su ogni PC lo stesso file, o un altro --batch")};
constexpr SText kCreatedFmt{NT("batch %s creato nel database %s, dal numero di serie %llu")};
constexpr SText kResumedFmt{NT("batch %s nel database %s: si riprende dal numero di serie %llu")};
constexpr SText kUsedUpFmt{NT("i numeri di serie del batch %s sono finiti: il prossimo, %llu, non sta al suo posto (al piu` %llu)")};
constexpr SText kLostFmt{NT("il database %s non risponde piu` (%s), percio` la stazione %d non ha avuto un numero di serie e il batch si ferma prima di scrivere un altro chip; ripartire col batch quando il database risponde")};
constexpr SText kNotRecordedFmt{NT("il database %s non ha preso il risultato del chip col numero di serie %llu (%s); la sua riga resta allocated")};
constexpr SText kNoBatchFmt{NT("il database %s non ha un batch %s")};
constexpr SText kSchemaFmt{NT("database %s: tabelle alla versione %d\n")};
constexpr SText kStatusBatchFmt{NT("batch %s: immagine %04X, numeri da %s a passi di %s in %s (al piu` %s), creato %s; prossimo numero %s\n")};
constexpr SText kStatusLineFmt{NT("  PC %s, stazione %s (%s): %s ok, %s falliti, %s allocated\n")};
constexpr SText kLogHeader{NT("ora (UTC)                 numero     PC           stazione chip     checksum risultato    porta  dettaglio\n")};
constexpr SText kDbUsage{NT("db vuole un'azione e un database: norvik-cli db init URL, db log URL --batch NAME [--csv] o db status URL [--batch NAME]")};
constexpr SText kLogNeedsName{NT("db log vuole --batch NAME")};

// The version of the tables this program makes; kMigrations[v] brings
// version v to v + 1.
constexpr int kSchemaVersion = 1;
const char* const kMigrations[kSchemaVersion] = {
    "CREATE TABLE norvik_batch ("
    "  id bigserial PRIMARY KEY,"
    "  name text NOT NULL UNIQUE,"
    "  image_checksum integer NOT NULL,"
    "  first_number numeric(20) NOT NULL,"
    "  step numeric(20) NOT NULL,"
    "  place text NOT NULL,"
    "  largest numeric(20) NOT NULL,"
    "  next_number numeric(21) NOT NULL,"
    "  created timestamptz NOT NULL DEFAULT now());"
    "CREATE TABLE norvik_chip ("
    "  batch_id bigint NOT NULL REFERENCES norvik_batch (id),"
    "  number numeric(20) NOT NULL,"
    "  station integer NOT NULL,"
    "  pc text NOT NULL,"
    "  port text NOT NULL,"
    "  part text NOT NULL,"
    "  checksum integer,"
    "  written integer,"
    "  unchanged integer,"
    "  result text NOT NULL DEFAULT 'allocated',"
    "  detail text NOT NULL DEFAULT '',"
    "  allocated_at timestamptz NOT NULL DEFAULT clock_timestamp(),"
    "  finished_at timestamptz,"
    "  UNIQUE (batch_id, number));",
};
// Taken while the schema is checked, so that PCs that start at once do not
// create the tables twice.
constexpr char kSchemaLockKey[] = "7306021984";

// A stalled server or a dropped route ends a connection attempt after this
// many seconds instead of the kernel's minutes, unless the URL or
// PGCONNECT_TIMEOUT says otherwise.
constexpr char kConnectTimeout[] = "10";

std::string Fmt(const char* fmt, auto... args) { return CString::Formatted(fmt, args...).str(); }

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// libpq's message on one line, without its trailing newline.
std::string OneLine(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (size_t p; (p = text.find('\n')) != std::string::npos;) {
        size_t end = p + 1;
        while (end < text.size() && (text[end] == '\t' || text[end] == ' '))
            ++end;
        text.replace(p, end - p, "; ");
    }
    return text;
}

std::optional<std::uint64_t> ParseUnsigned(const char* text)
{
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, ec] = std::from_chars(text, end, value);
    if (text == end || ec != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// One connection to the server.
class CConnection {
public:
    ~CConnection() { PQfinish(m_conn); }

    // Null with the cause on failure; `where` names the database either way.
    static std::unique_ptr<CConnection> Open(const std::string& url, std::string& where, std::string& error)
    {
        std::vector<const char*> keys, values;
        if (!std::getenv("PGCONNECT_TIMEOUT"))
            keys.push_back("connect_timeout"), values.push_back(kConnectTimeout);
        keys.push_back("fallback_application_name"), values.push_back("norvik-cli");
        // Last, so that what the URL gives wins over the above.
        keys.push_back("dbname"), values.push_back(url.c_str());
        keys.push_back(nullptr), values.push_back(nullptr);
        std::unique_ptr<CConnection> c(new CConnection(PQconnectdbParams(keys.data(), values.data(), 1)));
        where = c->Where();
        if (!c->m_conn || PQstatus(c->m_conn) != CONNECTION_OK) {
            error = OneLine(c->m_conn ? PQerrorMessage(c->m_conn) : "out of memory");
            return nullptr;
        }
        // Notices (a table that already exists) are not the user's business.
        PQsetNoticeProcessor(c->m_conn, [](void*, const char*) {}, nullptr);
        return c;
    }

    // The database as user@host:port/name: what the connection uses, never
    // its password.
    std::string Where() const
    {
        if (!m_conn || !PQdb(m_conn))
            return "?";
        const char* host = PQhost(m_conn);
        const char* user = PQuser(m_conn);
        return Fmt("%s@%s:%s/%s", user ? user : "", host && *host ? host : "localhost", PQport(m_conn), PQdb(m_conn));
    }

    // Runs `sql` with its text parameters; null with the cause on failure.
    Result Exec(const char* sql, const std::vector<std::string>& params, std::string& error)
    {
        std::vector<const char*> p;
        for (const std::string& s : params)
            p.push_back(s.c_str());
        Result r(PQexecParams(m_conn, sql, int(p.size()), nullptr, p.data(), nullptr, nullptr, 0), &PQclear);
        const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK)
            return r;
        error = OneLine(PQerrorMessage(m_conn));
        return Result(nullptr, &PQclear);
    }

    // Runs statements without parameters, for the schema; false with the cause.
    bool Run(const char* sql, std::string& error)
    {
        const Result r(PQexec(m_conn, sql), &PQclear);
        const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK)
            return true;
        error = OneLine(PQerrorMessage(m_conn));
        return false;
    }

    // A connection that broke is made again, once: a server restarted
    // between two chips costs nothing.
    bool Broken() const { return PQstatus(m_conn) == CONNECTION_BAD; }
    bool Reconnect()
    {
        PQreset(m_conn);
        return PQstatus(m_conn) == CONNECTION_OK;
    }

    std::string Literal(const std::string& text)
    {
        char* quoted = PQescapeLiteral(m_conn, text.c_str(), text.size());
        std::string out = quoted ? quoted : "''";
        PQfreemem(quoted);
        return out;
    }

    PGconn* Raw() { return m_conn; }

private:
    explicit CConnection(PGconn* conn) : m_conn(conn) {}
    PGconn* m_conn;
};

// Brings the tables up to kSchemaVersion; the version found, or nothing
// with the cause.
std::optional<int> UpgradeSchema(CConnection& c, const std::string& where, std::string& error)
{
    std::string e;
    if (!c.Run("BEGIN", e))
        return error = Fmt(kFailedFmt, where.c_str(), e.c_str()), std::nullopt;
    const auto fail = [&](const std::string& cause) {
        std::string ignored;
        c.Run("ROLLBACK", ignored);
        error = cause;
        return std::nullopt;
    };
    Result version(nullptr, &PQclear);
    if (!c.Exec("SELECT pg_advisory_xact_lock($1::bigint)", {kSchemaLockKey}, e) ||
        !c.Run("CREATE TABLE IF NOT EXISTS norvik_schema (version integer NOT NULL)", e) ||
        !(version = c.Exec("SELECT max(version) FROM norvik_schema", {}, e)))
        return fail(Fmt(kFailedFmt, where.c_str(), e.c_str()));
    const int found = PQgetisnull(version.get(), 0, 0) ? 0 : std::atoi(PQgetvalue(version.get(), 0, 0));
    if (found > kSchemaVersion)
        return fail(Fmt(kNewerSchemaFmt, where.c_str(), found, kSchemaVersion));
    for (int v = found; v < kSchemaVersion; ++v)
        if (!c.Run(kMigrations[v], e))
            return fail(Fmt(kFailedFmt, where.c_str(), e.c_str()));
    if (found < kSchemaVersion &&
        (!c.Run("DELETE FROM norvik_schema", e) ||
         !c.Exec("INSERT INTO norvik_schema (version) VALUES ($1)", {std::to_string(kSchemaVersion)}, e)))
        return fail(Fmt(kFailedFmt, where.c_str(), e.c_str()));
    if (!c.Run("COMMIT", e))
        return fail(Fmt(kFailedFmt, where.c_str(), e.c_str()));
    return found;
}

// Connects and upgrades; null with the cause told and the exit status.
// `after`: what the line of an unreachable database adds.
std::unique_ptr<CConnection> Connect(const std::string& url, std::string& where, int& status, const char* after = "")
{
    std::string error;
    std::unique_ptr<CConnection> c = CConnection::Open(url, where, error);
    if (!c) {
        Say(Fmt(kUnreachableFmt, where.c_str(), error.c_str()) + after);
        status = kExitNoPort;
        return nullptr;
    }
    if (!UpgradeSchema(*c, where, error)) {
        Say(error);
        status = kExitFileError;
        return nullptr;
    }
    return c;
}

std::string PcName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name)
        return "localhost";
    return name;
}

class CDatabaseBatchStore : public CBatchStore {
public:
    CDatabaseBatchStore(std::unique_ptr<CConnection> c, std::string where, std::string id, std::string name,
                        std::uint64_t largest)
        : m_c(std::move(c)), m_where(std::move(where)), m_id(std::move(id)), m_name(std::move(name)), m_pc(PcName()),
          m_largest(largest)
    {
        RecordsWithoutWaitingForTheDisk();
    }

    bool Claim(SBatchRecord& chip, std::string& error) override
    {
        const std::lock_guard lock(m_mutex);
        std::string cause;
        std::optional<std::string> next;
        std::optional<std::uint64_t> number;
        if (!TryClaim(chip, number, next, cause) && m_c->Broken() && Reconnect())
            TryClaim(chip, number, next, cause);
        if (number) {
            chip.serial = number;
            return true;
        }
        if (next) {
            error = Fmt(kUsedUpFmt, m_name.c_str(), static_cast<unsigned long long>(ParseUnsigned(next->c_str()).value_or(0)),
                        static_cast<unsigned long long>(m_largest));
            return false;
        }
        error = m_c->Broken() ? Fmt(kLostFmt, m_where.c_str(), cause.c_str(), chip.station)
                              : Fmt(kFailedFmt, m_where.c_str(), cause.c_str());
        return false;
    }

    bool Record(const SBatchRecord& chip, std::string& error) override
    {
        const std::lock_guard lock(m_mutex);
        const std::vector<std::string> params{m_id,
                                              std::to_string(chip.serial.value_or(0)),
                                              std::to_string(chip.checksum & 0xFFFF),
                                              std::to_string(chip.written),
                                              std::to_string(chip.unchanged),
                                              chip.result,
                                              chip.detail,
                                              chip.part};
        // The part is known for sure only once the chip has been checked,
        // after its number was claimed.
        static const char kUpdate[] =
            "UPDATE norvik_chip SET checksum = $3, written = $4, unchanged = $5, result = $6, detail = $7, "
            "part = $8, "
            "finished_at = clock_timestamp() WHERE batch_id = $1 AND number = $2";
        std::string cause;
        if (m_c->Exec(kUpdate, params, cause))
            return true;
        if (m_c->Broken() && Reconnect() && m_c->Exec(kUpdate, params, cause))
            return true;
        error = Fmt(kNotRecordedFmt, m_where.c_str(), static_cast<unsigned long long>(chip.serial.value_or(0)),
                    cause.c_str());
        return false;
    }

    std::optional<std::uint64_t> Next() override
    {
        const std::lock_guard lock(m_mutex);
        std::string cause;
        const Result r = m_c->Exec("SELECT next_number FROM norvik_batch WHERE id = $1", {m_id}, cause);
        if (!r || PQntuples(r.get()) != 1)
            return std::nullopt;
        return ParseUnsigned(PQgetvalue(r.get(), 0, 0));
    }

private:
    // A result is committed without waiting for the server's disk; the claim
    // that follows it waits, and with it everything logged before. A server
    // that crashes in between loses at most some results, whose rows then
    // say allocated: their numbers are still never handed out again. A
    // claim is never acknowledged before it is on the disk.
    void RecordsWithoutWaitingForTheDisk()
    {
        std::string ignored;
        m_c->Run("SET synchronous_commit = off", ignored);
    }
    bool Reconnect()
    {
        if (!m_c->Reconnect())
            return false;
        RecordsWithoutWaitingForTheDisk();
        return true;
    }

    // One round trip: the batch's row locked, the chip's row inserted with
    // the next number, the next number moved on, committed. Sets `number`,
    // or `next` when the numbers are used up; false with the cause when the
    // server did not answer.
    bool TryClaim(const SBatchRecord& chip, std::optional<std::uint64_t>& number, std::optional<std::string>& next,
                  std::string& cause)
    {
        const std::string id = m_c->Literal(m_id);
        const std::string sql =
            "BEGIN;"
            "SET LOCAL synchronous_commit = on;"
            "SELECT next_number FROM norvik_batch WHERE id = " + id + " FOR UPDATE;"
            "INSERT INTO norvik_chip (batch_id, number, station, pc, port, part) "
            "SELECT id, next_number, " + std::to_string(chip.station) + ", " + m_c->Literal(m_pc) + ", " +
            m_c->Literal(chip.port) + ", " + m_c->Literal(chip.part) +
            " FROM norvik_batch WHERE id = " + id + " AND next_number <= largest RETURNING number;"
            "UPDATE norvik_batch SET next_number = next_number + step WHERE id = " + id + " AND next_number <= largest;"
            "COMMIT";
        PGconn* conn = m_c->Raw();
        if (!PQsendQuery(conn, sql.c_str())) {
            cause = OneLine(PQerrorMessage(conn));
            return false;
        }
        bool ok = true;
        int statement = 0;
        std::optional<std::string> locked, inserted;
        while (PGresult* raw = PQgetResult(conn)) {
            const Result r(raw, &PQclear);
            const ExecStatusType s = PQresultStatus(raw);
            if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
                if (ok)
                    cause = OneLine(PQresultErrorMessage(raw));
                ok = false;
            } else if (statement == 2 && PQntuples(raw) == 1) {
                locked = PQgetvalue(raw, 0, 0);
            } else if (statement == 3 && PQntuples(raw) == 1) {
                inserted = PQgetvalue(raw, 0, 0);
            }
            ++statement;
        }
        if (!ok || statement != 6) {
            if (ok)
                cause = OneLine(PQerrorMessage(conn));
            // A statement the server refused leaves the rest skipped and the
            // transaction open: it is ended, nothing of it kept.
            std::string ignored;
            if (!m_c->Broken())
                m_c->Run("ROLLBACK", ignored);
            return false;
        }
        if (inserted)
            number = ParseUnsigned(inserted->c_str());
        else
            next = locked.value_or("0");
        return true;
    }

    std::mutex m_mutex;  // one connection for every station of this program
    std::unique_ptr<CConnection> m_c;
    std::string m_where, m_id, m_name, m_pc;
    std::uint64_t m_largest;
};

// A CSV field as the log file writes it.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The batch's id by name; nothing when there is none, told.
std::optional<std::string> FindBatch(CConnection& c, const std::string& where, const std::string& name, int& status)
{
    std::string e;
    const Result r = c.Exec("SELECT id FROM norvik_batch WHERE name = $1", {name}, e);
    if (!r) {
        Say(Fmt(kFailedFmt, where.c_str(), e.c_str()));
        status = kExitFileError;
        return std::nullopt;
    }
    if (PQntuples(r.get()) == 0) {
        Say(Fmt(kNoBatchFmt, where.c_str(), name.c_str()));
        status = kExitFileError;
        return std::nullopt;
    }
    return std::string(PQgetvalue(r.get(), 0, 0));
}

int DbLog(CConnection& c, const std::string& where, const std::string& name, bool csv)
{
    int status = kExitOk;
    const std::optional<std::string> id = FindBatch(c, where, name, status);
    if (!id)
        return status;
    std::string e;
    const Result r = c.Exec(
        "SELECT to_char(coalesce(finished_at, allocated_at) AT TIME ZONE 'UTC', "
        "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), station, port, part, number, "
        "CASE WHEN checksum IS NULL THEN '' ELSE lpad(upper(to_hex(checksum)), 4, '0') END, "
        "coalesce(written::text, ''), coalesce(unchanged::text, ''), result, detail, pc "
        "FROM norvik_chip WHERE batch_id = $1 ORDER BY number",
        {*id}, e);
    if (!r) {
        Say(Fmt(kFailedFmt, where.c_str(), e.c_str()));
        return kExitFileError;
    }
    if (csv)
        std::fputs(CBatchLog::Header(), stdout);
    else
        std::fputs(kLogHeader, stdout);
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const auto f = [&](int column) { return std::string(PQgetvalue(r.get(), row, column)); };
        if (csv) {
            std::printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", f(0).c_str(), f(1).c_str(), CsvField(f(2)).c_str(),
                        CsvField(f(3)).c_str(), f(4).c_str(), f(5).c_str(), f(6).c_str(), f(7).c_str(), f(8).c_str(),
                        CsvField(f(9)).c_str());
        } else {
            std::printf("%-24s  %-10s %-12s %-8s %-8s %-8s %-12s %s%s%s\n", f(0).c_str(), f(4).c_str(),
                        f(10).c_str(), f(1).c_str(), f(3).c_str(), f(5).c_str(), f(8).c_str(), f(2).c_str(),
                        f(9).empty() ? "" : "  ", f(9).c_str());
        }
    }
    return kExitOk;
}

int DbStatus(CConnection& c, const std::string& where, const std::optional<std::string>& name)
{
    std::string e;
    // Every batch when no name is given: the parameter is then NULL.
    const char* param = name ? name->c_str() : nullptr;
    Result rows(PQexecParams(c.Raw(),
                             "SELECT id, name, image_checksum, first_number, step, place, largest, "
                             "to_char(created AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), next_number "
                             "FROM norvik_batch WHERE $1::text IS NULL OR name = $1::text ORDER BY id",
                             1, nullptr, &param, nullptr, nullptr, 0),
                &PQclear);
    if (!rows || PQresultStatus(rows.get()) != PGRES_TUPLES_OK) {
        Say(Fmt(kFailedFmt, where.c_str(), OneLine(PQerrorMessage(c.Raw())).c_str()));
        return kExitFileError;
    }
    if (name && PQntuples(rows.get()) == 0) {
        Say(Fmt(kNoBatchFmt, where.c_str(), name->c_str()));
        return kExitFileError;
    }
    for (int b = 0; b < PQntuples(rows.get()); ++b) {
        const auto f = [&](int column) { return std::string(PQgetvalue(rows.get(), b, column)); };
        std::printf(kStatusBatchFmt, f(1).c_str(), unsigned(std::atoi(f(2).c_str())), f(3).c_str(), f(4).c_str(),
                    f(5).c_str(), f(6).c_str(), f(7).c_str(), f(8).c_str());
        const Result counts = c.Exec(
            "SELECT pc, station, port, count(*) FILTER (WHERE result = 'ok'), "
            "count(*) FILTER (WHERE result NOT IN ('ok', 'allocated')), count(*) FILTER (WHERE result = 'allocated') "
            "FROM norvik_chip WHERE batch_id = $1 GROUP BY pc, station, port ORDER BY pc, station, port",
            {f(0)}, e);
        if (!counts) {
            Say(Fmt(kFailedFmt, where.c_str(), e.c_str()));
            return kExitFileError;
        }
        for (int row = 0; row < PQntuples(counts.get()); ++row) {
            const auto g = [&](int column) { return PQgetvalue(counts.get(), row, column); };
            std::printf(kStatusLineFmt, g(0), g(1), g(2), g(3), g(4), g(5));
        }
    }
    return kExitOk;
}

} // namespace

std::string CheckDatabaseOptions(const std::optional<std::string>& db, const std::optional<std::string>& name,
                                 bool files)
{
    if (db && !name)
        return kNeedsName;
    if (name && !db)
        return kNeedsDb;
    if (db && files)
        return kNoFiles;
    return {};
}

std::unique_ptr<CBatchStore> OpenBatchDatabase(const std::string& url, const SBatchDefinition& d, int& status)
{
    std::string where;
    std::unique_ptr<CConnection> c = Connect(url, where, status, kNoStation);
    if (!c)
        return nullptr;
    std::string e;
    const std::vector<std::string> params{d.name,    std::to_string(d.imageChecksum & 0xFFFF), std::to_string(d.first),
                                          std::to_string(d.step), d.place, std::to_string(d.largest)};
    const Result created = c->Exec(
        "INSERT INTO norvik_batch (name, image_checksum, first_number, step, place, largest, next_number) "
        "VALUES ($1, $2, $3, $4, $5, $6, $3) ON CONFLICT (name) DO NOTHING RETURNING id",
        params, e);
    const Result found =
        created ? c->Exec("SELECT id, image_checksum, first_number, step, place, next_number FROM norvik_batch "
                          "WHERE name = $1",
                          {d.name}, e)
                : Result(nullptr, &PQclear);
    if (!found || PQntuples(found.get()) != 1) {
        Say(Fmt(kFailedFmt, where.c_str(), e.c_str()));
        status = kExitFileError;
        return nullptr;
    }
    const auto f = [&](int column) { return std::string(PQgetvalue(found.get(), 0, column)); };
    if (unsigned(std::atoi(f(1).c_str())) != (d.imageChecksum & 0xFFFF)) {
        Say(Fmt(kOtherImageFmt, d.name.c_str(), unsigned(std::atoi(f(1).c_str())), d.imageChecksum & 0xFFFF));
        status = kExitUsage;
        return nullptr;
    }
    const struct {
        const char* option;
        std::string stored, given;
    } checks[] = {
        {"--serial", f(2), std::to_string(d.first)},
        {"--serial-step", f(3), std::to_string(d.step)},
        {"--serial-at", f(4), d.place},
    };
    for (const auto& check : checks)
        if (check.stored != check.given) {
            Say(Fmt(kOtherFmt, d.name.c_str(), check.option, check.stored.c_str(), check.given.c_str()));
            status = kExitUsage;
            return nullptr;
        }
    const bool isNew = PQntuples(created.get()) == 1;
    Say(Fmt(isNew ? kCreatedFmt : kResumedFmt, d.name.c_str(), where.c_str(),
            static_cast<unsigned long long>(ParseUnsigned(f(5).c_str()).value_or(0))));
    return std::make_unique<CDatabaseBatchStore>(std::move(c), where, f(0), d.name, d.largest);
}

int CmdDb(const Args& words, const Context& context)
{
    const std::optional<std::string> name = context.line->Value(EOption::batch);
    const bool csv = context.line->Has(EOption::csv);
    if (words.size() != 2 || (words[0] != "init" && words[0] != "log" && words[0] != "status"))
        return Usage(kDbUsage);
    const std::string& action = words[0];
    if (action == "log" && !name)
        return Usage(kLogNeedsName);
    if (csv && action != "log")
        return Usage(Text(NT("--csv vale solo per db log")));
    if (name && action == "init")
        return Usage(Text(NT("db init non prende --batch: crea le tabelle di ogni batch")));
    std::string where;
    int status = kExitOk;
    const std::unique_ptr<CConnection> c = Connect(words[1], where, status);
    if (!c)
        return status;
    if (action == "init") {
        std::printf(kSchemaFmt, where.c_str(), kSchemaVersion);
        return kExitOk;
    }
    return action == "log" ? DbLog(*c, where, *name, csv) : DbStatus(*c, where, name);
}
