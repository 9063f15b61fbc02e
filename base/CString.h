// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A byte string with printf formatting, the program's text type.
// Texts are 8-bit: HEX lines are judged byte by byte, and the program's own
// messages are plain ASCII. Conversion to QString treats the bytes as UTF-8.

#include <cstdarg>
#include <string>
#include <string_view>

#include <QString>

#include "base/Types.h"

class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(std::string s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}
    explicit CString(const QString& s) : m_s(s.toStdString()) {}

    // Replaces the contents with the printf-formatted text.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);
    static CString Formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s[static_cast<size_t>(i)]; }
    char operator[](int i) const { return GetAt(i); }

    CString& operator+=(char c) { m_s.push_back(c); return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { m_s += s; return *this; }
    friend CString operator+(CString a, const CString& b) { a += b; return a; }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend auto operator<=>(const CString& a, const CString& b) { return a.m_s <=> b.m_s; }
    int Compare(const CString& other) const { return m_s.compare(other.m_s); }

    operator LPCTSTR() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    QString toQString() const { return QString::fromStdString(m_s); }

    void Reserve(size_t n) { m_s.reserve(n); }

private:
    std::string m_s;
};
