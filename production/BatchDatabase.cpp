// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/BatchDatabase.h"

#include <charconv>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace {

// The texts of this file.
constexpr SText kUnreachableFmt{NT("il database %s non risponde: %s; controllare l'indirizzo, che il server sia in funzione e che accetti questo PC e questo utente")};
constexpr SText kNoStation{NT("; nessuna stazione e` partita")};
constexpr SText kNewerSchemaFmt{NT("il database %s ha le tabelle alla versione %d, di un Norvik piu` recente (questo ne conosce fino alla %d); aggiornare Norvik su questo PC")};
constexpr SText kOtherFmt{NT("il batch %s nel database e` stato creato con %s %s, non %s; dare su ogni PC le stesse opzioni, o un altro %s")};
constexpr SText kOtherImageFmt{NT("il batch %s nel database e` stato creato con un'immagine di checksum %04X, e questa ha %04X; dare su ogni PC lo stesso file, o un altro %s")};
constexpr SText kCreatedFmt{NT("batch %s creato nel database %s, dal numero di serie %llu")};
constexpr SText kResumedFmt{NT("batch %s nel database %s: si riprende dal numero di serie %llu")};
constexpr SText kUsedUpFmt{NT("i numeri di serie del batch %s sono finiti: il prossimo, %llu, non sta al suo posto (al piu` %llu)")};
constexpr SText kLostFmt{NT("il database %s non risponde piu` (%s), percio` la stazione %d non ha avuto un numero di serie e il batch si ferma prima di scrivere un altro chip; ripartire col batch quando il database risponde")};
constexpr SText kNotRecordedFmt{NT("il database %s non ha preso il risultato del chip col numero di serie %llu (%s); la sua riga resta allocated")};

// kMigrations[v] brings the tables' version v to v + 1.
const char* const kMigrations[kDatabaseSchemaVersion] = {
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


std::string Fmt(const char* fmt, auto... args) { return CString::Formatted(fmt, args...).str(); }

using Result = PgResult;

std::optional<std::uint64_t> ParseUnsigned(const char* text)
{
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, ec] = std::from_chars(text, end, value);
    if (text == end || ec != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Brings the tables up to kDatabaseSchemaVersion; the version found, or nothing
// with the cause.
std::optional<int> UpgradeSchema(CPgConnection& c, const std::string& where, std::string& error)
{
    std::string e;
    if (!c.Run("BEGIN", e))
        return error = Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str()), std::nullopt;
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
        return fail(Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str()));
    const int found = PQgetisnull(version.get(), 0, 0) ? 0 : std::atoi(PQgetvalue(version.get(), 0, 0));
    if (found > kDatabaseSchemaVersion)
        return fail(Fmt(kNewerSchemaFmt, where.c_str(), found, kDatabaseSchemaVersion));
    for (int v = found; v < kDatabaseSchemaVersion; ++v)
        if (!c.Run(kMigrations[v], e))
            return fail(Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str()));
    if (found < kDatabaseSchemaVersion &&
        (!c.Run("DELETE FROM norvik_schema", e) ||
         !c.Exec("INSERT INTO norvik_schema (version) VALUES ($1)", {std::to_string(kDatabaseSchemaVersion)}, e)))
        return fail(Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str()));
    if (!c.Run("COMMIT", e))
        return fail(Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str()));
    return found;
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
    CDatabaseBatchStore(std::unique_ptr<CPgConnection> c, std::string where, std::string id, std::string name,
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
                              : Fmt(kDatabaseRefusedFmt, m_where.c_str(), cause.c_str());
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
            cause = PgOneLine(PQerrorMessage(conn));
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
                    cause = PgOneLine(PQresultErrorMessage(raw));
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
                cause = PgOneLine(PQerrorMessage(conn));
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
    std::unique_ptr<CPgConnection> m_c;
    std::string m_where, m_id, m_name, m_pc;
    std::uint64_t m_largest;
};

} // namespace

std::string PgOneLine(const char* message)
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

std::unique_ptr<CPgConnection> ConnectBatchDatabase(const std::string& url, const char* application,
                                                    std::string& where, std::string& error, EDatabaseFault& fault)
{
    std::string cause;
    std::unique_ptr<CPgConnection> c = CPgConnection::Open(url, application, where, cause);
    if (!c) {
        error = Fmt(kUnreachableFmt, where.c_str(), cause.c_str());
        fault = EDatabaseFault::unreachable;
        return nullptr;
    }
    if (!UpgradeSchema(*c, where, error)) {
        fault = EDatabaseFault::refused;
        return nullptr;
    }
    return c;
}

std::unique_ptr<CBatchStore> OpenBatchDatabase(const std::string& url, const SBatchDefinition& d,
                                               const SDatabaseWords& words, std::string& notice, std::string& error,
                                               EDatabaseFault& fault)
{
    std::string where;
    std::unique_ptr<CPgConnection> c = ConnectBatchDatabase(url, words.application, where, error, fault);
    if (!c) {
        if (fault == EDatabaseFault::unreachable)
            error += static_cast<const char*>(kNoStation);
        return nullptr;
    }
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
        error = Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str());
        fault = EDatabaseFault::refused;
        return nullptr;
    }
    const auto f = [&](int column) { return std::string(PQgetvalue(found.get(), 0, column)); };
    if (unsigned(std::atoi(f(1).c_str())) != (d.imageChecksum & 0xFFFF)) {
        error = Fmt(kOtherImageFmt, d.name.c_str(), unsigned(std::atoi(f(1).c_str())), d.imageChecksum & 0xFFFF,
                    words.batch.c_str());
        fault = EDatabaseFault::mismatch;
        return nullptr;
    }
    const struct {
        const std::string& option;
        std::string stored, given;
    } checks[] = {
        {words.serial, f(2), std::to_string(d.first)},
        {words.step, f(3), std::to_string(d.step)},
        {words.place, f(4), d.place},
    };
    for (const auto& check : checks)
        if (check.stored != check.given) {
            error = Fmt(kOtherFmt, d.name.c_str(), check.option.c_str(), check.stored.c_str(), check.given.c_str(),
                        words.batch.c_str());
            fault = EDatabaseFault::mismatch;
            return nullptr;
        }
    const bool isNew = PQntuples(created.get()) == 1;
    notice = Fmt(isNew ? kCreatedFmt : kResumedFmt, d.name.c_str(), where.c_str(),
                 static_cast<unsigned long long>(ParseUnsigned(f(5).c_str()).value_or(0)));
    return std::make_unique<CDatabaseBatchStore>(std::move(c), where, f(0), d.name, d.largest);
}
