// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings that choose the port, the timing profile and the part, each
// taken from the first place that gives it: the command line's option, then
// the environment, then the settings file, then the default. A face passes
// the places it reads: the window has no options, and the command-line tool
// reads these from no settings file.

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

// Where one setting can be given.
struct SSettingKey {
    const char* option;       // "--port"; null: no option
    const char* environment;  // "NORVIK_PORT"; null: none
    const char* fileKey;      // "Port/device", group and key; null: none
};

inline constexpr SSettingKey kPortSetting{"--port", "NORVIK_PORT", "Port/device"};
inline constexpr SSettingKey kTimingSetting{"--timing", "NORVIK_TIMING", "Timing/profile"};
inline constexpr SSettingKey kPartSetting{"--part", "NORVIK_PART", "Device/part"};
// The FTDI adapter's wiring row when the port setting gives none.
inline constexpr SSettingKey kFtdiWiringSetting{nullptr, nullptr, "Port/ftdiWiring"};

enum class ESettingSource { option, environment, file, fallback };

struct SSetting {
    std::string value;  // empty with the default: each user knows its own
    ESettingSource source = ESettingSource::fallback;
    // The setting as a message names it: "--port sim", "NORVIK_PORT=sim",
    // "[Port] device=sim in /home/ada/.config/Marwen Corporation/Norvik.conf";
    // empty for the default.
    std::string where;

    bool Given() const { return source != ESettingSource::fallback; }
};

struct SSettingSources {
    // The environment's variables; null: none read.
    std::function<const char*(const char*)> environment = [](const char* name) { return std::getenv(name); };
    // The settings file; empty: none read.
    std::string file;
};

// `option`: the option's value when the command line gave it (an empty
// value included). An empty variable or key counts as not given; a key
// whose value holds commas (which the INI format reads as a list) is taken
// as written.
SSetting ResolveSetting(const SSettingKey& key, const std::optional<std::string>& option,
                        const SSettingSources& sources);

// The settings file both programs read: Norvik.conf under XDG_CONFIG_HOME.
std::string SettingsFilePath();
