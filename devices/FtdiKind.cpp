// SPDX-License-Identifier: GPL-3.0-or-later
// An FTDI adapter in bit-bang mode: ftdi[:OPTIONS], its wiring row from
// the setting, else from the settings file, else the board's.
#include "devices/DeviceKind.h"

#include <utility>

#include "base/Translate.h"
#include "devices/PortChoices.h"
#include "port/FtdiPortDevice.h"

namespace {

FtdiBusFactory g_ftdiBus = &LibFtdiBus;

void OpenFtdi(const std::string& text, const SSetting& port, SOpenedDevice& opened)
{
    opened.badSetting = true;
    // The settings file's row stands unless the setting gives its own.
    const SSetting wiring =
        ResolveSetting(kFtdiWiringSetting, std::nullopt, {.environment = {}, .file = SettingsFilePath()});
    if (wiring.Given() && !ParseWiring(wiring.value, opened.cause)) {
        opened.cause = wiring.where + ": " + opened.cause;
        return;
    }
    const std::optional<SFtdiOptions> options = ParseFtdiOptions(text, wiring.value, opened.cause);
    if (!options) {
        opened.cause = port.where + ": " + opened.cause;
        return;
    }
    const std::unique_ptr<CFtdiBus> bus = g_ftdiBus();
    if (!bus) {
        opened.cause = port.where + ": " +
                       fw::Tr(NT("questa build non ha l'adattatore FTDI (costruita senza libftdi1-dev); installare "
                                 "libftdi1-dev e ricostruire, o usare un'altra porta"));
        return;
    }
    opened.badSetting = false;
    opened.device = CFtdiPortDevice::Open(*options, *bus, opened.cause);
}

} // namespace

const SDeviceKind kFtdiKind{"ftdi", "ftdi[:serial=SERIAL] for an FTDI adapter", nullptr, OpenFtdi, nullptr};

FtdiBusFactory SetFtdiBusFactory(FtdiBusFactory factory) { return std::exchange(g_ftdiBus, factory); }

std::vector<SFtdiAdapter> ListFtdiAdapters(std::string& error)
{
    error.clear();
    const std::unique_ptr<CFtdiBus> bus = g_ftdiBus();
    if (!bus) {
        error = fw::Tr(NT("questa build non ha l'adattatore FTDI (costruita senza libftdi1-dev)"));
        return {};
    }
    SFtdiStatus status;
    std::vector<SFtdiAdapter> adapters = bus->List(status);
    if (!status) {
        error = status.detail;
        return {};
    }
    return adapters;
}
