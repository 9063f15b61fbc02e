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
#include <memory>
#include <optional>
#include <string>

#include "production/BatchStore.h"
#include "cli/CliContext.h"

// What a batch is made of; every PC that goes on with it gives the same.
struct SBatchDefinition {
    std::string name;
    unsigned imageChecksum = 0;  // of the image without a serial number
    std::uint64_t first = 0, step = 1;
    std::string place;  // SSerialPlace::Describe()
    std::uint64_t largest = 0;
};

// Why batch's --db and --batch do not go together as given; empty when
// they do. `files`: --state or --log was given too.
std::string CheckDatabaseOptions(const std::optional<std::string>& db, const std::optional<std::string>& name,
                                 bool files);

// Connects to `url` (a libpq connection string or URI; empty: the PG*
// environment), brings the schema up to date and creates the batch or
// checks that it is the one `definition` describes. Null when it could
// not, the cause told and `status` the exit status.
std::unique_ptr<CBatchStore> OpenBatchDatabase(const std::string& url, const SBatchDefinition& definition,
                                               int& status);

// norvik-cli db: init, log and status.
extern const char kDbSynopsis[];
int CmdDb(const Args& args, const Context& context);
