#pragma once
// Helpers shared by the tests: a message-box recorder and a temporary home.

#include <string>
#include <vector>

#include <QTemporaryDir>

#include "framework/MessageBox.h"

// Records every box shown while it lives and answers with `answer`.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK)
    {
        m_previous = SetMessageBoxHandler([this, answer](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxHandler m_previous;
};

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
