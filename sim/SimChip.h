// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A software PIC16C84 (or another member of its family) seen from its
// programming pins: VDD, MCLR at the
// programming voltage, RB6 (clock) and RB7 (data). It runs the chip's
// program/verify mode: 6-bit commands and 16-clock data frames latched on
// the falling clock edge, the 10 ms programming cycle, code protection and
// its disable sequence. It holds the host to the minimum times of the
// program/verify mode (see SimChip.cpp for the table): a host that breaks
// one puts the chip out of step until MCLR drops, so that a run which broke
// the chip's timing cannot pass for one that kept it. Faults of the driving
// side (timing violations, bus conflicts) are counted, and the first few are
// kept for the report.
//
// Drive() is called for every write to the port, tens of thousands of times
// per transfer: it allocates nothing and does no I/O.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Types.h"

#include <string_view>

// What sets the family's members apart, written from Microchip's data sheets
// (PIC16C84, PIC16F8X, PIC16F84A) for the simulator alone, as a check on
// the programmer's own table.
struct SSimPart {
    const char* name;           // "16c84", "16f84", "16f84a", "16f83"
    int programWords;           // 1024; the PIC16F83's 512 alias addresses modulo 512
    WORD configUnimplemented;   // read as 1: bits 13-5 on the PIC16C84, none on the others
    WORD configCp;              // code protection: on while any of these bits is 0
    bool hasDeviceId;           // the PIC16F84A answers 0x2006 with 0x0560 | revision
    std::int64_t programCycleNs;  // a program, ID or configuration word
    std::int64_t dataCycleNs;     // an EEPROM byte
    // Bulk Erase Program (09) and Bulk Erase Data (0B) carried out: the
    // command arms the erase, the Begin Programming right after it runs it.
    bool bulkErase;
    bool bulkEraseNeedsOnes;      // the last load before it must be Load Data 3FFF
    std::int64_t eraseCycleNs;    // a bulk erase
};
// The part of a name as the tool takes it (any case, an optional "pic"),
// or null.
const SSimPart* FindSimPart(std::string_view name);
const SSimPart& DefaultSimPart();  // the PIC16C84

// The chip's memory. Program, ID and configuration words hold 14 bits; the
// configuration word's unimplemented bits (13:5 on the PIC16C84) are kept
// at 1, as they read.
struct SChipMemory {
    std::array<WORD, 1024> program;
    std::array<BYTE, 64> data;
    std::array<WORD, 4> id;
    WORD config;

    static constexpr WORD kConfigCp = 0x0010;        // 0 = code-protected
    static constexpr WORD kConfigUnimplemented = 0x3FE0;

    // The erased chip: 0x3FFF words, 0xFF bytes.
    static SChipMemory Blank();
    // Masks every cell to what the chip can hold.
    void Normalize(WORD configUnimplemented = kConfigUnimplemented);
    bool IsProtected(WORD configCp = kConfigCp) const { return (config & configCp) != configCp; }

    bool operator==(const SChipMemory&) const = default;
};

class CSimChip {
public:
    static constexpr int kKeptEvents = 20;               // faults kept for the report

    // The pins as the programmer drives them.
    struct SPins {
        bool powered = false;     // VDD applied
        bool vpp = false;         // MCLR at the programming voltage
        bool clock = false;       // RB6
        bool hostDrives = false;  // the programmer drives RB7 ...
        bool hostData = false;    // ... to this level
    };

    // stuckAddress: a program word (0-1023) that ignores programming, or -1.
    // pullUp: RB7 reads 1 when nobody drives it (else 0). revision: the
    // PIC16F84A's, in its device ID.
    explicit CSimChip(int stuckAddress = -1, bool pullUp = false, const SSimPart& part = DefaultSimPart(),
                      int revision = 1);
    const SSimPart& Part() const { return m_part; }
    // The program word that ignores programming (-1: none), for the chip
    // that goes into the socket next.
    void SetStuckAddress(int address) { m_stuck = address; }
    bool IsProtected() const { return m_mem.IsProtected(m_part.configCp); }

    // New pin levels at time nowNs (monotonic).
    void Drive(const SPins& pins, std::int64_t nowNs);

    // The level of RB7: a released line reads the pull-up's level (0 without
    // one); when both sides drive it, the low one wins.
    bool DataLevel() const
    {
        if (m_pins.hostDrives && m_chipDrives)
            return m_pins.hostData && m_chipBit;
        if (m_pins.hostDrives)
            return m_pins.hostData;
        return m_chipDrives ? m_chipBit : m_pullUp;
    }

    // The memory, after completing a cycle whose 10 ms have passed by nowNs.
    const SChipMemory& Memory(std::int64_t nowNs);
    // Replaces the memory (a preloaded chip); a running cycle is dropped.
    void SetMemory(const SChipMemory& memory);

    // TRUE once the memory changed since the last ClearChanged.
    bool Changed() const { return m_changed; }
    void ClearChanged() { m_changed = false; }

    int ViolationCount() const { return m_violations; }
    int ConflictCount() const { return m_conflicts; }
    // The kept faults, one line each, in the order they happened.
    std::vector<std::string> Messages() const;

private:
    enum class EPhase : std::uint8_t { Command, LoadFrame, ReadFrame };
    enum class ELoad : std::uint8_t { None, Program, Data };
    enum class ENoLoad : std::uint8_t { SinceEntry, SinceProgramming };
    enum class ECycle : std::uint8_t { WriteProgram, WriteData, EraseProgram, EraseData };

    struct SCycle {
        bool active = false;
        ECycle kind = ECycle::WriteProgram;
        std::uint8_t command = 0;  // the command that started it
        WORD address = 0;
        WORD value = 0;
        std::int64_t startNs = 0;
    };

    // The minimum times the chip checks, in the order of its table.
    enum class ERule : std::uint8_t { Tset0, Thld0, Tset1, Thld1, Tdly1, Tdly2, ClockHigh, ClockLow };

    enum class EEvent : std::uint8_t {
        Timing,
        DisableWithCpClear,
        TooEarly,
        NoLoad,
        LeftDuringCycle,
        PoweredOffDuringCycle,
        EntryWithLinesHigh,
        BusConflict,
        EraseWithoutOnes,
    };
    struct SEvent {
        EEvent what;
        std::int8_t command;       // the command concerned, -1 when not yet known
        std::int8_t cycleCommand;  // the command whose cycle was cut
        ECycle cycle;
        ENoLoad noLoad;
        WORD address;
        std::int64_t elapsedNs;  // for Timing: the time seen
        ERule rule = ERule::Tset0;
        bool lostStep = false;   // for Timing: this one put the chip out of step
    };

    void Enter(std::int64_t nowNs);
    void Leave(std::int64_t nowNs, bool powered);
    void CheckEntry(bool wasLow, std::int64_t nowNs);
    void CheckLineTimes(const SPins& old, bool oldLevel, std::int64_t nowNs);
    void CheckTime(ERule rule, std::int64_t seenNs);
    void OnRisingEdge(std::int64_t nowNs);
    void OnFallingEdge(std::int64_t nowNs);
    void Execute(unsigned code, std::int64_t nowNs);
    void StepDisableSequence(unsigned code, int step);
    void ArmBulkErase(ECycle kind, unsigned code);
    void BeginProgramming(std::int64_t nowNs);
    void StartCycle(ECycle kind, unsigned command, WORD value, std::int64_t nowNs);
    void Settle(std::int64_t nowNs);
    void Commit(const SCycle& cycle);
    WORD ReadWord() const;
    void Increment();
    void Record(const SEvent& event, bool conflict);
    std::int64_t CycleNs(ECycle kind) const
    {
        switch (kind) {
        case ECycle::WriteData: return m_part.dataCycleNs;
        case ECycle::EraseProgram:
        case ECycle::EraseData: return m_part.eraseCycleNs;
        default: return m_part.programCycleNs;
        }
    }
    std::string Describe(const SEvent& event) const;

    const SSimPart& m_part;
    WORD m_deviceId;
    SChipMemory m_mem;
    int m_stuck;
    bool m_pullUp;
    bool m_changed = false;

    SPins m_pins;
    bool m_inProgramMode = false;
    WORD m_address = 0;  // 14 bits; 0x2000 and up is configuration space

    EPhase m_phase = EPhase::Command;
    unsigned m_bits = 0;      // falling edges so far in the command or frame
    unsigned m_rises = 0;     // rising edges so far in a read frame
    std::uint32_t m_shift = 0;
    std::uint8_t m_command = 0;  // the command of the current frame
    WORD m_readWord = 0;
    bool m_chipDrives = false;
    bool m_chipBit = false;
    bool m_frameConflict = false;  // one conflict counted per read frame
    // A minimum time was broken since MCLR rose: the chip carries out no
    // command and sends the complement of every bit it is asked for, until
    // it leaves program/verify mode.
    bool m_outOfStep = false;

    ELoad m_loadKind = ELoad::None;  // the kind of the frame being received
    ELoad m_loaded = ELoad::None;    // the last loaded word's kind
    ENoLoad m_noLoadReason = ENoLoad::SinceEntry;
    WORD m_loadedWord = 0;

    SCycle m_cycle;
    bool m_early = false;         // the current command began inside a cycle ...
    SCycle m_earlyCycle;          // ... and cut this one
    std::int64_t m_earlyNs = 0;   // this long after its start

    int m_disableStep = 0;  // progress through the code-protection disable sequence
    // A bulk erase command armed the erase that Begin Programming, next, runs.
    bool m_eraseArmed = false;
    ECycle m_armedErase = ECycle::EraseProgram;
    bool m_configLoadCp = true;  // the last Load Configuration's word had the CP bits set

    // Line history for the timing checks (monotonic ns).
    std::int64_t m_lowSinceNs = 0;      // RB6 and RB7 both low since, out of program mode
    std::int64_t m_entryNs = 0;         // MCLR reached the programming voltage
    bool m_entryHold = false;           // RB6 and RB7 still low since then
    std::int64_t m_lastRiseNs = 0;
    std::int64_t m_lastFallNs = 0;
    bool m_edgeSeen = false;            // a falling clock since entry
    bool m_fallLatched = false;         // the last falling clock latched the host's bit
    std::int64_t m_hostLineNs = 0;      // the host last changed what it does to RB7

    int m_violations = 0;
    int m_conflicts = 0;
    std::array<SEvent, kKeptEvents> m_events{};
    int m_kept = 0;
};
