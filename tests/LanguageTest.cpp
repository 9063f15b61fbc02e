// SPDX-License-Identifier: GPL-3.0-or-later
// The language the programs speak, and the English table's completeness.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/Translate.h"
#include "resources/Language.h"
#include "tests/TestSupport.h"

namespace {

using Env = std::map<std::string, std::string>;

ELanguage Choose(const Env& env, const std::string& key, std::string& warning)
{
    return ChooseLanguage(
        [&](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        },
        key, warning);
}

} // namespace

TEST(Language, FollowsTheLocaleAsGettextReadsIt)
{
    const auto it = ELanguage::italian, en = ELanguage::english;
    const struct {
        Env env;
        std::string key;
        ELanguage language;
        std::string warning;
    } cases[] = {
        {{}, "", it, ""},  // no locale at all: the program's own language
        {{{"LANG", "C"}}, "", it, ""},
        {{{"LANG", "POSIX"}}, "", it, ""},
        {{{"LANG", "C.UTF-8"}}, "", it, ""},
        {{{"LANG", "it_IT.UTF-8"}}, "", it, ""},
        {{{"LANG", "it_CH"}}, "", it, ""},
        {{{"LANG", "en_US.UTF-8"}}, "", en, ""},
        {{{"LANG", "de_DE.UTF-8"}}, "", en, ""},
        {{{"LANG", "it_IT.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "", en, ""},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_ALL", "it_IT.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "", it, ""},
        {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "it:en"}}, "", it, ""},
        {{{"LANG", "it_IT.UTF-8"}, {"LANGUAGE", "en_US:it"}}, "", en, ""},
        {{{"LANG", "C"}, {"LANGUAGE", "en"}}, "", it, ""},  // gettext ignores LANGUAGE under C
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "", it, ""},
        {{{"LANG", "en_US.UTF-8"}}, "it", it, ""},          // the key beats the locale
        {{{"LANG", "it_IT.UTF-8"}, {"NORVIK_LANG", "EN"}}, "it", en, ""},  // the environment beats the key
        {{{"LANG", "en_US.UTF-8"}, {"NORVIK_LANG", "de"}}, "", en, "NORVIK_LANG=de"},
        {{{"LANG", "en_US.UTF-8"}, {"NORVIK_LANG", "xx"}}, "it", it, "NORVIK_LANG=xx"},
        {{}, "fr", it, "[General] language=fr"},
    };
    for (const auto& c : cases) {
        std::string where;
        for (const auto& [k, v] : c.env)
            where += k + "=" + v + " ";
        SCOPED_TRACE(where + "key " + c.key);
        std::string warning = "stale";
        EXPECT_EQ(Choose(c.env, c.key, warning), c.language);
        EXPECT_EQ(warning, c.warning);
    }
}

// Every text the sources mark for translation (NT, Tr, TrN), with the file
// that marks it.
std::multimap<std::string, std::string> MarkedTexts()
{
    std::multimap<std::string, std::string> marked;
    for (const char* folder : {"base", "desktop", "framework", "resources", "image", "port", "sim", "devices", "programmer",
                               "production", "document", "ui", "app", "cli"}) {
        for (const auto& entry : std::filesystem::directory_iterator(SourcePath(folder))) {
            const std::string path = entry.path().string();
            if (!path.ends_with(".cpp") && !path.ends_with(".h"))
                continue;
            const std::string src = ReadWholeFile(path);
            for (size_t p = 0; (p = src.find_first_of("NT", p)) != std::string::npos; ++p) {
                const bool call = (src.compare(p, 3, "NT(") == 0 || src.compare(p, 3, "Tr(") == 0 ||
                                   src.compare(p, 4, "TrN(") == 0) &&
                                  (p == 0 || !(std::isalnum(static_cast<unsigned char>(src[p - 1])) || src[p - 1] == '_'));
                if (!call)
                    continue;
                size_t q = src.find('(', p) + 1;
                // The call's string literals, adjacent ones joined, escapes read.
                std::string text;
                bool any = false;
                while (true) {
                    while (q < src.size() && std::isspace(static_cast<unsigned char>(src[q])))
                        ++q;
                    if (q >= src.size() || src[q] != '"')
                        break;
                    any = true;
                    for (++q; q < src.size() && src[q] != '"'; ++q) {
                        if (src[q] != '\\') {
                            text += src[q];
                            continue;
                        }
                        const char e = src[++q];
                        text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                    }
                    ++q;
                }
                if (!any || text.empty() || path.ends_with("Translate.h"))
                    continue;
                marked.emplace(text, entry.path().filename().string());
            }
        }
    }
    return marked;
}

// A missing English would show in Italian in an English run.
TEST(Language, EveryMarkedTextHasItsEnglish)
{
    const auto marked = MarkedTexts();
    EXPECT_GT(marked.size(), 100u) << "the scan found the marked texts";
    std::set<std::string> missing;
    for (const auto& [text, file] : marked)
        if (!EnglishText(text.c_str()))
            missing.insert(file + ": " + text);
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

// An entry no marked text asks for is a text the program no longer shows;
// one given twice would leave the second English unseen.
TEST(Language, EveryEnglishEntryIsAMarkedTextAndAppearsOnce)
{
    const auto marked = MarkedTexts();
    std::set<std::string> unused, twice, seen;
    for (const STranslation& entry : EnglishTable()) {
        if (!marked.contains(entry.italian))
            unused.insert(entry.italian);
        if (!seen.insert(entry.italian).second)
            twice.insert(entry.italian);
    }
    EXPECT_TRUE(unused.empty()) << testing::PrintToString(unused);
    EXPECT_TRUE(twice.empty()) << testing::PrintToString(twice);
}

TEST(Language, TrGivesTheTableOrTheItalian)
{
    {
        const fw::ScopedHook<fw::SetTranslator> english(EnglishText);
        EXPECT_STREQ(fw::Tr("Range non corretto."), "Range not valid.");
        EXPECT_STREQ(fw::TrN("Incontrato %llu errore in lettura.", "Incontrati %llu errori in lettura.", 1),
                     "%llu error found while reading.");
        EXPECT_STREQ(fw::TrN("Incontrato %llu errore in lettura.", "Incontrati %llu errori in lettura.", 2),
                     "%llu errors found while reading.");
        EXPECT_STREQ(fw::Tr("a text no table has"), "a text no table has");
    }
    EXPECT_STREQ(fw::Tr("Range non corretto."), "Range non corretto.") << "Italian again after the scope";
}
