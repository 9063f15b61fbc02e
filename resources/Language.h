// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language the program speaks: Italian, its own, or English. It follows
// the user's locale as gettext reads it, unless NORVIK_LANG or the
// settings key [General] language= says otherwise (the environment beats
// the key). Italian for an Italian locale, the C or POSIX locale, or none;
// English for any other.

#include <functional>
#include <optional>
#include <span>
#include <string>

enum class ELanguage { italian, english };

// "it" or "en" (any case); nothing for another value.
std::optional<ELanguage> ParseLanguage(const std::string& text);

// The language of the locale the variables give: LC_ALL, else LC_MESSAGES,
// else LANG; when that locale is not C, LANGUAGE's first entry beats it.
// `getenv` looks a variable up (null: unset).
ELanguage LanguageOfLocale(const std::function<const char*(const char*)>& getenv);

// The program's choice: NORVIK_LANG, then `settingsValue`, then the locale.
// A value that names no language is passed over, and `warning` names it
// ("NORVIK_LANG=xx") for kBadLanguageFormat.
ELanguage ChooseLanguage(const std::function<const char*(const char*)>& getenv, const std::string& settingsValue,
                         std::string& warning);

// "%s: non e` una lingua; usare it o en", %s the value passed over.
extern const char kBadLanguageFormat[];

// Makes the texts and Qt's own texts speak `language`.
void InstallLanguage(ELanguage language);

// What both programs do at start: ChooseLanguage from the process's
// environment and the settings file's key, then InstallLanguage. Returns
// the warning for kBadLanguageFormat, empty when all was well.
std::string InstallProgramLanguage();

// The English of an Italian text, or null when the table has none.
const char* EnglishText(const char* italian);

// The translation table, one entry per Italian text.
struct STranslation {
    const char* italian;
    const char* english;
};
std::span<const STranslation> EnglishTable();
