// SPDX-License-Identifier: GPL-3.0-or-later
// A parallel port through the kernel's ppdev driver: the default, and any
// device path.
#include "devices/DeviceKind.h"

#include "base/Translate.h"

#include "port/PpdevPortDevice.h"
#include "resources/Resource.h"

// What to check when the port could not be used, after its cause.
static const char kPpdevAccessAdvice[] = NT(
    "Impossibile usare la porta parallela %s. Da controllare:\r\n"
    "-che il dispositivo ppdev ci sia: caricare i moduli parport_pc e ppdev (sudo modprobe parport_pc ppdev);\r\n"
    "-il permesso di aprirlo, che ha il gruppo lp: aggiungersi al gruppo (sudo adduser $USER lp) e rientrare;\r\n"
    "-che nessun altro programma o driver (la stampante, lp) tenga la porta;\r\n"
    "-NORVIK_PORT sceglie un altro dispositivo, NORVIK_PORT=sim il programmatore simulato.");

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
