// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The handful of plain types and constants the program's classes are written in.

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using LPCTSTR = const char*;
using LPARAM = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
