// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated programmer, an ordinary device: sim[:OPTIONS], its chip
// kept in Norvik's HEX layout when chip= names a file.
#include "devices/DeviceKind.h"

#include <filesystem>

#include "sim/SimChipFile.h"
#include "sim/SimPortDevice.h"

namespace {

void OpenSim(const std::string& text, const SSetting& port, SOpenedDevice& opened)
{
    // Only its options and its chip files can stop the simulated
    // programmer: a failure is the setting's, as a bad value is.
    opened.badSetting = true;
    const std::optional<SSimOptions> options = ParseSimOptions(text, opened.cause);
    if (!options)
        return;
    if (options->trayChips > 0) {
        std::error_code ec;
        std::filesystem::create_directories(options->trayDir, ec);
        if (ec) {
            opened.cause = port.where + ": the tray's directory " + options->trayDir + " cannot be made (" +
                           ec.message() + "); give tray= a directory you may write to";
            return;
        }
    }
    opened.device =
        CreateSimPortDevice(*options, opened.cause,
                            options->chipPath.empty() ? nullptr : std::make_unique<CSimChipFile>(),
                            [] { return std::make_unique<CSimChipFile>(); });
    opened.virtualClock = opened.device && options->virtualClock;
}

} // namespace

const SDeviceKind kSimKind{"sim", "sim[:OPTIONS] for the simulated programmer", nullptr, OpenSim, nullptr};
