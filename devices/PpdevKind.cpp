// SPDX-License-Identifier: GPL-3.0-or-later
// A parallel port through the kernel's ppdev driver: the default, and any
// device path.
#include "devices/DeviceKind.h"

#include "port/PpdevPortDevice.h"
#include "resources/Resource.h"

namespace {

std::optional<std::string> PpdevOptions(const std::string& setting)
{
    if (setting.empty())
        return std::string("/dev/parport0");
    if (setting.front() == '/')
        return setting;
    return std::nullopt;
}

void OpenPpdev(const std::string& path, const SSetting&, SOpenedDevice& opened)
{
    opened.device = CPpdevPortDevice::Open(path, opened.cause);
}

} // namespace

const SDeviceKind kPpdevKind{"ppdev", "a ppdev device path (/dev/parport0)", PpdevOptions, OpenPpdev,
                             kPpdevAccessAdvice};
