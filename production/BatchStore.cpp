// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/BatchStore.h"

#include "production/SerialCounter.h"

CFileBatchStore::CFileBatchStore(std::unique_ptr<CSerialCounter> counter, std::unique_ptr<CBatchLog> log)
    : m_counter(std::move(counter)), m_log(std::move(log))
{
}

CFileBatchStore::~CFileBatchStore() = default;

bool CFileBatchStore::Claim(SBatchRecord& chip, std::string& error)
{
    if (!m_counter)
        return true;
    chip.serial = m_counter->Take(error);
    return chip.serial.has_value();
}

bool CFileBatchStore::Record(const SBatchRecord& chip, std::string& error)
{
    return !m_log || m_log->Append(chip, error);
}

std::optional<std::uint64_t> CFileBatchStore::Next()
{
    return m_counter ? std::optional<std::uint64_t>(m_counter->Next()) : std::nullopt;
}
