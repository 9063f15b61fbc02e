// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Captures the port trace of a test in memory, on the virtual clock, and
// builds expected traces from the link's byte patterns.

#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "base/Trace.h"
#include "programmer/Timing.h"

class CapturedTrace {
public:
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t p; (p = text.find('\n', start)) != std::string::npos; start = p + 1)
            lines.push_back(text.substr(start, p - start));
        return lines;
    }
    void Clear() { text.clear(); }

    std::string text;

private:
    // After text, which must outlive the buffer's use; the clock goes
    // virtual first and back last.
    fw::ScopedHook<fw::SetVirtualClock> m_virtualClock{true};
    fw::ScopedHook<fw::SetTraceBuffer> m_buffer{&text};
};

// Expected trace lines, spelled as the link's byte tables give them, with
// the pauses of the timing profile in force.
struct Expect {
    std::vector<std::string> lines;

    Expect& W(unsigned byte)
    {
        static const char hex[] = "0123456789ABCDEF";
        lines.push_back(std::string("W ") + hex[(byte >> 4) & 0xF] + hex[byte & 0xF]);
        return *this;
    }
    Expect& S(unsigned ms) { lines.push_back("S " + std::to_string(ms)); return *this; }
    Expect& U(long long ns)
    {
        std::string t = "U " + std::to_string(ns / 1000);
        if (ns % 1000) {
            std::string frac = std::to_string(1000 + ns % 1000).substr(1);
            frac.erase(frac.find_last_not_of('0') + 1);
            t += "." + frac;
        }
        lines.push_back(t);
        return *this;
    }
    // The pauses: after a clock edge, after a command's bits, after a frame.
    Expect& Edge(bool high)
    {
        const STiming& t = CurrentTiming();
        return U(high ? t.clockHighNs : t.clockLowNs);
    }
    Expect& AfterCommand() { return CurrentTiming().Fast() ? U(CurrentTiming().gapNs) : S(1); }
    Expect& AfterFrame() { return U(CurrentTiming().gapNs); }
    Expect& R(int bit) { lines.push_back(std::string("R ") + (bit ? "1" : "0")); return *this; }
    // A bit step: clock high with the data bit, then clock low holding it.
    Expect& Bit(int b) { return W(0x0A | b).Edge(true).W(0x08 | b).Edge(false); }
    Expect& Command(int code)
    {
        for (int i = 0; i < 6; ++i)
            Bit((code >> i) & 1);
        return W(0x0C).AfterCommand();
    }
    Expect& Data(unsigned value)
    {
        const unsigned v = (value & 0x3FFF) << 1;
        for (int i = 0; i < 16; ++i)
            Bit((v >> i) & 1);
        return AfterFrame();
    }
    Expect& Read(unsigned samples)  // bit k of samples: status at clock k
    {
        for (int k = 0; k < 16; ++k)
            W(0x0E).Edge(true).W(0x0C).R((samples >> k) & 1).Edge(false);
        return AfterFrame();
    }
    Expect& Enter() { return W(0x10).S(100).W(0x08).S(100); }
    Expect& Append(const Expect& other)
    {
        lines.insert(lines.end(), other.lines.begin(), other.lines.end());
        return *this;
    }
};
