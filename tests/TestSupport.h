// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the tests: a message-box recorder, an environment
// guard, and whole-file reads and writes.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QTemporaryDir>

#include "framework/MessageBox.h"
#include "base/ScopedHook.h"

// Records every box shown while it lives and answers with `answer`.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK)
        : m_handler([this, answer](const MessageBoxRequest& r) {
              boxes.push_back(r);
              return answer;
          })
    {
    }

    std::vector<MessageBoxRequest> boxes;

private:
    fw::ScopedHook<SetMessageBoxHandler> m_handler;  // after boxes, which it fills
};

// Sets environment variable `name` to `value` (nullopt: removes it) for its
// lifetime, and puts back what was there before, even when a failed
// assertion ends the test early.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name))
    {
        if (const char* old = std::getenv(m_name.c_str()))
            m_old = old;
        Set(value);
    }
    ~ScopedEnv() { Set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) const
    {
        if (value)
            setenv(m_name.c_str(), value->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

// The last of `lines`, or a note that there is none: a comparison with it
// fails with a message instead of reading past the end of a short trace.
inline std::string LastLine(const std::vector<std::string>& lines)
{
    return lines.empty() ? std::string("(no line at all)") : lines.back();
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string SourcePath(const std::string& relative)
{
    return std::string(NORVIK_SOURCE_DIR) + "/" + relative;
}

inline std::string BinaryPath(const std::string& relative)
{
    return std::string(NORVIK_BINARY_DIR) + "/" + relative;
}
