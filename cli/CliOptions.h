// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of norvik-cli, in one table: their names, short forms, values
// and help lines, and which command takes which. One parser reads a command
// line against it: options before or after the command, --option=value,
// -P PORT or -PPORT, and "--" ending the options.

#include <map>
#include <optional>
#include <string>
#include <vector>

enum class EOption {
    help, quiet, verbose, port, part, timing, json,
    blocks, program, data, image, noAuto, ignoreErrors, yes, format,
    count, serial, serialStep, serialAt, state, log, db, batch, csv,
};

struct SOptionSpec {
    EOption option;
    const char* name;         // "--port"
    char shortName;           // 'P', or 0 for none
    const char* value;        // "PORT", or nullptr for a flag
    const char* help;         // in Italian, for COMMAND --help
    bool repeatable = false;  // given again it adds a value, else it replaces the last
};

const std::vector<SOptionSpec>& OptionTable();
const SOptionSpec& OptionSpec(EOption option);

// A command line read against the table: the command, its operands (files,
// words) and the options given, each with its values in order.
struct SCommandLine {
    std::string command;
    std::vector<std::string> operands;
    std::map<EOption, std::vector<std::string>> given;
    // The option as the user wrote it, for messages: "-P" or "--port".
    std::map<EOption, std::string> spelled;
    bool unknownOption = false;  // the parse stopped at an option the table does not hold

    bool Has(EOption option) const { return given.count(option) != 0; }
    // The last value given, or nothing.
    std::optional<std::string> Value(EOption option) const;
    const std::vector<std::string>& Values(EOption option) const;
};

// Reads argv (without the program name). An error text, empty when it
// parsed; the caller checks which options the command takes.
std::string ParseCommandLine(const std::vector<std::string>& argv, SCommandLine& out);

// The first option given that `accepted` does not hold, as spelled.
std::optional<std::string> OptionNotTaken(const SCommandLine& line, const std::vector<EOption>& accepted);

// "--port PORT, -P PORT" and so on: the options in words for an error or a
// help text.
std::string OptionList(const std::vector<EOption>& options);
// The help lines of the options, one an option, indented.
std::string OptionHelp(const std::vector<EOption>& options);
