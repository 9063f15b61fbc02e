// SPDX-License-Identifier: GPL-3.0-or-later
// A parallel port by x86 port I/O at a base address: io:BASE.
#include "devices/DeviceKind.h"

#include "framework/ParseNumber.h"
#include "port/DirectIoPortDevice.h"
#include "resources/Resource.h"

namespace {

std::optional<std::string> DirectIoOptions(const std::string& setting)
{
    if (setting.starts_with("io:"))
        return setting.substr(3);
    return std::nullopt;
}

void OpenDirectIo(const std::string& base, const SSetting& port, SOpenedDevice& opened)
{
    const auto address = fw::ParseDecimalOrHex(base);
    if (!address) {
        opened.badSetting = true;
        opened.cause = port.where + ": bad I/O base — give 0x1 to 0xFFFE in hex or decimal, e.g. io:0x378";
        return;
    }
    opened.device = CDirectIoPortDevice::Open(*address, opened.cause);
}

} // namespace

const SDeviceKind kDirectIoKind{"io", "io:BASE for direct I/O (io:0x378)", DirectIoOptions, OpenDirectIo,
                                kDirectIoAccessAdvice};
