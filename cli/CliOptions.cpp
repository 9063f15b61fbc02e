// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

#include <algorithm>

#include "cli/CliText.h"
#include "base/Translate.h"

namespace {

const std::vector<SOptionSpec> kOptions = {
    {EOption::help, "--help", 'h', nullptr, NT("mostra l'uso del comando e ogni opzione che prende")},
    {EOption::quiet, "--quiet", 'q', nullptr,
     NT("niente barra di avanzamento ne' righe di riuscita; gli errori si dicono sempre")},
    {EOption::verbose, "--verbose", 'v', nullptr,
     NT("dice anche cio` che si e` fatto: il chip trovato, le pause, i blocchi e gli intervalli, i trasferimenti "
        "USB")},
    {EOption::port, "--port", 'P', "PORT",
     NT("la porta: /dev/parport0 (il predefinito), un percorso ppdev, io:0x378, ftdi[:OPZIONI] o sim[:OPZIONI]; "
        "vale piu` di NORVIK_PORT"),
     true},
    {EOption::part, "--part", 'p', "PART",
     NT("il chip: auto (il predefinito), 16c84, 16f84, 16f84a, 16f83; vale piu` di NORVIK_PART")},
    {EOption::timing, "--timing", 0, "PROFILE",
     NT("il ritmo: standard (il predefinito), fast o fast:margin=N; vale piu` di NORVIK_TIMING")},
    {EOption::json, "--json", 0, nullptr, NT("il risultato in un oggetto JSON sull'uscita standard")},
    {EOption::blocks, "--blocks", 0, "LIST", NT("i blocchi: program,data,id,config separati da virgole")},
    {EOption::program, "--program", 0, "FROM-TO",
     NT("le word di programma da DA ad A, o un solo indirizzo, decimali o esadecimali 0x")},
    {EOption::data, "--data", 0, "FROM-TO", NT("i byte di EEPROM da DA ad A (0-63), o un solo indirizzo")},
    {EOption::image, "--image", 0, "IN.hex", NT("legge nell'immagine di IN, i cui blocchi non letti restano")},
    {EOption::noAuto, "--no-auto", 0, nullptr, NT("scrive ogni word, anche quelle che il chip ha gia`")},
    {EOption::ignoreErrors, "--ignore-errors", 0, nullptr,
     NT("va avanti con le righe accettate di un file che ne ha di rifiutate")},
    {EOption::yes, "--yes", 0, nullptr, NT("non chiede conferma")},
    {EOption::format, "--format", 0, "FORMAT", NT("il formato d'uscita: inhx32 (il predefinito) o inhx8m")},
    {EOption::count, "--count", 0, "N", NT("finisce dopo N chip programmati")},
    {EOption::serial, "--serial", 0, "START", NT("il primo numero di serie; attiva i numeri di serie")},
    {EOption::serialStep, "--serial-step", 0, "K", NT("il passo dei numeri di serie (1 se non dato)")},
    {EOption::serialAt, "--serial-at", 0, "WHERE",
     NT("dove va il numero: id (il predefinito), data:ADDR[:N] o prog:ADDR[:N]")},
    {EOption::state, "--state", 0, "FILE", NT("il file che tiene il prossimo numero di serie")},
    {EOption::log, "--log", 0, "FILE", NT("il registro: una riga CSV per chip")},
    {EOption::db, "--db", 0, "URL", NT("numeri di serie e registri nel database PostgreSQL URL")},
    {EOption::batch, "--batch", 0, "NAME", NT("il nome del batch nel database")},
    {EOption::csv, "--csv", 0, nullptr, NT("le righe come il file di --log")},
};

const SOptionSpec* FindLong(const std::string& name)
{
    for (const SOptionSpec& s : kOptions)
        if (name == s.name)
            return &s;
    return nullptr;
}

const SOptionSpec* FindShort(char c)
{
    for (const SOptionSpec& s : kOptions)
        if (s.shortName && c == s.shortName)
            return &s;
    return nullptr;
}

std::string Spelled(const SOptionSpec& s) { return s.value ? std::string(s.name) + " " + s.value : s.name; }

} // namespace

const std::vector<SOptionSpec>& OptionTable() { return kOptions; }

const SOptionSpec& OptionSpec(EOption option)
{
    return *std::find_if(kOptions.begin(), kOptions.end(), [option](const SOptionSpec& s) { return s.option == option; });
}

std::optional<std::string> SCommandLine::Value(EOption option) const
{
    const auto it = given.find(option);
    if (it == given.end() || it->second.empty())
        return std::nullopt;
    return it->second.back();
}

const std::vector<std::string>& SCommandLine::Values(EOption option) const
{
    static const std::vector<std::string> kNone;
    const auto it = given.find(option);
    return it == given.end() ? kNone : it->second;
}

std::string ParseCommandLine(const std::vector<std::string>& argv, SCommandLine& out)
{
    bool optionsEnded = false;
    auto word = [&](const std::string& a) {
        if (out.command.empty() && !optionsEnded)
            out.command = a;
        else
            out.operands.push_back(a);
    };
    auto take = [&](const SOptionSpec& s, const std::string& spelled, const std::string& value) {
        std::vector<std::string>& values = out.given[s.option];
        if (!s.repeatable)
            values.clear();
        values.push_back(value);
        out.spelled[s.option] = spelled;
    };
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (optionsEnded || a == "-" || a.size() < 2 || a[0] != '-') {
            // The command may follow "--" when no word came before it.
            if (optionsEnded && out.command.empty())
                out.command = a;
            else
                word(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a.starts_with("--")) {
            const size_t equals = a.find('=');
            const std::string name = a.substr(0, equals);
            const SOptionSpec* s = FindLong(name);
            if (!s) {
                out.unknownOption = true;
                return UnknownOption(name);
            }
            if (!s->value) {
                if (equals != std::string::npos)
                    return Text(NT("%s non vuole un valore"), name.c_str());
                take(*s, name, "");
            } else if (equals != std::string::npos) {
                take(*s, name, a.substr(equals + 1));
            } else if (i + 1 < argv.size()) {
                take(*s, name, argv[++i]);
            } else {
                return Text(NT("%s vuole un valore: %s"), name.c_str(), Spelled(*s).c_str());
            }
            continue;
        }
        // -qv, -P PORT, -PPORT.
        for (size_t k = 1; k < a.size(); ++k) {
            const SOptionSpec* s = FindShort(a[k]);
            const std::string spelled = std::string("-") + a[k];
            if (!s) {
                out.unknownOption = true;
                return UnknownOption(spelled);
            }
            if (!s->value) {
                take(*s, spelled, "");
                continue;
            }
            if (k + 1 < a.size())
                take(*s, spelled, a.substr(k + 1));
            else if (i + 1 < argv.size())
                take(*s, spelled, argv[++i]);
            else
                return Text(NT("%s vuole un valore: %s"), spelled.c_str(), Spelled(*s).c_str());
            break;
        }
    }
    return {};
}

std::optional<std::string> OptionNotTaken(const SCommandLine& line, const std::vector<EOption>& accepted)
{
    for (const auto& [option, values] : line.given)
        if (std::find(accepted.begin(), accepted.end(), option) == accepted.end())
            return line.spelled.at(option);
    return std::nullopt;
}

std::string OptionList(const std::vector<EOption>& options)
{
    std::string list;
    for (EOption o : options) {
        const SOptionSpec& s = OptionSpec(o);
        if (o == EOption::help || o == EOption::quiet || o == EOption::verbose)
            continue;  // every command's
        list += (list.empty() ? "" : ", ") + Spelled(s);
    }
    return list.empty() ? fw::Tr(NT("nessuna, oltre a -q, -v e --help")) : list;
}

std::string OptionHelp(const std::vector<EOption>& options)
{
    std::string text;
    for (EOption o : options) {
        const SOptionSpec& s = OptionSpec(o);
        std::string left = s.shortName ? std::string("-") + s.shortName + (s.value ? std::string(" ") + s.value : "") +
                                             ", " + Spelled(s)
                                       : Spelled(s);
        left.resize(std::max<size_t>(left.size() + 2, 26), ' ');
        text += "  " + left + fw::Tr(s.help) + "\n";
    }
    return text;
}
