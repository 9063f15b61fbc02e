// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: start-up in its order, the port claim for the
// whole run, and the About command.

#include <memory>
#include <optional>

#include "framework/CWinApp.h"
#include "devices/PortClaim.h"
#include "ui/WindowProgrammer.h"

class CNorvikApp : public CWinApp {
public:
    CNorvikApp();
    ~CNorvikApp() override = default;

    BOOL InitInstance() override;
    // Also gives the port back, and returns 3 when a simulated chip that its
    // file could not keep was lost (the simulator has said why).
    int ExitInstance() override;
    void OnAppAbout();
    // "Configurazione e ID..." on the open image, for the chip in use.
    void OnImageConfig();
    // "Porta e tempi...": writes the settings, applies the profile and
    // opens the port they name in place of the one held.
    void OnPortSettings();

    // The port for the whole run, opened at start-up.
    CPortClaim m_port;
    // The programmer on the claimed device, once start-up found the port
    // usable: the lines idle from start-up to the end.
    std::unique_ptr<CProgrammerSession> m_session;
    // The session, or why there is none, for the document's commands.
    std::unique_ptr<CCommandPortBinding> m_commandPort;

    DECLARE_MESSAGE_MAP()

protected:
    // Opens the port the settings name, after giving back the one held, and
    // binds the document's commands to it with `part`; with `settingCause`
    // (a bad NORVIK_TIMING) it opens none. Returns the failure text, empty
    // when the port is usable.
    std::string OpenPort(const std::string& settingCause, const SPartChoice& part);
    // The port setting of the device held, as resolved; none while no port is open.
    std::optional<std::string> m_portInUse;

    // The device the program drives: the claimed one. A test may stand between.
    virtual CPortDevice* ClaimedPort() { return m_port.Device(); }
};

// Where the window's settings come from: the environment, then the
// settings file.
SSettingSources WindowSettingSources(const CWinApp& app);

// Applies the timing profile: NORVIK_TIMING, else [Timing] profile in the
// settings file. Returns an empty text when it is absent or good, else the
// box's text: the key, the file and the values accepted. A bad NORVIK_TIMING
// is no box of its own: its cause, in `portCause`, keeps the port closed.
CString ApplyTimingSetting(const CWinApp& app, std::string& portCause);

// The part in the socket: NORVIK_PART, else the key [Device] part= in the
// settings file, else the default. Returns an empty text when it is absent
// or good, else the box's text: where the value came from and the values
// accepted.
CString ChoosePartSetting(const CWinApp& app, SPartChoice& part);

// The options the program answers before its application object exists,
// so before the port is claimed and before Qt looks for a display, each the
// only argument: --version (version, copyright, licence), --help and
// --unregister (removes the registration for this user that the program
// wrote, fw::UnregisterShell). Returns the exit status: 0, 1 when standard
// output could not be written or a file not removed, 2 when another
// argument follows the option; nothing when the command line is the
// window's.
std::optional<int> RunLoneOption(int argc, char** argv);
