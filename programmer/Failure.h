// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How an operation on the programmer fails: what kind of failure, and its
// cause as the user reads it. An operation returns its value or a failure
// (Result), or only a failure when it has no value (std::optional).

#include <string>
#include <utility>
#include <variant>

enum class EFailure {
    badSetting,   // the setting that names the port or the pace is wrong; no driver was tried
    unavailable,  // the port could not be opened: missing, in use, no permission
    portFailed,   // the port stopped answering on the way
};

struct SFailure {
    EFailure kind = EFailure::portFailed;
    std::string cause;   // the device's name and what went wrong
    std::string advice;  // what to check, when the cause does not say it; may be empty
};

template <typename T>
class Result {
public:
    Result(T value) : m_held(std::move(value)) {}
    Result(SFailure failure) : m_held(std::move(failure)) {}

    explicit operator bool() const { return m_held.index() == 0; }
    T& operator*() { return std::get<0>(m_held); }
    T* operator->() { return &std::get<0>(m_held); }
    const SFailure& Failure() const { return std::get<1>(m_held); }

private:
    std::variant<T, SFailure> m_held;
};
