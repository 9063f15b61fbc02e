// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ports a user can choose from, as the window's port settings list
// them: every parallel port ppdev offers under a device directory, with
// whether this user can have it now; direct I/O at the usual base; every
// FTDI adapter on the bus; and the simulated programmer with a chip file.

#include <string>
#include <vector>

#include <sys/types.h>

#include "port/FtdiPortDevice.h"

enum class EPortState {
    usable,        // it opens and claims now
    noPermission,  // the device's mode bars this user: `group` names who may
    inUse,         // another program or driver (lp) holds the port
    inUseHere,     // the port this program drives now
    noPort,        // no parallel port behind the device node
    needsRoot,     // direct I/O: root or CAP_SYS_RAWIO
    failed,        // another cause, in `detail`
};

struct SPortChoice {
    enum class EKind { ppdev, directIo, ftdi, sim } kind = EKind::ppdev;
    std::string setting;  // as [Port] device= takes it: "/dev/parport0", "io:0x378", "ftdi:serial=A1", "sim:chip=..."
    std::string label;    // what the device is: "FT232R USB UART A1"; empty: the setting says it
    EPortState state = EPortState::usable;
    std::string group;    // with noPermission: the device's group ("lp")
    std::string detail;   // with failed: the cause
};

// Who asks: the permission check reads the device's mode bits for this user.
struct SPortUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;  // the supplementary groups
    static SPortUser Current();
};

struct SPortListing {
    std::string devDir = "/dev";  // where the parport* nodes are
    SPortUser user = SPortUser::Current();
    std::string inUseHere;  // the setting of the port this program drives; empty: none
    std::string simChip;    // the simulated programmer's chip file
};

// The choices, parallel ports first (parport0, parport1, ... in order).
// The state of a port that the mode bits let this user open comes from
// opening and claiming it through the port system calls (port/PortSyscalls.h),
// released at once. `ftdiError` receives why the USB bus could not be
// listed, empty when it could.
std::vector<SPortChoice> ListPortChoices(const SPortListing& listing, std::string& ftdiError);

// The adapters on the bus the ftdi settings use (SetFtdiBusFactory); empty
// with `error` set when the bus could not be listed or the build has none.
std::vector<SFtdiAdapter> ListFtdiAdapters(std::string& error);

// The chip file a user's simulated programmer keeps by default:
// $XDG_STATE_HOME/norvik/sim-chip.hex, under ~/.local/state without it.
std::string DefaultSimChipPath();
