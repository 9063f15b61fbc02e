// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated programmer with a software PIC16C84, reached only through
// the port-device interface.
//
// Options (NORVIK_PORT=sim:OPT,OPT,...): chip=PATH, clock=virtual, nochip,
// protect, stuck=ADDR[@K], access=NS, pullup, noprogrammer, raise=SIGNAL@N,
// part=PART (16c84, the default, 16f84, 16f84a, 16f83), rev=N (the
// PIC16F84A's revision in its device ID, 1 by default), tray=DIR:N and
// swap=MS (a tray of chips, sim/SimTray.h; stuck=ADDR@K sticks the word on
// the K-th chip only; raise=KILL@N ends the process). The device decides
// when the chip named by chip=PATH is claimed, loaded, saved and let go (it
// holds the file from its creation to its release); how the file is locked,
// read and written is left to a chip store its creator supplies, so that
// the simulator needs no knowledge of the image's file format.
//
// The device decodes the programmer's wiring (port/Wiring.h) with its own
// constants, written from the board rather than from the link's names, so
// that a wrong name on the link's side shows up as a failing transfer.
// Data register: bit 0 drives RB7 (while bit 2 is clear), bit 1 is RB6,
// bit 2 releases RB7, bit 3 puts the programming voltage on MCLR (chip
// powered), bit 4 powers the chip with MCLR low, bit 5 marks idle (chip
// unpowered). Status bit 6 reads RB7.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/PortDevice.h"
#include "sim/SimChip.h"
#include "sim/SimTray.h"

struct SSimOptions;

// Keeps the chip's memory in a file between runs. The causes Claim and
// Load give are one clause that names the file and says what to do; the
// device words Save's itself.
class CSimChipStore {
public:
    // Lets go of the chip file if it was claimed.
    virtual ~CSimChipStore() = default;
    // Takes the chip kept at `path` for this store until it is destroyed, as
    // a socket holds one chip: false with the cause when another user holds
    // it. Called once, before Load.
    virtual bool Claim(const std::string& path, std::string& cause) = 0;
    // Reads the chip kept at `path` into `memory`, which arrives blank; a
    // file that does not exist yet is a blank chip. On failure returns false
    // and the cause.
    virtual bool Load(const std::string& path, SChipMemory& memory, std::string& cause) = 0;
    // Writes the chip to `path`; on failure returns false and what went
    // wrong ("File too large"), and the file holds what it held before.
    virtual bool Save(const std::string& path, const SChipMemory& memory, std::string& cause) = 0;
};

// Makes the store of one chip of a tray, a new one for each chip.
using SimChipStoreFactory = std::function<std::unique_ptr<CSimChipStore>()>;

class CSimPortDevice : public CPortDevice {
public:
    // Releases the device if nobody did.
    ~CSimPortDevice() override;

    // Gives the chip back: powers it off, saves the chip file if the chip
    // changed since the last save, reports the violations and bus conflicts
    // on stderr, and lets the chip file go. Returns false when the chip file
    // could not be saved: the chip's changes are lost (the simulator has
    // said so) and the file holds what it held before. Called last; a second
    // call does nothing and returns what the first did.
    bool Release() override;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;

    // The chip's memory; a programming cycle whose 10 ms have passed is
    // completed first. An empty socket shows a blank chip.
    const SChipMemory& Memory();
    // Preloads the chip (words are masked to 14 bits).
    void SetMemory(const SChipMemory& memory);
    bool IsProtected() { Memory(); return m_chip.IsProtected(); }

    // Writes that reached a chip so far (none with an empty socket).
    long WritesToChip() const { return m_writesToChip; }
    int ViolationCount() const { return m_chip.ViolationCount(); }
    int ConflictCount() const { return m_chip.ConflictCount(); }
    // The first faults, as they are reported at release.
    std::vector<std::string> Messages() const { return m_chip.Messages(); }

private:
    friend std::unique_ptr<CSimPortDevice> CreateSimPortDevice(const SSimOptions&, std::string&,
                                                               std::unique_ptr<CSimChipStore>, SimChipStoreFactory);
    CSimPortDevice(const SSimOptions& options, std::unique_ptr<CSimChipStore> store);
    // Takes a programmed chip out of the tray's socket and puts the next in,
    // as the tray's time says; before every access.
    void StepTray();
    bool PutTrayChipIn(std::string& error);
    void TakeTrayChipOut();
    void TakeAccessTime();
    // The chip's time: the process clock, plus in real time the time the
    // accesses would have taken on a real port.
    std::int64_t ChipNow() const;

    bool LoadChipFile(std::string& error);
    // Saves the chip and tells a failure, once per cause while the failures
    // last; `release` words it for the last chance. False when not saved.
    bool SaveChipFile(bool release);

    CSimChip m_chip;
    bool m_noChip;
    bool m_noProgrammer;
    bool m_pullUp;
    int m_accessNs;
    int m_raiseSignal;
    long m_raiseAtAccess;
    long m_accesses = 0;
    std::uint8_t m_lastWrite = 0;
    long m_writesToChip = 0;
    std::int64_t m_accessTotalNs = 0;  // real time only
    std::string m_chipPath;  // empty: the chip lives as long as the device
    std::unique_ptr<CSimChipStore> m_store;  // set exactly when m_chipPath is, until release
    std::string m_saveFailure;  // the last failed save's cause, told; empty after a save that worked
    bool m_idle = false;
    std::int64_t m_idleSinceNs = 0;  // the chip's time the lines went idle
    std::optional<CSimTray> m_tray;
    SimChipStoreFactory m_trayStores;
    int m_stuckAddress;
    int m_stuckChip;  // with a tray: the chip that has it (0: every chip)
    bool m_trayProgrammed = false;  // the chip in the socket changed since it went in
    bool m_released = false;
    bool m_kept = true;  // what Release returned
};

struct SSimOptions {
    std::string chipPath;      // empty: the chip lives as long as the device
    bool virtualClock = false; // a request to the caller: the device itself never switches the clock
    bool noChip = false;
    bool protect = false;
    int stuckAddress = -1;     // -1: every word programs
    int stuckChip = 0;         // with a tray: only this chip, from 1 (0: every chip)
    int accessNs = 1000;       // virtual time one port access takes
    bool pullUp = false;       // a released RB7 reads 1 (else 0)
    bool noProgrammer = false; // nothing on the port: the status line never moves
    const SSimPart* part = &DefaultSimPart();
    int revision = 1;          // the PIC16F84A's, in its device ID
    int raiseSignal = 0;       // raise=SIGNAL@N: this signal (0: none) ...
    long raiseAtAccess = 0;    // ... at the Nth port access, counted from 1
    std::string trayDir;       // tray=DIR:N: the chips' directory ...
    int trayChips = 0;         // ... and their number (0: no tray)
    int swapMs = 300;          // a tray chip goes out and the next in after this much
};

// Parses the options text (what follows "sim:", may be empty). On bad options
// returns nothing and a one-line cause in `error`.
std::optional<SSimOptions> ParseSimOptions(const std::string& options, std::string& error);

// Builds the device; null with a cause when the chip file (or the tray's
// first chip) cannot be claimed or read, or when chip=PATH or tray= is given
// without a store to keep the chips in (`store` is dropped when there is no
// chip=PATH, `trayStores` when there is no tray). The process clock is left
// alone: whoever assembles the program decides whether clock=virtual
// switches it.
std::unique_ptr<CSimPortDevice> CreateSimPortDevice(const SSimOptions& options, std::string& error,
                                                    std::unique_ptr<CSimChipStore> store = nullptr,
                                                    SimChipStoreFactory trayStores = {});
// ParseSimOptions then CreateSimPortDevice.
std::unique_ptr<CSimPortDevice> CreateSimPortDevice(const std::string& options, std::string& error,
                                                    std::unique_ptr<CSimChipStore> store = nullptr,
                                                    SimChipStoreFactory trayStores = {});
