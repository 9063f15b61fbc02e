// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Language.h"

#include <algorithm>
#include <cctype>

#include <cstdlib>

#include <QSettings>
#include <QStandardPaths>

#include "base/Translate.h"

const char kBadLanguageFormat[] = NT("%s: non e` una lingua; usare it o en");

std::optional<ELanguage> ParseLanguage(const std::string& text)
{
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (t == "it")
        return ELanguage::italian;
    if (t == "en")
        return ELanguage::english;
    return std::nullopt;
}

namespace {

// A locale name's language: "it_IT.UTF-8" -> "it"; C and POSIX have none.
std::string LanguageCode(const std::string& locale)
{
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return {};
    return locale.substr(0, locale.find_first_of("_.@"));
}

} // namespace

ELanguage LanguageOfLocale(const std::function<const char*(const char*)>& getenv)
{
    auto get = [&](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    std::string locale = get("LC_ALL");
    if (locale.empty())
        locale = get("LC_MESSAGES");
    if (locale.empty())
        locale = get("LANG");
    std::string code = LanguageCode(locale);
    if (code.empty())
        return ELanguage::italian;  // C, POSIX or none: the program's own language
    // gettext takes LANGUAGE's list over the locale, unless the locale is C.
    if (const std::string list = get("LANGUAGE"); !list.empty()) {
        const std::string first = list.substr(0, list.find(':'));
        if (const std::string c = LanguageCode(first); !c.empty())
            code = c;
    }
    return code == "it" ? ELanguage::italian : ELanguage::english;
}

ELanguage ChooseLanguage(const std::function<const char*(const char*)>& getenv, const std::string& settingsValue,
                         std::string& warning)
{
    warning.clear();
    if (const char* env = getenv("NORVIK_LANG"); env && *env) {
        if (const std::optional<ELanguage> l = ParseLanguage(env))
            return *l;
        warning = std::string("NORVIK_LANG=") + env;
    }
    if (!settingsValue.empty()) {
        if (const std::optional<ELanguage> l = ParseLanguage(settingsValue))
            return *l;
        if (warning.empty())
            warning = "[General] language=" + settingsValue;
    }
    return LanguageOfLocale(getenv);
}

std::string InstallProgramLanguage()
{
    // The settings file the window keeps (Norvik.conf under XDG_CONFIG_HOME).
    const QString conf = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Marwen Corporation/Norvik.conf");
    const std::string key = QSettings(conf, QSettings::IniFormat).value("General/language").toString().toStdString();
    std::string warning;
    InstallLanguage(ChooseLanguage([](const char* name) { return static_cast<const char*>(std::getenv(name)); }, key,
                                   warning));
    return warning;
}

void InstallLanguage(ELanguage language)
{
    const bool english = language == ELanguage::english;
    fw::SetTranslator(english ? EnglishText : nullptr);
    fw::SetQtCatalogue(english ? QString() : QStringLiteral("it"));
}
