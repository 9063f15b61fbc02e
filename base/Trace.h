// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port trace: one line per port access and pause, in call order.
//   W xx   byte written to the data register (two upper-case hex digits)
//   R b    status line read (0 or 1)
//   S n    Sleep of n ms
//   U n    short pause of n microseconds (a decimal fraction when not whole,
//          as in "U 0.2")
// Enabled by NORVIK_TRACE=PATH (appended to), or by a test through
// SetTraceBuffer. Lines are buffered and flushed by TraceFlush (when the
// port lines go idle) and at exit.

#include <string>

namespace fw {

void TraceWrite(unsigned byte);
void TraceRead(int bit);
void TraceSleep(unsigned ms);
void TraceShortPause(long long ns);
void TraceFlush();

// Collects the trace in memory instead of the file (nullptr: back to the
// file, or none); returns the buffer it replaces. The buffer is appended to
// and must outlive its use.
std::string* SetTraceBuffer(std::string* buffer);

} // namespace fw
