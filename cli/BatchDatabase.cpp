// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchDatabase.h"

#include "production/BatchLog.h"

#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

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
constexpr SText kNoBatchFmt{NT("il database %s non ha un batch %s")};
constexpr SText kSchemaFmt{NT("database %s: tabelle alla versione %d\n")};
constexpr SText kStatusBatchFmt{NT("batch %s: immagine %04X, numeri da %s a passi di %s in %s (al piu` %s), creato %s; prossimo numero %s\n")};
constexpr SText kStatusLineFmt{NT("  PC %s, stazione %s (%s): %s ok, %s falliti, %s allocated\n")};
constexpr SText kLogHeader{NT("ora (UTC)                 numero     PC           stazione chip     checksum risultato    porta  dettaglio\n")};
constexpr SText kDbUsage{NT("db vuole un'azione e un database: norvik-cli db init URL, db log URL --batch NAME [--csv] o db status URL [--batch NAME]")};
constexpr SText kLogNeedsName{NT("db log vuole --batch NAME")};

std::string Fmt(const char* fmt, auto... args) { return CString::Formatted(fmt, args...).str(); }

using Result = PgResult;
using CConnection = CPgConnection;

// Connects and upgrades; null with the cause told and the exit status.
std::unique_ptr<CConnection> Connect(const std::string& url, std::string& where, int& status)
{
    std::string error;
    EDatabaseFault fault{};
    std::unique_ptr<CConnection> c = ConnectBatchDatabase(url, "norvik-cli", where, error, fault);
    if (!c) {
        Say(error);
        status = fault == EDatabaseFault::unreachable ? kExitNoPort : kExitFileError;
    }
    return c;
}

// The batch's id by name; nothing when there is none, told.
std::optional<std::string> FindBatch(CConnection& c, const std::string& where, const std::string& name, int& status)
{
    std::string e;
    const Result r = c.Exec("SELECT id FROM norvik_batch WHERE name = $1", {name}, e);
    if (!r) {
        Say(Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str()));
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
        Say(Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str()));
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
        Say(Fmt(kDatabaseRefusedFmt, where.c_str(), PgOneLine(PQerrorMessage(c.Raw())).c_str()));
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
            Say(Fmt(kDatabaseRefusedFmt, where.c_str(), e.c_str()));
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
    std::string notice, error;
    EDatabaseFault fault{};
    std::unique_ptr<CBatchStore> store = OpenBatchDatabase(url, d, SDatabaseWords{}, notice, error, fault);
    if (!store) {
        Say(error);
        status = fault == EDatabaseFault::unreachable ? kExitNoPort
                 : fault == EDatabaseFault::mismatch  ? kExitUsage
                                                      : kExitFileError;
        return nullptr;
    }
    Say(notice);
    return store;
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
        std::printf(kSchemaFmt, where.c_str(), kDatabaseSchemaVersion);
        return kExitOk;
    }
    return action == "log" ? DbLog(*c, where, *name, csv) : DbStatus(*c, where, name);
}
