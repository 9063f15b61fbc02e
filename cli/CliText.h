// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text of the tool written in Italian, its own language, and shown in the
// run's language: it turns into the translation where it is used.

#include <string>

#include "framework/Translate.h"

struct SText {
    const char* italian;
    operator const char*() const { return fw::Tr(italian); }
    operator std::string() const { return fw::Tr(italian); }
};
