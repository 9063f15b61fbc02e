// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/GiveIoLoader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#include <QSettings>
#include <QStandardPaths>

#include "base/CString.h"
#include "base/Clock.h"
#include "base/ParseNumber.h"
#include "base/Translate.h"
#include "port/DirectIoPortDevice.h"
#include "port/FtdiPortDevice.h"
#include "port/PpdevPortDevice.h"
#include "programmer/SimChipFile.h"
#include "programmer/Timing.h"
#include "programmer/PortAdvice.h"
#include "sim/SimPortDevice.h"

namespace {

constexpr const char* kDefaultDevice = "/dev/parport0";

FtdiBusFactory g_ftdiBus = &LibFtdiBus;

// The FTDI adapter's wiring row the settings file gives ([Port]
// ftdiWiring=, both programs' Norvik.conf), empty when none; `where` names
// the key and the file for a message.
std::string FtdiWiringKey(std::string& where)
{
    const QString conf = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Marwen Corporation/Norvik.conf");
    const std::string value = QSettings(conf, QSettings::IniFormat).value("Port/ftdiWiring").toString().toStdString();
    where = "[Port] ftdiWiring=" + value + " in " + conf.toStdString();
    return value;
}

// Opens the device the setting names. `badSetting` tells a value that names
// no device at all from a device that could not be opened.
std::unique_ptr<CPortDevice> OpenDevice(const std::string& setting, const std::string& origin, std::string& cause,
                                        bool& badSetting, bool& virtualClock)
{
    badSetting = true;
    const std::string_view s = setting;
    if (s.empty() || s.front() == '/') {
        badSetting = false;
        return CPpdevPortDevice::Open(s.empty() ? kDefaultDevice : setting, cause);
    }
    if (s.starts_with("io:")) {
        const auto base = fw::ParseDecimalOrHex(s.substr(3));
        if (!base) {
            cause = origin + setting + ": bad I/O base — give 0x1 to 0xFFFE in hex or decimal, e.g. io:0x378";
            return nullptr;
        }
        badSetting = false;
        return CDirectIoPortDevice::Open(*base, cause);
    }
    if (s == "sim" || s.starts_with("sim:")) {
        // Only its options and its chip files can stop the simulated
        // programmer: a failure is the setting's, as a bad value is.
        const std::optional<SSimOptions> options =
            ParseSimOptions(s.size() > 3 ? setting.substr(4) : std::string(), cause);
        if (!options)
            return nullptr;
        if (options->trayChips > 0) {
            std::error_code ec;
            std::filesystem::create_directories(options->trayDir, ec);
            if (ec) {
                cause = origin + setting + ": the tray's directory " + options->trayDir + " cannot be made (" +
                        ec.message() + "); give tray= a directory you may write to";
                return nullptr;
            }
        }
        std::unique_ptr<CPortDevice> device = CreateSimPortDevice(
            *options, cause, options->chipPath.empty() ? nullptr : std::make_unique<CSimChipFile>(),
            [] { return std::make_unique<CSimChipFile>(); });
        virtualClock = device && options->virtualClock;
        badSetting = !device;
        return device;
    }
    if (s == "ftdi" || s.starts_with("ftdi:")) {
        // The settings file's row stands unless the setting gives its own.
        std::string where;
        const std::string wiringKey = FtdiWiringKey(where);
        if (!wiringKey.empty() && !ParseFtdiWiring(wiringKey, cause)) {
            cause = where + ": " + cause;
            return nullptr;
        }
        const std::optional<SFtdiOptions> options =
            ParseFtdiOptions(s.size() > 4 ? setting.substr(5) : std::string(), wiringKey, cause);
        if (!options) {
            cause = origin + setting + ": " + cause;
            return nullptr;
        }
        const std::unique_ptr<CFtdiBus> bus = g_ftdiBus();
        if (!bus) {
            cause = origin + setting + ": " +
                    fw::Tr(NT("questa build non ha l'adattatore FTDI (costruita senza libftdi1-dev); installare "
                              "libftdi1-dev e ricostruire, o usare un'altra porta"));
            return nullptr;
        }
        badSetting = false;
        return CFtdiPortDevice::Open(*options, *bus, cause);
    }
    cause = origin + setting +
            ": not a port — use a ppdev device path (/dev/parport0), io:BASE for direct I/O (io:0x378), "
            "ftdi[:serial=SERIAL] for an FTDI adapter, or sim[:OPTIONS] for the simulated programmer";
    return nullptr;
}

// Set by an unload that could not keep what the port held.
bool g_releaseFailed = false;

} // namespace

SOpenedPort OpenPortSetting(const std::string& setting, const std::string& origin)
{
    SOpenedPort opened;
    opened.device = OpenDevice(setting, origin, opened.cause, opened.badSetting, opened.virtualClock);
    if (opened.device) {
        opened.cause.clear();
        opened.badSetting = false;
    } else if (opened.cause.empty()) {
        opened.cause = "the parallel port could not be opened";
    }
    return opened;
}

std::string PortSettingName(const std::string& setting) { return setting.empty() ? kDefaultDevice : setting; }

std::string PortFailureText(const std::string& setting, const std::string& cause, bool badSetting)
{
    // An adapter's causes say themselves what to do (the udev rule, which
    // adapter to choose).
    if (badSetting || setting.starts_with("ftdi"))
        return cause;
    const char* advice = setting.starts_with("io:") ? kDirectIoAccessAdvice : kPpdevAccessAdvice;
    return cause + "\r\n\r\n" + CString::Formatted(fw::Tr(advice), PortSettingName(setting).c_str()).str();
}

FtdiBusFactory SetFtdiBusFactory(FtdiBusFactory factory) { return std::exchange(g_ftdiBus, factory); }

bool ReleasePortDevice(std::unique_ptr<CPortDevice>& device)
{
    // Only the simulated programmer holds something of its own to keep.
    bool kept = true;
    if (auto* sim = dynamic_cast<CSimPortDevice*>(device.get()))
        kept = sim->Release();
    device.reset();
    return kept;
}

CGiveIoLoader::CGiveIoLoader() : m_bInstalled(FALSE), m_bReady(FALSE)
{
    if (const char* port = std::getenv("NORVIK_PORT"))
        m_setting = port;
    if (const char* timing = std::getenv("NORVIK_TIMING"); timing && *timing)
        m_timing = timing;
    ToggleDriver();
}

CGiveIoLoader::~CGiveIoLoader()
{
    if (m_bInstalled)
        Unload();
}

std::string CGiveIoLoader::PortName() const
{
    if (m_device && !m_device->Name().empty())
        return m_device->Name();
    return PortSettingName(m_setting);
}

BOOL CGiveIoLoader::ToggleDriver() { return m_bInstalled ? Unload() : Load(); }

BOOL CGiveIoLoader::Load()
{
    m_bReady = FALSE;
    std::string cause;
    bool badSetting = true;
    std::unique_ptr<CPortDevice> device;
    if (m_timing)
        cause = ApplyTimingProfile(*m_timing);
    if (!cause.empty())
        cause = "NORVIK_TIMING=" + *m_timing + ": " + cause;
    else {
        bool virtualClock = false;
        device = OpenDevice(m_setting, "NORVIK_PORT=", cause, badSetting, virtualClock);
        // Simulated time is a choice of the whole program, made here where
        // the program is assembled, not a side effect of building the chip.
        if (virtualClock)
            fw::SetVirtualClock(true);
    }
    m_bBadSetting = !device && badSetting;
    if (!device) {
        m_cause = cause.empty() ? "the parallel port could not be opened" : cause;
        return FALSE;
    }
    m_cause.clear();
    m_device = std::move(device);
    m_bInstalled = TRUE;
    m_bReady = TRUE;
    return m_bReady;
}

BOOL CGiveIoLoader::Unload()
{
    m_bReady = FALSE;
    const bool kept = ReleasePortDevice(m_device);
    m_bInstalled = FALSE;
    if (!kept)
        g_releaseFailed = true;
    return kept ? TRUE : FALSE;
}

BOOL CGiveIoLoader::TakeReleaseFailure()
{
    const bool failed = g_releaseFailed;
    g_releaseFailed = false;
    return failed ? TRUE : FALSE;
}
