// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer the window's commands drive: the session the application
// opened at start-up, or one over a test's device. Bound for a scope; the
// one it replaced comes back after it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/CString.h"
#include "base/ScopedHook.h"
#include "port/PortDevice.h"
#include "programmer/Parts.h"
#include "programmer/ProgrammerSession.h"
#include "programmer/RunReport.h"

// What the window last learned of the chip in the socket, from "Rileva
// chip" or a run's check: the part and how sure the words made it.
struct SFoundPart {
    EPart part = kDefaultPart;
    // The part named is not the chip's: a check refused it.
    bool contradicted = false;
    // No device ID and no configuration bit tells a PIC16C84 from a PIC16F84.
    bool c84OrF84 = false;
    // Nothing read tells a PIC16F83 from the 1024-word parts either.
    bool sizeOpen = false;
    std::optional<int> revision;  // a PIC16F84A's
};

struct SCommandPort {
    // A device its owner opened and set idle (a test's simulator): the
    // commands drive it through a session of their own that leaves the lines
    // as they are when it opens and closes.
    SCommandPort(CPortDevice* d = nullptr, std::string n = "the port", SPartChoice p = {}, std::string why = {});
    // The application's session.
    SCommandPort(CProgrammerSession& s, SPartChoice p);

    std::shared_ptr<CProgrammerSession> session;  // null: none
    std::string name;         // as the user chose the port ("/dev/parport0", "sim:...")
    SPartChoice part;         // the chip the user said is in it
    std::string unavailable;  // with no session: why the port could not be had
    std::optional<SFoundPart> found;  // what the chip showed since the part was chosen
};

// Binds `port`; returns the one it replaces.
SCommandPort SetCommandPort(SCommandPort port);

using CCommandPortBinding = fw::ScopedHook<SetCommandPort>;

// The session bound, or null when there is none, its name and the part.
CProgrammerSession* CommandSession();
const std::string& CommandPortName();
const SPartChoice& CommandPortPart();
const std::string& CommandPortUnavailable();

// What the window says when it has no port: `cause` (the device's words,
// kNoPortOpen when empty), then that images can still be opened and edited,
// and how to choose a port.
CString NoPortText(const std::string& cause);

// The user's choice of part from the menu or the toolbar: the commands use
// it from now on, and what was found before it is forgotten.
void ChooseCommandPart(SPartChoice part);
// What a check found in the socket under auto, or nothing to forget it.
void NoteFoundPart(std::optional<SFoundPart> found);
const std::optional<SFoundPart>& FoundPart();
// What a check at a run's start shows of the chip: a size it did not read
// word 512 for stays open.
SFoundPart FoundPartOf(const SPartCheck& check, const SPartDecision& decision);

// The part the window shows the image for: the one named, else the one found
// under auto, else the default.
const SPart& PartInUse();
// The part in use as the status bar's pane says it: "Automatico" before
// anything was found, then what was ("PIC16F84A rev 3 (automatico)"), or the
// part named; "(nessuna porta)" after it when there is none.
CString PartPaneText();
// Called on the window's thread whenever the choice or what was found
// changed, for the pane and the dump. Returns the one it replaces.
using PartObserver = std::function<void()>;
PartObserver SetPartObserver(PartObserver observer);

// The words the window's advice uses: the port, the menu command that
// removes protection, the menu where the part is chosen.
SFaceWords WindowFaceWords();
