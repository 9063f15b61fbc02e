// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliText.h"

#include "programmer/RunReport.h"

#include <cstdarg>
#include <cstdio>

#include "cli/Cli.h"
#include "cli/CliImage.h"

std::string Text(const char* italianFormat, ...)
{
    va_list args, again;
    va_start(args, italianFormat);
    va_copy(again, args);
    const char* format = fw::Tr(italianFormat);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string ToTerminal(std::string text)
{
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;)
        text.erase(p, 1);
    return text;
}

void Say(const std::string& text) { std::fprintf(stderr, "norvik-cli: %s\n", text.c_str()); }

namespace {
// One command a process: the options set them before it runs.
EVerbosity g_verbosity = EVerbosity::normal;
bool g_json = false;
} // namespace

void SetVerbosity(EVerbosity verbosity) { g_verbosity = verbosity; }
EVerbosity Verbosity() { return g_verbosity; }
void SetJsonOutput(bool json) { g_json = json; }

void Done(const std::string& text)
{
    if (g_verbosity != EVerbosity::quiet && !g_json)
        std::printf("%s\n", text.c_str());
}

void Inform(const std::string& text)
{
    if (g_verbosity != EVerbosity::quiet)
        Say(text);
}

void Detail(const std::string& text)
{
    if (g_verbosity == EVerbosity::verbose)
        Say(text);
}

int Usage(const std::string& message)
{
    Say(Text(NT("%s (vedere norvik-cli --help)"), message.c_str()));
    return kExitUsage;
}

std::string UnknownOption(const std::string& option) { return Text(NT("opzione sconosciuta '%s'"), option.c_str()); }

std::optional<std::string> WrapAroundRefusal(const SPart& part, const CDeviceImage& image, const std::string& file)
{
    const std::optional<SRunReport> refusal = WordPastTheEnd(part, image);
    if (!refusal)
        return std::nullopt;
    SFaceWords words;
    words.image = file;
    return FindingText(*refusal, words);
}

std::optional<std::string> DamagedImageRefusal(const CCliImage& image, const std::string& file)
{
    if (image.m_rejectedLines == 0)
        return std::nullopt;
    return Text(NT("%s ha righe rifiutate (%llu): le sue word perse resterebbero vergini, percio` il chip non e` stato "
                   "toccato; correggere il file, o dare --ignore-errors per andare avanti con le righe accettate"),
                file.c_str(), static_cast<unsigned long long>(image.m_rejectedLines));
}
