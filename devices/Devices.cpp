// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/Devices.h"

#include <iterator>
#include <optional>

#include "devices/DeviceKind.h"
#include "base/CString.h"
#include "base/Translate.h"

namespace {

constexpr const char* kDefaultDevice = "/dev/parport0";

// Every kind a setting can name, asked in this order.
constexpr const SDeviceKind* kKinds[] = {&kPpdevKind, &kDirectIoKind, &kFtdiKind, &kSimKind};

const SDeviceKind* KindOf(const std::string& setting, std::string* options = nullptr)
{
    for (const SDeviceKind* kind : kKinds) {
        std::optional<std::string> o = kind->Options ? kind->Options(setting) : NamedOptions(kind->name, setting);
        if (o) {
            if (options)
                *options = std::move(*o);
            return kind;
        }
    }
    return nullptr;
}

// "a, b, c, or d": every kind as a user writes it.
std::string KindList()
{
    std::string list;
    const std::size_t n = std::size(kKinds);
    for (std::size_t i = 0; i < n; ++i)
        list += std::string(i == 0 ? "" : i + 1 == n ? ", or " : ", ") + kKinds[i]->usage;
    return list;
}

} // namespace

std::optional<std::string> NamedOptions(const char* name, const std::string& setting)
{
    const std::string prefix = std::string(name) + ":";
    if (setting == name)
        return std::string();
    if (setting.starts_with(prefix))
        return setting.substr(prefix.size());
    return std::nullopt;
}

SOpenedDevice OpenDevice(const SSetting& port)
{
    SOpenedDevice opened;
    SSetting named = port;
    if (named.where.empty())
        named.where = named.value;
    std::string options;
    if (const SDeviceKind* kind = KindOf(port.value, &options)) {
        kind->Open(options, named, opened);
    } else {
        opened.badSetting = true;
        opened.cause = named.where + ": not a port — use " + KindList();
    }
    if (opened.device) {
        opened.cause.clear();
        opened.badSetting = false;
    } else if (opened.cause.empty()) {
        opened.cause = "the parallel port could not be opened";
    }
    return opened;
}

bool ReleaseDevice(std::unique_ptr<CPortDevice>& device)
{
    const bool kept = !device || device->Release();
    device.reset();
    return kept;
}

std::string PortSettingName(const std::string& setting) { return setting.empty() ? kDefaultDevice : setting; }

std::string PortFailureText(const std::string& setting, const std::string& cause, bool badSetting)
{
    const SDeviceKind* kind = KindOf(setting);
    if (badSetting || !kind || !kind->advice)
        return cause;
    return cause + "\r\n\r\n" + CString::Formatted(fw::Tr(kind->advice), PortSettingName(setting).c_str()).str();
}
