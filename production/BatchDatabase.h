// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A batch's serial numbers and records in a PostgreSQL database that the
// batches of several PCs share, through libpq. The program creates and
// upgrades its tables itself (norvik_schema holds their version). A number
// is handed out in one transaction that locks the batch's row, takes its
// next number and inserts the chip's row as `allocated` before the chip is
// written; the result updates that row after. A chip whose PC dies keeps
// its `allocated` row, so its number is never handed out again, and every
// number up to the batch's next one has a row that says what became of it.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <libpq-fe.h>

#include "base/CString.h"
#include "base/Translate.h"
#include "production/BatchStore.h"

// What a batch is made of; every PC that goes on with it gives the same.
struct SBatchDefinition {
    std::string name;
    unsigned imageChecksum = 0;  // of the image without a serial number
    std::uint64_t first = 0, step = 1;
    std::string place;  // SSerialPlace::Describe()
    std::uint64_t largest = 0;
};

// How a face names what the database's messages tell the user to give:
// the tool's options, or the window's fields.
struct SDatabaseWords {
    const char* application = "norvik-cli";  // the server's name for the connection
    std::string batch = "--batch";
    std::string serial = "--serial", step = "--serial-step", place = "--serial-at";
};

// Why the database cannot serve a batch.
enum class EDatabaseFault {
    unreachable,  // no connection: the address, the server, its access rules
    refused,      // the server refused a request, or its tables are newer
    mismatch,     // the batch of that name was made otherwise
};

// The version of the tables this program makes.
inline constexpr int kDatabaseSchemaVersion = 1;
// A request the server refused.
inline constexpr SText kDatabaseRefusedFmt{NT("il database %s ha rifiutato la richiesta: %s")};

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// libpq's message on one line, without its trailing newline.
std::string PgOneLine(const char* message);

// A stalled server or a dropped route ends a connection attempt after this
// many seconds instead of the kernel's minutes, unless the URL or
// PGCONNECT_TIMEOUT says otherwise.
inline constexpr char kPgConnectTimeout[] = "10";

// One connection to the server.
class CPgConnection {
public:
    ~CPgConnection() { PQfinish(m_conn); }

    // Null with the cause on failure; `where` names the database either way.
    static std::unique_ptr<CPgConnection> Open(const std::string& url, const char* application, std::string& where,
                                              std::string& error)
    {
        std::vector<const char*> keys, values;
        if (!std::getenv("PGCONNECT_TIMEOUT"))
            keys.push_back("connect_timeout"), values.push_back(kPgConnectTimeout);
        keys.push_back("fallback_application_name"), values.push_back(application);
        // Last, so that what the URL gives wins over the above.
        keys.push_back("dbname"), values.push_back(url.c_str());
        keys.push_back(nullptr), values.push_back(nullptr);
        std::unique_ptr<CPgConnection> c(new CPgConnection(PQconnectdbParams(keys.data(), values.data(), 1)));
        where = c->Where();
        if (!c->m_conn || PQstatus(c->m_conn) != CONNECTION_OK) {
            error = PgOneLine(c->m_conn ? PQerrorMessage(c->m_conn) : "out of memory");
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
        return CString::Formatted("%s@%s:%s/%s", user ? user : "", host && *host ? host : "localhost", PQport(m_conn), PQdb(m_conn)).str();
    }

    // Runs `sql` with its text parameters; null with the cause on failure.
    PgResult Exec(const char* sql, const std::vector<std::string>& params, std::string& error)
    {
        std::vector<const char*> p;
        for (const std::string& s : params)
            p.push_back(s.c_str());
        PgResult r(PQexecParams(m_conn, sql, int(p.size()), nullptr, p.data(), nullptr, nullptr, 0), &PQclear);
        const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK)
            return r;
        error = PgOneLine(PQerrorMessage(m_conn));
        return PgResult(nullptr, &PQclear);
    }

    // Runs statements without parameters, for the schema; false with the cause.
    bool Run(const char* sql, std::string& error)
    {
        const PgResult r(PQexec(m_conn, sql), &PQclear);
        const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK)
            return true;
        error = PgOneLine(PQerrorMessage(m_conn));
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
    explicit CPgConnection(PGconn* conn) : m_conn(conn) {}
    PGconn* m_conn;
};

// Connects to `url` (a libpq connection string or URI; empty: the PG*
// environment) and brings the tables up to date. Null with the cause and
// the fault; `where` names the database either way.
std::unique_ptr<CPgConnection> ConnectBatchDatabase(const std::string& url, const char* application,
                                                    std::string& where, std::string& error, EDatabaseFault& fault);

// Connects, brings the schema up to date and creates the batch or checks
// that it is the one `definition` describes. Null with the cause and the
// fault; else `notice` says whether the batch was created or goes on.
std::unique_ptr<CBatchStore> OpenBatchDatabase(const std::string& url, const SBatchDefinition& definition,
                                               const SDatabaseWords& words, std::string& notice, std::string& error,
                                               EDatabaseFault& fault);
