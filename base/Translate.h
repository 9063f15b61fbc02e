// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's texts are written in Italian, its own language. A text the
// user sees passes through Tr at the moment it is shown, which gives it in
// the language in force: the Italian itself, or what the translation table
// the application installs says for it. A text written as a constant is
// marked NT where it is written, so that one check can find every text
// that needs a translation.

#include <string>

#include <QString>

#include "base/ScopedHook.h"

// Marks a text for translation where it is written; Tr translates it.
#define NT(text) text

namespace fw {

// The translation of an Italian text, or null when there is none.
using Translator = const char* (*)(const char* italian);
// Installs the translation table; null: Italian. Returns the one replaced.
Translator SetTranslator(Translator translator);

// `italian` in the language in force.
const char* Tr(const char* italian);
// The form for `count` of a text with a singular and a plural.
const char* TrN(const char* singular, const char* plural, unsigned long long count);

// Qt's own translation catalogue for its texts (buttons, file dialog):
// "it", or empty for Qt's English. Returns the one replaced.
QString SetQtCatalogue(QString name);
const QString& QtCatalogue();

} // namespace fw

// A text constant that turns into the run's language where it is used.
struct SText {
    const char* italian;
    operator const char*() const { return fw::Tr(italian); }
    operator std::string() const { return fw::Tr(italian); }
};
