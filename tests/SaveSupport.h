// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the tests of saving: a one-line text document, a count of a
// directory's entries, and forked children (a process of its own for a
// file-size limit, an unprivileged user or a signal that ends it).

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/CArchive.h"
#include "framework/CDocument.h"

// A document whose contents are one text line.
class TextDoc : public CDocument {
public:
    std::string text;
    int deletes = 0;
    void DeleteContents() override
    {
        text.clear();
        ++deletes;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading()) {
            CString line;
            while (ar.ReadString(line))
                text += line.str();
        } else {
            ar.WriteString(text.c_str());
        }
    }
};

// Every entry of a directory, hidden ones and names that are not UTF-8 included.
inline int CountEntries(const std::string& dir)
{
    const std::filesystem::path path(dir);
    return int(std::distance(std::filesystem::directory_iterator(path), std::filesystem::directory_iterator()));
}

// The user a test drops to, to be refused what root may do.
constexpr uid_t kNobody = 65534;

// In a child: gives up root for user and group kNobody; false if it cannot.
inline bool BecomeNobody()
{
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
}

struct ChildEnd {
    std::string report;  // what the child's body returned
    int status = -1;     // as waitpid gives it
};

// Runs `body` in a forked copy of the test process, which ends with
// _exit(0) as soon as body returns what it has to report. `meanwhile` runs
// in the parent, with the child's pid, before the parent waits for it.
inline ChildEnd RunInChild(const std::function<std::string()>& body,
                           const std::function<void(pid_t)>& meanwhile = {})
{
    ChildEnd end;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {"pipe failed", -1};
    const pid_t child = fork();
    if (child < 0)
        return {"fork failed", -1};
    if (child == 0) {
        ::close(fds[0]);
        const std::string report = body();
        for (size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        _exit(0);
    }
    ::close(fds[1]);
    if (meanwhile)
        meanwhile(child);
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            end.report.append(buf, size_t(n));
    ::close(fds[0]);
    while (waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
}

// A point in a child's run that its parent waits for: the child, at
// Reached(), tells the parent and stays there until the parent releases it
// (or ends). Made before the fork.
class Handshake {
public:
    Handshake()
    {
        m_ok = pipe2(m_ready, O_CLOEXEC) == 0 && pipe2(m_go, O_CLOEXEC) == 0;
    }
    ~Handshake()
    {
        for (int fd : {m_ready[0], m_ready[1], m_go[0], m_go[1]})
            if (fd >= 0)
                ::close(fd);
    }
    Handshake(const Handshake&) = delete;
    Handshake& operator=(const Handshake&) = delete;

    // In the child.
    void Reached()
    {
        CloseEnd(m_go[1]);
        (void)!::write(m_ready[1], "r", 1);
        char c;
        while (::read(m_go[0], &c, 1) < 0 && errno == EINTR) {
        }
    }
    // In the parent: true once the child is at the point, false when it
    // ended without reaching it.
    bool WaitUntilReached()
    {
        CloseEnd(m_ready[1]);
        char c;
        ssize_t n;
        while ((n = ::read(m_ready[0], &c, 1)) < 0 && errno == EINTR) {
        }
        return m_ok && n == 1;
    }
    void Release() { CloseEnd(m_go[1]); }

private:
    static void CloseEnd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    bool m_ok = false;
    int m_ready[2] = {-1, -1};
    int m_go[2] = {-1, -1};
};

// The signal set to its default action, as in a program started from a
// shell, whatever the test process inherited; `ignored`: as under nohup.
inline void StartedWith(int sig, bool ignored = false) { std::signal(sig, ignored ? SIG_IGN : SIG_DFL); }

inline std::string DescribeEnd(int status)
{
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}
