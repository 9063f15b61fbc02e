// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One kind of device the registry (devices/Devices.cpp) opens by name.
// Each kind lives in a file of its own here and is listed once in the
// registry's table; its device class lives below, in port/ or sim/.

#include <optional>
#include <string>

#include "devices/Devices.h"

struct SDeviceKind {
    const char* name;  // "ppdev", "io", "ftdi", "sim"
    // How a user writes it, as the cause of a setting that names no kind
    // lists it: "io:BASE for direct I/O (io:0x378)".
    const char* usage;
    // The options when `setting` names a device of this kind, else nothing;
    // null: the setting is "NAME" or "NAME:OPTIONS" (NamedOptions).
    std::optional<std::string> (*Options)(const std::string& setting);
    // Opens the device: `opened.device` on success; else `opened.cause`,
    // and `opened.badSetting` when the setting itself is at fault rather
    // than a device that could not be had. `port.where` names the setting.
    void (*Open)(const std::string& options, const SSetting& port, SOpenedDevice& opened);
    // What to check when a device of this kind could not be had, in
    // Italian, %s the port; null when the kind's causes say it themselves.
    const char* advice;
};

// The options of a setting "NAME" or "NAME:OPTIONS".
std::optional<std::string> NamedOptions(const char* name, const std::string& setting);

extern const SDeviceKind kPpdevKind;
extern const SDeviceKind kDirectIoKind;
extern const SDeviceKind kFtdiKind;
extern const SDeviceKind kSimKind;
