// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a batch takes its serial numbers from and keeps its records: the
// state file and the CSV log of one PC, or a database that several PCs
// share. A station claims a number before it writes the chip and records
// the result after; a number once claimed is never handed out again,
// whatever happens to the chip.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "production/BatchLog.h"

class CSerialCounter;

class CBatchStore {
public:
    virtual ~CBatchStore() = default;

    // The next serial number for the chip `chip` describes (station, port,
    // part), handed out for good; true with record.serial left empty when
    // the batch has no numbers. False with the cause when none could be
    // handed out: the chip must not be written.
    virtual bool Claim(SBatchRecord& chip, std::string& error) = 0;
    // The chip's result, after it was written; false with the cause.
    virtual bool Record(const SBatchRecord& chip, std::string& error) = 0;
    // The number Claim hands out next, when the batch has numbers and it is
    // known.
    virtual std::optional<std::uint64_t> Next() = 0;
};

// The embedded store: the numbers from a counter (with or without a state
// file), the records appended to a log; either may be absent.
class CFileBatchStore : public CBatchStore {
public:
    CFileBatchStore(std::unique_ptr<CSerialCounter> counter, std::unique_ptr<CBatchLog> log);
    ~CFileBatchStore() override;

    bool Claim(SBatchRecord& chip, std::string& error) override;
    bool Record(const SBatchRecord& chip, std::string& error) override;
    std::optional<std::uint64_t> Next() override;

private:
    std::unique_ptr<CSerialCounter> m_counter;
    std::unique_ptr<CBatchLog> m_log;
};
