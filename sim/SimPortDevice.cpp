// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimPortDevice.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/Clock.h"
#include "base/ParseNumber.h"

namespace {

// Data-register bits of the programmer.
enum : std::uint8_t {
    kRb7Data = 0x01,
    kRb6Clock = 0x02,
    kRb7Release = 0x04,
    kMclrVpp = 0x08,
    kVddMclrLow = 0x10,
    kIdle = 0x20,
};
constexpr std::uint8_t kStatusRb7 = 0x40;

constexpr char kValidOptions[] =
    "Valid options: chip=PATH, clock=virtual, nochip, protect, stuck=ADDR, access=NS, pullup, noprogrammer, "
    "raise=SIGNAL@N, part=PART, rev=N, tray=DIR:N, swap=MS.";

// The longest swap time: a batch station looks for a chip's removal once a
// second, with the lines idle in between.
constexpr unsigned kMaxSwapMs = 900;

std::string OptionError(std::string_view option, const std::string& cause)
{
    return "sim option \"" + std::string(option) + "\": " + cause + ". " + kValidOptions;
}

// Prints the fault lines, a bounded number of them.
void Report(const CSimChip& chip)
{
    const int total = chip.ViolationCount() + chip.ConflictCount();
    const auto lines = chip.Messages();
    for (const auto& line : lines)
        std::fprintf(stderr, "%s\n", line.c_str());
    if (total > int(lines.size()))
        std::fprintf(stderr, "norvik sim: ... and %d more\n", total - int(lines.size()));
}

} // namespace

CSimPortDevice::CSimPortDevice(const SSimOptions& options, std::unique_ptr<CSimChipStore> store)
    : m_chip(options.stuckAddress, options.pullUp, *options.part, options.revision),
      m_noChip(options.noChip || options.noProgrammer),
      m_noProgrammer(options.noProgrammer),
      m_pullUp(options.pullUp),
      m_accessNs(options.accessNs),
      m_raiseSignal(options.raiseSignal),
      m_raiseAtAccess(options.raiseAtAccess),
      m_chipPath(options.chipPath),
      m_store(m_chipPath.empty() ? nullptr : std::move(store)),
      m_stuckAddress(options.stuckAddress),
      m_stuckChip(options.stuckChip)
{
    if (options.trayChips > 0)
        m_tray.emplace(options.trayDir, options.trayChips, std::int64_t(options.swapMs) * 1'000'000);
}

void CSimPortDevice::StepTray()
{
    for (;;) {
        switch (m_tray->Step(ChipNow(), m_idle, m_idleSinceNs, m_trayProgrammed)) {
        case CSimTray::EChange::none:
            return;
        case CSimTray::EChange::takenOut:
            TakeTrayChipOut();
            break;
        case CSimTray::EChange::putIn:
            if (std::string error; !PutTrayChipIn(error)) {
                std::fprintf(stderr, "norvik sim: %s; the socket stays empty\n", error.c_str());
                TakeTrayChipOut();
            }
            break;
        }
    }
}

bool CSimPortDevice::PutTrayChipIn(std::string& error)
{
    const int chip = m_tray->Current();
    m_chip.SetStuckAddress(m_stuckChip == 0 || m_stuckChip == chip ? m_stuckAddress : -1);
    m_chipPath = m_tray->ChipPath(chip);
    m_store = m_trayStores();
    m_noChip = false;
    m_trayProgrammed = false;
    return LoadChipFile(error);
}

void CSimPortDevice::TakeTrayChipOut()
{
    // The lines are idle: the chip was saved as they went idle, unless
    // that save failed; then this is its last chance.
    if (m_store && m_chip.Changed() && !SaveChipFile(true))
        m_kept = false;
    m_store.reset();
    m_chip.SetMemory(SChipMemory::Blank());
    m_chip.ClearChanged();
    m_noChip = true;
}

void CSimPortDevice::TakeAccessTime()
{
    // A port access on real hardware takes about a microsecond, which the
    // simulated one does not. On the virtual clock the access moves the
    // clock on by that much; in real time the chip alone counts it, so that
    // it sees the edges as a real port would space them.
    if (fw::IsVirtualClock())
        fw::AdvanceVirtualClock(m_accessNs);
    else
        m_accessTotalNs += m_accessNs;
    // A signal at a chosen access, as a user's Ctrl-C or a dropped session
    // would come, but at the same point of a run every time.
    if (m_raiseSignal != 0 && ++m_accesses == m_raiseAtAccess)
        std::raise(m_raiseSignal);
}

std::int64_t CSimPortDevice::ChipNow() const { return fw::MonotonicNs() + m_accessTotalNs; }

CSimPortDevice::~CSimPortDevice() { Release(); }

bool CSimPortDevice::Release()
{
    if (m_released)
        return m_kept;
    m_released = true;
    if (!m_noChip) {
        // Releasing the port takes the power away, cycle or not.
        m_chip.Drive(CSimChip::SPins{}, ChipNow());
        if (m_store && m_chip.Changed())
            m_kept = SaveChipFile(true) && m_kept;
        Report(m_chip);
    }
    // After the last save: another process may take the chip file now.
    m_store.reset();
    return m_kept;
}

void CSimPortDevice::WriteData(std::uint8_t value)
{
    TakeAccessTime();
    if (m_tray)
        StepTray();
    m_lastWrite = value;
    if (m_noChip) {
        if (m_tray && !(value & kIdle))
            m_tray->PoweredEmpty();
        if ((value & kIdle) && !m_idle)
            m_idleSinceNs = ChipNow();
        m_idle = value & kIdle;
        return;
    }
    ++m_writesToChip;
    const bool idle = value & kIdle;
    CSimChip::SPins pins;
    pins.powered = !idle && (value & (kMclrVpp | kVddMclrLow));
    pins.vpp = !idle && (value & kMclrVpp);
    pins.clock = value & kRb6Clock;
    pins.hostDrives = !(value & kRb7Release);
    pins.hostData = value & kRb7Data;
    m_chip.Drive(pins, ChipNow());

    // The lines going idle end a session: the moment to keep the chip.
    if (idle && !m_idle) {
        m_idleSinceNs = ChipNow();
        m_trayProgrammed = m_trayProgrammed || m_chip.Changed();
        if (m_store && m_chip.Changed())
            SaveChipFile(false);
    }
    m_idle = idle;
}

std::uint8_t CSimPortDevice::ReadStatus()
{
    TakeAccessTime();
    if (m_tray)
        StepTray();
    // Without a programmer the status input is left open and reads high.
    if (m_noProgrammer)
        return kStatusRb7;
    // An empty socket: RB7 is the programmer's own line, driven by data
    // bit 0 or, released, left to the pull-up (or at 0).
    if (m_noChip) {
        const bool level = m_lastWrite & kRb7Release ? m_pullUp : (m_lastWrite & kRb7Data) != 0;
        return level ? kStatusRb7 : 0;
    }
    return m_chip.DataLevel() ? kStatusRb7 : 0;
}

const SChipMemory& CSimPortDevice::Memory() { return m_chip.Memory(ChipNow()); }

void CSimPortDevice::SetMemory(const SChipMemory& memory)
{
    if (!m_noChip)
        m_chip.SetMemory(memory);
}

bool CSimPortDevice::LoadChipFile(std::string& error)
{
    SChipMemory memory = SChipMemory::Blank();
    if (!m_store->Claim(m_chipPath, error) || !m_store->Load(m_chipPath, memory, error))
        return false;
    m_chip.SetMemory(memory);
    m_chip.ClearChanged();
    return true;
}

bool CSimPortDevice::SaveChipFile(bool release)
{
    // A failed save leaves the chip marked as changed, so the next idle or
    // the release tries again; the file keeps the chip of the last save.
    std::string cause;
    const char* path = m_chipPath.c_str();
    if (m_store->Save(m_chipPath, m_chip.Memory(ChipNow()), cause)) {
        m_chip.ClearChanged();
        if (!m_saveFailure.empty())
            std::fprintf(stderr, "norvik sim: chip file %s saved; the chip's changes are kept\n", path);
        m_saveFailure.clear();
        return true;
    }
    if (cause.empty())
        cause = "no cause given";
    constexpr const char* kAdvice =
        "free space or raise the file-size limit, make the file and its directory writable, or give chip= another path";
    if (release && cause == m_saveFailure)
        std::fprintf(stderr, "norvik sim: chip file %s could not be saved at release either: the chip's changes are "
                             "lost; program the chip again once the file can be saved\n", path);
    else if (release)
        std::fprintf(stderr, "norvik sim: chip file %s could not be saved (%s): the chip's changes are lost, and the "
                             "file still holds the chip as it was before; %s, then program the chip again\n",
                     path, cause.c_str(), kAdvice);
    else if (cause != m_saveFailure)
        std::fprintf(stderr, "norvik sim: chip file %s could not be saved (%s); it still holds the chip as it was "
                             "before. To keep the chip, %s; the save is tried again at the next idle and at "
                             "release\n", path, cause.c_str(), kAdvice);
    m_saveFailure = cause;
    return false;
}

namespace {

// Applies one option NAME or NAME=VALUE; returns false with the cause.
bool ApplyOption(std::string_view option, SSimOptions& parsed, std::string& error)
{
    const size_t equals = option.find('=');
    const std::string_view name = option.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? option.substr(equals + 1) : std::string_view();
    auto fail = [&](const std::string& cause) {
        error = OptionError(option, cause);
        return false;
    };

    if (name == "chip") {
        if (value.empty())
            return fail("needs the path of the chip file, as in chip=/tmp/chip.hex");
        parsed.chipPath = value;
    } else if (name == "clock") {
        if (value != "virtual")
            return fail("the only clock to choose is clock=virtual (real time is the default)");
        parsed.virtualClock = true;
    } else if (name == "stuck") {
        const size_t at = value.find('@');
        const auto address = fw::ParseDecimalOrHex(value.substr(0, at));
        const auto chip = at == std::string_view::npos ? std::optional<unsigned>(0)
                                                        : fw::ParseDecimalOrHex(value.substr(at + 1));
        if (!address || *address > 1023 || !chip || (at != std::string_view::npos && *chip == 0))
            return fail("needs a program address from 0 to 1023, decimal or 0x-hex, as in stuck=0x3FF, and with "
                        "tray= may name the chip, from 1, as in stuck=0x3FF@2");
        parsed.stuckAddress = int(*address);
        parsed.stuckChip = int(*chip);
    } else if (name == "tray") {
        const size_t colon = value.rfind(':');
        const auto chips = colon == std::string_view::npos ? std::nullopt : fw::ParseDecimalOrHex(value.substr(colon + 1));
        if (!chips || colon == 0 || *chips == 0 || *chips > 100000)
            return fail("needs a directory and a number of chips from 1 to 100000, as in tray=/tmp/tray:5");
        parsed.trayDir = value.substr(0, colon);
        parsed.trayChips = int(*chips);
    } else if (name == "swap") {
        const auto ms = fw::ParseDecimalOrHex(value);
        if (!ms || *ms > kMaxSwapMs)
            return fail("needs the milliseconds a chip of the tray takes to go out and the next to go in, 0 to " +
                        std::to_string(kMaxSwapMs) + ", as in swap=300");
        parsed.swapMs = int(*ms);
    } else if (name == "access") {
        const auto ns = fw::ParseDecimalOrHex(value);
        if (!ns || *ns > 1'000'000)
            return fail("needs the time of one port access in nanoseconds, 0 to 1000000, as in access=1000");
        parsed.accessNs = int(*ns);
    } else if (name == "part") {
        const SSimPart* part = FindSimPart(value);
        if (!part)
            return fail("needs a part of the family: 16c84, 16f84, 16f84a or 16f83");
        parsed.part = part;
    } else if (name == "rev") {
        const auto revision = fw::ParseDecimalOrHex(value);
        if (!revision || *revision > 31)
            return fail("needs the PIC16F84A's revision, 0 to 31, as in rev=1");
        parsed.revision = int(*revision);
    } else if (name == "raise") {
        static const struct {
            const char* name;
            int number;
        } kSignals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}, {"QUIT", SIGQUIT}, {"KILL", SIGKILL}};
        const size_t at = value.find('@');
        const std::string_view signal = value.substr(0, at);
        const auto known = std::find_if(std::begin(kSignals), std::end(kSignals),
                                        [&](const auto& k) { return signal == k.name; });
        const unsigned access =
            at == std::string_view::npos ? 0 : fw::ParseDecimalOrHex(value.substr(at + 1)).value_or(0);
        if (known == std::end(kSignals) || access == 0)
            return fail("needs a signal (INT, TERM, HUP, QUIT, or KILL, which ends the process at once) and the "
                        "port access that raises it, counted from 1, as in raise=INT@5000");
        parsed.raiseSignal = known->number;
        parsed.raiseAtAccess = long(access);
    } else if (name == "nochip" || name == "protect" || name == "pullup" || name == "noprogrammer") {
        if (hasValue)
            return fail("takes no value; write just " + std::string(name));
        (name == "nochip" ? parsed.noChip : name == "protect" ? parsed.protect
                                          : name == "pullup"  ? parsed.pullUp
                                                              : parsed.noProgrammer) = true;
    } else {
        return fail("is not an option of the simulated programmer");
    }
    return true;
}

// Options that contradict each other; returns false with the cause.
bool CheckTogether(const SSimOptions& parsed, bool swapGiven, std::string& error)
{
    const bool actsOnChip = !parsed.chipPath.empty() || parsed.protect || parsed.stuckAddress >= 0;
    if (parsed.noChip && actsOnChip) {
        error = OptionError("nochip", "leaves the socket empty, so chip=, protect and stuck= have no chip to act "
                                      "on; drop one or the other");
        return false;
    }
    if (parsed.trayChips > 0 && (parsed.noChip || parsed.protect || !parsed.chipPath.empty())) {
        error = OptionError("tray=" + parsed.trayDir + ":" + std::to_string(parsed.trayChips),
                            "puts its own blank chips into the socket, so chip=, nochip and protect have no chip "
                            "of their own; drop one or the other");
        return false;
    }
    if (parsed.trayChips == 0 && (parsed.stuckChip > 0 || swapGiven)) {
        error = OptionError(parsed.stuckChip > 0 ? "stuck=" : "swap=", "applies to the chips of a tray; add tray=DIR:N or drop it");
        return false;
    }
    if (parsed.noProgrammer && (parsed.noChip || actsOnChip || parsed.pullUp || parsed.trayChips > 0)) {
        error = OptionError("noprogrammer", "leaves nothing on the port, so no other option of the programmer or "
                                            "its chip applies; drop one or the other");
        return false;
    }
    return true;
}

} // namespace

std::optional<SSimOptions> ParseSimOptions(const std::string& options, std::string& error)
{
    error.clear();
    SSimOptions parsed;
    std::vector<std::string_view> seen;

    std::string_view rest = options;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view option = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (option.empty())
            continue;
        const std::string_view name = option.substr(0, option.find('='));
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            error = OptionError(option, "is given twice; keep one");
            return std::nullopt;
        }
        seen.push_back(name);
        if (!ApplyOption(option, parsed, error))
            return std::nullopt;
    }
    if (!CheckTogether(parsed, std::find(seen.begin(), seen.end(), "swap") != seen.end(), error))
        return std::nullopt;
    return parsed;
}

std::unique_ptr<CSimPortDevice> CreateSimPortDevice(const SSimOptions& options, std::string& error,
                                                    std::unique_ptr<CSimChipStore> store,
                                                    SimChipStoreFactory trayStores)
{
    error.clear();
    if ((!options.chipPath.empty() && !store) || (options.trayChips > 0 && !trayStores)) {
        error = OptionError(options.trayChips > 0 ? "tray=" + options.trayDir : "chip=" + options.chipPath,
                            "this program keeps no chip files (it gave the simulated programmer no chip store); "
                            "leave it out");
        return nullptr;
    }
    std::unique_ptr<CSimPortDevice> device(new CSimPortDevice(options, std::move(store)));
    if (device->m_store && !device->LoadChipFile(error))
        return nullptr;
    if (device->m_tray) {
        device->m_trayStores = std::move(trayStores);
        if (!device->PutTrayChipIn(error))
            return nullptr;
    }
    if (options.protect) {
        SChipMemory memory = device->Memory();
        if (!memory.IsProtected(options.part->configCp)) {
            memory.config &= WORD(~options.part->configCp);
            device->SetMemory(memory);
        }
    }
    return device;
}

std::unique_ptr<CSimPortDevice> CreateSimPortDevice(const std::string& options, std::string& error,
                                                    std::unique_ptr<CSimChipStore> store,
                                                    SimChipStoreFactory trayStores)
{
    const std::optional<SSimOptions> parsed = ParseSimOptions(options, error);
    return parsed ? CreateSimPortDevice(*parsed, error, std::move(store), std::move(trayStores)) : nullptr;
}
