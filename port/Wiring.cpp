// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/Wiring.h"

#include <string_view>

#include "base/CString.h"
#include "base/Translate.h"

namespace {

struct SNamedLine {
    const char* name;
    SWiringLine SWiring::*line;
};
constexpr SNamedLine kLineNames[] = {
    {"pgc", &SWiring::pgc},       {"pgd", &SWiring::pgd},
    {"pgdin", &SWiring::pgdIn},   {"vpp", &SWiring::vpp},
    {"vdd", &SWiring::vdd},       {"released", &SWiring::released},
    {"resetpower", &SWiring::resetPower}, {"idle", &SWiring::idle},
};

constexpr char kBoardRow[] = "pgd:0/pgc:1/released:2/vpp:3/resetpower:4/idle:5/pgdin:6";
constexpr char kIcspRow[] = "pgd:0/pgdin:0/pgc:1/vpp:2/vdd:!4";

} // namespace

std::optional<SWiring> ParseWiring(const std::string& text, std::string& error)
{
    const std::string row = text == "board" ? kBoardRow : text == "icsp" ? kIcspRow : text;
    SWiring wiring;
    std::string_view rest = row;
    // The item at fault, in the cause's format.
    auto quoted = [](std::string_view item, const char* cause) {
        return CString::Formatted(fw::Tr(cause), std::string(item).c_str()).str();
    };
    auto fail = [&](const std::string& cause) {
        const char* format = fw::Tr(NT("cablaggio \"%s\": %s; usare board, icsp, o i segnali come "
                                        "pgc:1/pgd:0/pgdin:0/vpp:2/vdd:!4 (le linee D0-D7 come 0-7, ! per attivo basso)"));
        error = CString::Formatted(format, text.c_str(), cause.c_str()).str();
        return std::nullopt;
    };
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view item = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            return fail(quoted(item, NT("\"%s\" non nomina una linea")));
        const std::string_view name = item.substr(0, colon);
        std::string_view line = item.substr(colon + 1);
        const bool activeLow = line.starts_with('!');
        if (activeLow)
            line.remove_prefix(1);
        if (line.size() != 1 || line[0] < '0' || line[0] > '7')
            return fail(quoted(item, NT("\"%s\": una linea va da 0 a 7")));
        const SNamedLine* named = nullptr;
        for (const auto& n : kLineNames)
            if (name == n.name)
                named = &n;
        if (!named)
            return fail(quoted(name, NT("\"%s\" non e` un segnale")));
        SWiringLine& target = wiring.*(named->line);
        if (target.Wired())
            return fail(quoted(name, NT("\"%s\" e` dato due volte")));
        target = SWiringLine{line[0] - '0', activeLow};
    }
    if (!wiring.pgc.Wired() || !wiring.pgd.Wired() || !wiring.pgdIn.Wired() || !wiring.vpp.Wired())
        return fail(fw::Tr(NT("pgc, pgd, pgdin e vpp vanno collegati")));
    // Two outputs on one line would fight; only PGD may share with PGD in.
    std::uint8_t used = 0;
    for (const auto& n : kLineNames) {
        const SWiringLine& l = wiring.*(n.line);
        if (!l.Wired() || (n.line == &SWiring::pgdIn && wiring.PgdShared()))
            continue;
        if (used & (1u << l.bit))
            return fail(CString::Formatted(fw::Tr(NT("la linea %d porta due segnali")), l.bit).str());
        used |= std::uint8_t(1u << l.bit);
    }
    if (wiring.PgdShared() && wiring.pgdIn.activeLow != wiring.pgd.activeLow)
        return fail(fw::Tr(NT("pgd e pgdin condividono la linea, quindi anche la polarita`")));
    error.clear();
    return wiring;
}

const SWiring& BoardWiring()
{
    static const SWiring board = [] {
        std::string error;
        return *ParseWiring(kBoardRow, error);
    }();
    return board;
}

std::uint8_t WiringLines(const SWiring& w, std::uint8_t link)
{
    const bool idle = link & wiring::kIdle;
    const bool vpp = !idle && (link & wiring::kVppOnMclr);
    const bool powered = !idle && (link & (wiring::kVppOnMclr | wiring::kPowerMclrLow));
    std::uint8_t lines = 0;
    auto set = [&](const SWiringLine& line, bool on) {
        if (line.Wired() && on != line.activeLow)
            lines |= std::uint8_t(1u << line.bit);
    };
    set(w.pgc, link & wiring::kClockRb6);
    set(w.pgd, link & wiring::kDataRb7);
    set(w.vpp, vpp);
    set(w.vdd, powered);
    set(w.released, link & wiring::kReleaseRb7);
    set(w.resetPower, powered && !vpp);
    set(w.idle, idle);
    return lines;
}

std::uint8_t WiringStatus(const SWiring& w, std::uint8_t sample)
{
    const bool level = (sample >> w.pgdIn.bit & 1) != w.pgdIn.activeLow;
    return level ? wiring::kStatusRb7 : 0;
}
