// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial numbers of a batch, handed out in order under one lock to
// every station. With a state file the next number is kept in it, saved
// (the project's safe save, synced) before a number is handed out, so that
// a crash can skip a number but never hand one out twice; a batch started
// again with the same file goes on from it. While a batch holds the file,
// another is refused: a lock on FILE.lock beside the file its name leads
// to (symlinks followed), which the kernel drops when the holder ends,
// however it ends. A file with more than one name (hard links) is refused,
// since a save would part its names.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CSerialCounter {
public:
    ~CSerialCounter();
    CSerialCounter(const CSerialCounter&) = delete;
    CSerialCounter& operator=(const CSerialCounter&) = delete;

    // Numbers from `start` by `step`, up to `largest`; with `statePath`, from
    // the number kept there when it is past `start`. Null with the cause
    // when the file is in use, unreadable or holds no number; the cause
    // tells to give `option` (how the face names the state file) another.
    static std::unique_ptr<CSerialCounter> Open(std::uint64_t start, std::uint64_t step, std::uint64_t largest,
                                                const std::optional<std::string>& statePath, std::string& error,
                                                const std::string& option = "--state");

    // The next number, the state file saved past it first. Nothing when the
    // numbers are used up or the save failed, with the cause.
    std::optional<std::uint64_t> Take(std::string& error);

    // The number Take hands out next.
    std::uint64_t Next() const;
    // The state file held a number past `start`, which the batch goes on from.
    bool Resumed() const { return m_resumed; }
    // What Open did that the user should know (a save's leftover removed),
    // empty when nothing.
    const std::string& Notice() const { return m_notice; }

    // The file a state or log name leads to, symlinks followed, for telling
    // whether two names are one file.
    static std::string FileOf(const std::string& path);

private:
    CSerialCounter() = default;
    bool Save(const std::string& next, std::string& error);

    mutable std::mutex m_mutex;
    std::uint64_t m_next = 0;
    std::uint64_t m_step = 1;
    std::uint64_t m_largest = 0;
    bool m_usedUp = false;  // the next number would not fit
    bool m_resumed = false;
    std::optional<std::string> m_path;  // the file the name leads to
    std::string m_name;                 // as the user gave it
    std::string m_notice;
    int m_lockFd = -1;
};
