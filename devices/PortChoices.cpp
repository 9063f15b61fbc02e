// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/PortChoices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <linux/ppdev.h>  // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "port/PortSyscalls.h"

namespace {

// The usual base of the first parallel port on a PC.
constexpr const char* kDirectIoSetting = "io:0x378";

// parport0 before parport10: by the number after the name.
bool ParportName(const std::string& name, int& number)
{
    if (!name.starts_with("parport") || name.size() == 7)
        return false;
    const std::string digits = name.substr(7);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    number = std::atoi(digits.c_str());
    return true;
}

// Read and write, as the port is opened, by the mode bits that apply to `user`.
bool ModeLets(const struct stat& st, const SPortUser& user)
{
    if (user.uid == 0)
        return true;
    if (st.st_uid == user.uid)
        return (st.st_mode & 0600) == 0600;
    if (st.st_gid == user.gid || std::find(user.groups.begin(), user.groups.end(), st.st_gid) != user.groups.end())
        return (st.st_mode & 0060) == 0060;
    return (st.st_mode & 0006) == 0006;
}

// The user the process runs as, whose access the kernel can answer for
// itself: an access list (a desktop's seat gives one) may let a user in
// whom the mode bits leave out.
bool IsThisProcess(const SPortUser& user) { return user.uid == ::geteuid() && user.gid == ::getegid(); }

std::string GroupName(gid_t gid)
{
    if (const struct group* g = ::getgrgid(gid))
        return g->gr_name;
    return std::to_string(gid);
}

// Opens and claims the port as the programmer would, then lets it go.
void TryClaim(SPortChoice& c)
{
    const PortSyscalls& sys = Sys();
    const int fd = sys.Open(c.setting.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM)
            c.state = EPortState::noPermission;
        else if (err == ENXIO || err == ENODEV || err == ENOENT)
            c.state = EPortState::noPort;
        else
            c.state = EPortState::failed, c.detail = std::strerror(err);
        return;
    }
    int rc = sys.Ioctl(fd, PPEXCL, nullptr);
    if (rc == 0)
        rc = sys.Ioctl(fd, PPCLAIM, nullptr);
    const int err = errno;
    if (rc == 0) {
        sys.Ioctl(fd, PPRELEASE, nullptr);
        c.state = EPortState::usable;
    } else if (err == EBUSY || err == ENXIO) {
        // The kernel refuses an exclusive claim with ENXIO while another
        // driver (the printer's, lp) holds the port.
        c.state = EPortState::inUse;
    } else if (err == ENOTTY) {
        c.state = EPortState::noPort;
    } else {
        c.state = EPortState::failed;
        c.detail = std::strerror(err);
    }
    sys.Close(fd);
}

} // namespace

SPortUser SPortUser::Current()
{
    SPortUser user{::geteuid(), ::getegid(), {}};
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        user.groups.resize(size_t(n));
        user.groups.resize(size_t(std::max(0, ::getgroups(n, user.groups.data()))));
    }
    return user;
}

std::vector<SPortChoice> ListPortChoices(const SPortListing& listing, std::string& ftdiError)
{
    std::vector<SPortChoice> choices;
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(listing.devDir, ec)) {
        int number = 0;
        if (ParportName(entry.path().filename().string(), number))
            nodes.emplace_back(number, entry.path().string());
    }
    std::sort(nodes.begin(), nodes.end());
    for (const auto& [number, path] : nodes) {
        SPortChoice c;
        c.kind = SPortChoice::EKind::ppdev;
        c.setting = path;
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) {
            c.state = EPortState::failed;
            c.detail = std::strerror(errno);
        } else if (!ModeLets(st, listing.user) &&
                   !(IsThisProcess(listing.user) && ::access(path.c_str(), R_OK | W_OK) == 0)) {
            c.state = EPortState::noPermission;
        } else if (path == listing.inUseHere) {
            c.state = EPortState::inUseHere;
        } else {
            TryClaim(c);
        }
        if (c.state == EPortState::noPermission)
            c.group = GroupName(st.st_gid);
        choices.push_back(c);
    }

    SPortChoice io;
    io.kind = SPortChoice::EKind::directIo;
    io.setting = listing.inUseHere.starts_with("io:") ? listing.inUseHere : kDirectIoSetting;
    io.state = listing.inUseHere == io.setting ? EPortState::inUseHere
               : listing.user.uid == 0          ? EPortState::usable
                                                : EPortState::needsRoot;
    choices.push_back(io);

    for (const SFtdiAdapter& a : ListFtdiAdapters(ftdiError)) {
        SPortChoice c;
        c.kind = SPortChoice::EKind::ftdi;
        c.setting = a.serial.empty() ? "ftdi:bus=" + a.busPath : "ftdi:serial=" + a.serial;
        c.label = (a.description.empty() ? std::string("FTDI") : a.description) +
                  (a.serial.empty() ? "" : " " + a.serial) + " (" + a.busPath + ")";
        c.state = listing.inUseHere == c.setting ? EPortState::inUseHere : EPortState::usable;
        choices.push_back(c);
    }

    SPortChoice sim;
    sim.kind = SPortChoice::EKind::sim;
    sim.setting = "sim:chip=" + (listing.simChip.empty() ? DefaultSimChipPath() : listing.simChip);
    sim.state = listing.inUseHere == sim.setting ? EPortState::inUseHere : EPortState::usable;
    choices.push_back(sim);
    return choices;
}

std::string DefaultSimChipPath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state)
        return std::string(state) + "/norvik/sim-chip.hex";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/norvik/sim-chip.hex";
}
