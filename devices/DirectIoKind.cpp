// SPDX-License-Identifier: GPL-3.0-or-later
// A parallel port by x86 port I/O at a base address: io:BASE.
#include "devices/DeviceKind.h"

#include "base/Translate.h"

#include "base/ParseNumber.h"
#include "port/DirectIoPortDevice.h"
#include "resources/Resource.h"

// What to check when the port could not be used, after its cause.
static const char kDirectIoAccessAdvice[] = NT(
    "Impossibile usare la porta parallela %s. Da controllare:\r\n"
    "-l'accesso diretto alle porte vuole root o la capacita` CAP_SYS_RAWIO;\r\n"
    "-NORVIK_PORT=/dev/parport0 usa invece il dispositivo ppdev, che basta il gruppo lp ad aprire;\r\n"
    "-NORVIK_PORT=sim sceglie il programmatore simulato.");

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
