// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tool's side of a batch's database (production/BatchDatabase.h): its
// options, its exit statuses and norvik-cli db.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "production/BatchDatabase.h"
#include "production/BatchStore.h"
#include "cli/CliContext.h"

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
