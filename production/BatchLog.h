// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch's record: one CSV line per chip attempt, appended to a file,
// with a header line when the file is new. Each line is written whole with
// one write on a file opened for appending and synced before Append
// returns, so a crash leaves at most the line of the chip in progress
// missing, never half a line, and the stations' lines never mix.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct SBatchRecord {
    int station = 0;    // from 1
    std::string port;   // the setting that opened it
    std::string part;   // "PIC16C84"
    std::optional<std::uint64_t> serial;
    unsigned checksum = 0;
    int written = 0, unchanged = 0;
    std::string result; // ok, verify-error, port-failed, stopped
    std::string detail;
};

// A CSV field as the log writes it: quoted when it holds a comma, a quote
// or a line break, a quote doubled inside.
std::string CsvField(const std::string& text);

class CBatchLog {
public:
    ~CBatchLog();
    CBatchLog(const CBatchLog&) = delete;
    CBatchLog& operator=(const CBatchLog&) = delete;

    // Opens `path` for appending, writing the header when the file is
    // empty. Null with the cause, which tells to give `option` (how the face
    // names the log) another file.
    static std::unique_ptr<CBatchLog> Open(const std::string& path, std::string& error,
                                           const std::string& option = "--log");

    // Appends the record's line, stamped with the time in UTC; false with
    // the cause when it could not be written and synced, the file then
    // holding no part of it.
    bool Append(const SBatchRecord& record, std::string& error);

    // The line of a record at `time` (ISO 8601), newline included.
    static std::string Line(const std::string& time, const SBatchRecord& record);
    static const char* Header();
    // What Open did that the user should know (a newline added), empty
    // when nothing.
    const std::string& Notice() const { return m_notice; }

private:
    CBatchLog() = default;
    bool WriteWhole(const std::string& line, std::string& error);

    std::mutex m_mutex;
    int m_fd = -1;
    std::string m_path;
    std::string m_notice;
};
