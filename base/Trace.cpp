// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// Runs in several threads append to one trace, a line at a time; the lock
// is taken only while a trace is on.
class TraceSink {
public:
    TraceSink()
    {
        const char* path = std::getenv("NORVIK_TRACE");
        if (path && *path) {
            m_file = std::fopen(path, "a");
            if (!m_file)
                std::fprintf(stderr, "norvik: %s: cannot open the trace file\n", path);
        }
        m_pending.reserve(kFlushAt + 64);
        m_active = m_file != nullptr;
    }
    ~TraceSink() { Flush(); if (m_file) std::fclose(m_file); }

    bool Active() const { return m_active.load(std::memory_order_relaxed); }

    void Append(const char* line, size_t n)
    {
        const std::lock_guard lock(m_mutex);
        if (m_buffer) {
            m_buffer->append(line, n);
            return;
        }
        if (!m_file)
            return;
        m_pending.append(line, n);
        if (m_pending.size() >= kFlushAt)
            FlushLocked();
    }

    void Flush()
    {
        const std::lock_guard lock(m_mutex);
        FlushLocked();
    }

    std::string* SetBuffer(std::string* buffer)
    {
        const std::lock_guard lock(m_mutex);
        FlushLocked();
        std::string* const previous = std::exchange(m_buffer, buffer);
        m_active = m_buffer || m_file;
        return previous;
    }

private:
    void FlushLocked()
    {
        if (m_file && !m_pending.empty()) {
            std::fwrite(m_pending.data(), 1, m_pending.size(), m_file);
            std::fflush(m_file);
        }
        m_pending.clear();
    }

    static constexpr size_t kFlushAt = 1 << 16;
    std::FILE* m_file = nullptr;
    std::string* m_buffer = nullptr;
    std::string m_pending;
    std::atomic<bool> m_active{false};
    std::mutex m_mutex;
};

TraceSink& Sink()
{
    static TraceSink sink;
    return sink;
}

const char kHex[] = "0123456789ABCDEF";

} // namespace

namespace fw {

void TraceWrite(unsigned byte)
{
    TraceSink& s = Sink();
    if (!s.Active())
        return;
    const char line[5] = {'W', ' ', kHex[(byte >> 4) & 0xF], kHex[byte & 0xF], '\n'};
    s.Append(line, sizeof line);
}

void TraceRead(int bit)
{
    TraceSink& s = Sink();
    if (!s.Active())
        return;
    const char line[4] = {'R', ' ', bit ? '1' : '0', '\n'};
    s.Append(line, sizeof line);
}

void TraceSleep(unsigned ms)
{
    TraceSink& s = Sink();
    if (!s.Active())
        return;
    char line[16];
    const int n = std::snprintf(line, sizeof line, "S %u\n", ms);
    s.Append(line, size_t(n));
}

void TraceShortPause(long long ns)
{
    TraceSink& s = Sink();
    if (!s.Active())
        return;
    char line[40];
    int n = std::snprintf(line, sizeof line, "U %lld", ns / 1000);
    if (long long frac = ns % 1000) {
        n += std::snprintf(line + n, sizeof line - size_t(n), ".%03lld", frac);
        while (line[n - 1] == '0')
            --n;
    }
    line[n++] = '\n';
    s.Append(line, size_t(n));
}

void TraceFlush() { Sink().Flush(); }

std::string* SetTraceBuffer(std::string* buffer) { return Sink().SetBuffer(buffer); }

} // namespace fw
