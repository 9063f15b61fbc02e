// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimChip.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

enum : unsigned {
    kLoadConfiguration = 0,
    kUnprotectA = 1,  // first of the two unnamed commands of the disable sequence
    kLoadData = 2,
    kLoadDataMemory = 3,
    kReadData = 4,
    kReadDataMemory = 5,
    kIncrementAddress = 6,
    kUnprotectB = 7,
    kBeginProgramming = 8,
    kBulkEraseProgram = 9,
    kBulkEraseData = 11,
};

// Minimum times of the program/verify mode, from the AC characteristics
// table "Timing requirements for program/verify mode" of Microchip's
// PIC16C84 EEPROM memory programming specification (DS30189; the same
// figures in DS30262 for the PIC16F8X). The table gives no clock high and
// low times of their own; a clock phase shorter than the 100 ns of TSET1 and
// THLD1 cannot carry a bit, so that figure bounds both.
struct SRuleText {
    const char* what;
    std::int64_t minNs;
};
constexpr SRuleText kRules[] = {
    {"RB6 and RB7 low before MCLR rises (TSET0)", 100},
    {"RB6 and RB7 held low after MCLR rises (THLD0)", 5'000},
    {"data setup before the falling clock (TSET1)", 100},
    {"data hold after the falling clock (THLD1)", 100},
    {"RB7 released before the first read clock (TDLY1)", 1'000},
    {"falling clock to the next command or data (TDLY2)", 1'000},
    {"clock high time", 100},
    {"clock low time", 100},
};

constexpr WORD kConfigSpace = 0x2000;
constexpr WORD kDeviceIdWord = 0x2006;
constexpr WORD kConfigWord = 0x2007;
constexpr WORD kWordMask = 0x3FFF;

const char* CommandName(int code)
{
    switch (code) {
    case kLoadConfiguration: return "Load Configuration";
    case kUnprotectA: return "Command 1";
    case kLoadData: return "Load Data";
    case kLoadDataMemory: return "Load Data for Data Memory";
    case kReadData: return "Read Data";
    case kReadDataMemory: return "Read Data from Data Memory";
    case kIncrementAddress: return "Increment Address";
    case kUnprotectB: return "Command 7";
    case kBeginProgramming: return "Begin Programming";
    case kBulkEraseProgram: return "Bulk Erase Program";
    case kBulkEraseData: return "Bulk Erase Data";
    case -1: return "An unfinished command";
    case -2: return "Entering program/verify mode";
    default: return "An unknown command";
    }
}

// "4 ms", "0.3 ms": tenths of a millisecond, without a trailing ".0".
std::string Milliseconds(std::int64_t ns)
{
    // to_chars: the figures read the same under any locale.
    char text[32];
    std::string t(text, std::to_chars(text, text + sizeof text, double(ns) / 1e6, std::chars_format::fixed, 1).ptr);
    if (t.ends_with(".0"))
        t.resize(t.size() - 2);
    return t + " ms";
}

// "90 ns", "1.5 us", "2 ms": the unit that keeps the figure short.
std::string Duration(std::int64_t ns)
{
    if (ns >= 1'000'000)
        return Milliseconds(ns);
    if (ns < 1'000)
        return std::to_string(ns) + " ns";
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, double(ns) / 1e3).ptr) + " us";
}

} // namespace

SChipMemory SChipMemory::Blank()
{
    SChipMemory m;
    m.program.fill(kWordMask);
    m.data.fill(0xFF);
    m.id.fill(kWordMask);
    m.config = kWordMask;
    return m;
}

namespace {

// The longest cycles the sheets give: 10 ms on the PIC16C84 (DS30189);
// 10 ms for a program word and 20 ms for an EEPROM byte on the PIC16F84
// and PIC16F83 (DS30430); 8 ms for either on the PIC16F84A (DS35007).
// Bulk erase as the programming specifications give it: Load Data 3FFF,
// Bulk Erase, Begin Programming, 10 ms on the PIC16F8X (DS30262), the
// load not needed on the PIC16F84A (DS39589). PIC16C84 chips ignore the
// bulk erase commands their sheet names; only the disable sequence erases
// them.
constexpr SSimPart kSimParts[] = {
    {"16c84", 1024, 0x3FE0, 0x0010, false, 10'000'000, 10'000'000, false, false, 10'000'000},
    {"16f84", 1024, 0x0000, 0x3FF0, false, 10'000'000, 20'000'000, true, true, 10'000'000},
    {"16f84a", 1024, 0x0000, 0x3FF0, true, 8'000'000, 8'000'000, true, false, 10'000'000},
    {"16f83", 512, 0x0000, 0x3FF0, false, 10'000'000, 20'000'000, true, true, 10'000'000},
};

} // namespace

const SSimPart& DefaultSimPart() { return kSimParts[0]; }

const SSimPart* FindSimPart(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string_view n = lower;
    if (n.starts_with("pic"))
        n.remove_prefix(3);
    for (const SSimPart& p : kSimParts)
        if (n == p.name)
            return &p;
    return nullptr;
}

void SChipMemory::Normalize(WORD configUnimplemented)
{
    for (auto& w : program)
        w &= kWordMask;
    for (auto& w : id)
        w &= kWordMask;
    config = WORD((config & ~configUnimplemented & kWordMask) | configUnimplemented);
}

CSimChip::CSimChip(int stuckAddress, bool pullUp, const SSimPart& part, int revision)
    : m_part(part),
      m_deviceId(part.hasDeviceId ? WORD(0x0560 | (revision & 0x1F)) : kWordMask),
      m_mem(SChipMemory::Blank()),
      m_stuck(stuckAddress),
      m_pullUp(pullUp)
{
}

void CSimChip::Drive(const SPins& pins, std::int64_t nowNs)
{
    Settle(nowNs);

    const SPins old = m_pins;
    const bool wasVpp = old.powered && old.vpp;
    const bool oldLevel = DataLevel();
    const bool wasLow = !old.clock && !oldLevel;
    m_pins = pins;
    const bool vpp = pins.powered && pins.vpp;
    if (!wasLow && !pins.clock && !DataLevel())
        m_lowSinceNs = nowNs;

    if (m_inProgramMode && !vpp)
        Leave(nowNs, pins.powered);
    else if (!m_inProgramMode && vpp && !wasVpp)
        CheckEntry(wasLow, nowNs);
    if (!m_inProgramMode)
        return;

    CheckLineTimes(old, oldLevel, nowNs);
    if (pins.clock && !old.clock)
        OnRisingEdge(nowNs);
    else if (!pins.clock && old.clock)
        OnFallingEdge(nowNs);

    if (m_chipDrives && pins.hostDrives && !m_frameConflict) {
        m_frameConflict = true;
        Record({EEvent::BusConflict, std::int8_t(m_command), -1, ECycle::WriteProgram, ENoLoad::SinceEntry,
                m_address, 0},
               true);
    }
}

void CSimChip::CheckEntry(bool wasLow, std::int64_t nowNs)
{
    // The chip samples RB6 and RB7 as MCLR rises: both low selects
    // program/verify mode, anything else lets it run its program.
    if (m_pins.clock || DataLevel()) {
        Record({EEvent::EntryWithLinesHigh, -1, -1, ECycle::WriteProgram, ENoLoad::SinceEntry, 0, 0}, false);
        return;
    }
    CheckTime(ERule::Tset0, wasLow ? nowNs - m_lowSinceNs : 0);
    Enter(nowNs);
}

// The host's side of each edge and level change against the table.
void CSimChip::CheckLineTimes(const SPins& old, bool oldLevel, std::int64_t nowNs)
{
    if (m_entryHold && ((m_pins.clock && !old.clock) || (DataLevel() && !oldLevel))) {
        m_entryHold = false;
        CheckTime(ERule::Thld0, nowNs - m_entryNs);
    }

    const bool hostLineChanged =
        m_pins.hostDrives != old.hostDrives || (m_pins.hostDrives && m_pins.hostData != old.hostData);
    if (hostLineChanged) {
        if (m_fallLatched && !m_pins.clock)
            CheckTime(ERule::Thld1, nowNs - m_lastFallNs);
        m_hostLineNs = nowNs;
    }
}

// A real chip whose minimum times were broken latches a wrong bit, misses
// a clock or takes a command half-formed, and from then on its state
// machine and the host's disagree. The simulator makes that deterministic
// and visible: out of step, it carries out no command (a load is not
// latched, an address not incremented, no cycle started) and sends the
// complement of what it holds, so that the next word read back differs in
// every bit, until MCLR drops and it is entered afresh.
void CSimChip::CheckTime(ERule rule, std::int64_t seenNs)
{
    if (seenNs >= kRules[int(rule)].minNs)
        return;
    const std::int8_t context = rule <= ERule::Thld0        ? std::int8_t(-2)
                                : m_phase == EPhase::Command ? std::int8_t(-1)
                                                             : std::int8_t(m_command);
    SEvent event{EEvent::Timing, context, -1, ECycle::WriteProgram, ENoLoad::SinceEntry, m_address, seenNs, rule};
    event.lostStep = !m_outOfStep;
    m_outOfStep = true;
    Record(event, false);
}

void CSimChip::Enter(std::int64_t nowNs)
{
    m_inProgramMode = true;
    m_entryNs = nowNs;
    m_entryHold = true;
    m_edgeSeen = false;
    m_fallLatched = false;
    m_address = 0;
    m_phase = EPhase::Command;
    m_bits = 0;
    m_shift = 0;
    m_chipDrives = false;
    m_loaded = ELoad::None;
    m_noLoadReason = ENoLoad::SinceEntry;
    m_disableStep = 0;
    m_eraseArmed = false;
    m_early = false;
}

void CSimChip::Leave(std::int64_t nowNs, bool powered)
{
    if (m_early) {
        // A command began inside a cycle but never finished its six bits.
        Record({EEvent::TooEarly, -1, std::int8_t(m_earlyCycle.command), m_earlyCycle.kind, ENoLoad::SinceEntry,
                m_earlyCycle.address, m_earlyNs},
               false);
        m_early = false;
    }
    if (m_cycle.active) {
        // Settle ran first, so the cycle is still inside its 10 ms: the cell
        // loses its supply or its high voltage mid-write.
        Record({powered ? EEvent::LeftDuringCycle : EEvent::PoweredOffDuringCycle, -1,
                std::int8_t(m_cycle.command), m_cycle.kind, ENoLoad::SinceEntry, m_cycle.address,
                nowNs - m_cycle.startNs},
               false);
        m_cycle.active = false;
    }
    m_inProgramMode = false;
    m_chipDrives = false;
    m_outOfStep = false;
}

void CSimChip::OnRisingEdge(std::int64_t nowNs)
{
    const bool startsFrame = m_phase == EPhase::ReadFrame ? m_rises == 0 : m_bits == 0;
    if (m_edgeSeen) {
        if (startsFrame)
            CheckTime(ERule::Tdly2, nowNs - m_lastFallNs);
        else
            CheckTime(ERule::ClockLow, nowNs - m_lastFallNs);
    }
    if (m_phase == EPhase::ReadFrame && m_rises == 0 && !m_pins.hostDrives)
        CheckTime(ERule::Tdly1, nowNs - m_hostLineNs);
    m_lastRiseNs = nowNs;

    if (m_phase != EPhase::ReadFrame)
        return;
    // Clock 1 is the start bit, during which the line turns round; clocks
    // 2-15 carry bits 0-13; at clock 16 (the stop bit) the chip lets go.
    ++m_rises;
    if (m_rises >= 2 && m_rises <= 15) {
        m_chipDrives = true;
        m_chipBit = (((m_readWord >> (m_rises - 2)) & 1) != 0) != m_outOfStep;
    } else {
        m_chipDrives = false;
    }
}

void CSimChip::OnFallingEdge(std::int64_t nowNs)
{
    const bool bit = DataLevel();
    CheckTime(ERule::ClockHigh, nowNs - m_lastRiseNs);
    // Command and load frames latch the host's bit on this edge.
    m_fallLatched = m_phase != EPhase::ReadFrame;
    if (m_fallLatched)
        CheckTime(ERule::Tset1, nowNs - std::max(m_hostLineNs, m_entryNs));
    m_lastFallNs = nowNs;
    m_edgeSeen = true;

    switch (m_phase) {
    case EPhase::Command:
        if (m_bits == 0 && m_cycle.active) {
            // Settle has already completed a cycle whose time was up.
            m_early = true;
            m_earlyCycle = m_cycle;
            m_earlyNs = nowNs - m_cycle.startNs;
            m_cycle.active = false;
        }
        m_shift |= std::uint32_t(bit) << m_bits;
        if (++m_bits == 6) {
            const unsigned code = m_shift & 0x3F;
            m_bits = 0;
            m_shift = 0;
            Execute(code, nowNs);
        }
        break;
    case EPhase::LoadFrame:
        m_shift |= std::uint32_t(bit) << m_bits;
        if (++m_bits == 16) {
            if (!m_outOfStep) {
                m_loadedWord = WORD((m_shift >> 1) & kWordMask);  // start bit, 14 bits, stop bit
                m_loaded = m_loadKind;
                if (m_command == kLoadConfiguration)
                    m_configLoadCp = (m_loadedWord & m_part.configCp) == m_part.configCp;
            }
            m_phase = EPhase::Command;
            m_bits = 0;
            m_shift = 0;
        }
        break;
    case EPhase::ReadFrame:
        if (++m_bits == 16) {
            m_chipDrives = false;
            m_phase = EPhase::Command;
            m_bits = 0;
        }
        break;
    }
}

void CSimChip::Execute(unsigned code, std::int64_t nowNs)
{
    m_command = std::uint8_t(code);
    if (m_early) {
        Record({EEvent::TooEarly, std::int8_t(code), std::int8_t(m_earlyCycle.command), m_earlyCycle.kind,
                ENoLoad::SinceEntry, m_earlyCycle.address, m_earlyNs},
               false);
        m_early = false;
        if (m_disableStep == 3)
            m_disableStep = 0;  // the sequence's programming cycle was cut short
    }

    const int step = m_disableStep;
    m_disableStep = 0;
    const bool eraseArmed = m_eraseArmed;
    m_eraseArmed = false;

    if (m_outOfStep) {
        // Only the frames still follow: the host sends or clocks them all the same.
        if (code == kLoadConfiguration || code == kLoadData || code == kLoadDataMemory) {
            m_phase = EPhase::LoadFrame;
        } else if (code == kReadData || code == kReadDataMemory) {
            m_readWord = code == kReadData ? ReadWord() : IsProtected() ? 0 : m_mem.data[m_address & 0x3F];
            m_phase = EPhase::ReadFrame;
            m_rises = 0;
            m_frameConflict = false;
        }
        return;
    }

    switch (code) {
    case kLoadConfiguration:
        m_address = kConfigSpace;
        [[fallthrough]];
    case kLoadData:
    case kLoadDataMemory:
        m_loadKind = code == kLoadDataMemory ? ELoad::Data : ELoad::Program;
        m_phase = EPhase::LoadFrame;
        break;
    case kReadData:
    case kReadDataMemory:
        m_readWord = code == kReadData ? ReadWord() : IsProtected() ? 0 : m_mem.data[m_address & 0x3F];
        m_phase = EPhase::ReadFrame;
        m_rises = 0;
        m_frameConflict = false;
        break;
    case kIncrementAddress:
        Increment();
        break;
    case kBeginProgramming:
        if (eraseArmed) {
            // The load before the bulk erase, if any, goes into the erase.
            StartCycle(m_armedErase, code, 0, nowNs);
            m_loaded = ELoad::None;
            m_noLoadReason = ENoLoad::SinceProgramming;
            break;
        }
        BeginProgramming(nowNs);
        if (step == 2 && m_cycle.active)
            m_disableStep = 3;
        break;
    case kUnprotectA:
    case kUnprotectB:
        StepDisableSequence(code, step);
        break;
    case kBulkEraseProgram:
    case kBulkEraseData:
        ArmBulkErase(code == kBulkEraseProgram ? ECycle::EraseProgram : ECycle::EraseData, code);
        break;
    default:
        break;  // unknown commands are ignored
    }
}

// A bulk erase command: on a part that carries it out, and after Load Data
// 3FFF where the part needs it, the next command, when it is Begin
// Programming, runs the erase.
void CSimChip::ArmBulkErase(ECycle kind, unsigned code)
{
    if (!m_part.bulkErase)
        return;  // ignored, as unknown commands are
    if (m_part.bulkEraseNeedsOnes && !(m_loaded == ELoad::Program && m_loadedWord == kWordMask)) {
        Record({EEvent::EraseWithoutOnes, std::int8_t(code), -1, kind, ENoLoad::SinceEntry, m_address, 0}, false);
        return;
    }
    m_eraseArmed = true;
    m_armedErase = kind;
}

// The disable sequence: Load Configuration with the CP bits set, up to
// 0x2007, commands 1 and 7, Begin Programming, its 10 ms, then 1 and 7
// again, which erase the whole chip. `step` is how far it had come.
void CSimChip::StepDisableSequence(unsigned code, int step)
{
    if (code == kUnprotectA) {
        if (step == 0 && m_address == kConfigWord)
            m_disableStep = 1;
        else if (step == 3)
            m_disableStep = 4;
        return;
    }
    if (step == 1) {
        m_disableStep = 2;
        return;
    }
    if (step != 4)
        return;
    if (!m_configLoadCp) {
        Record({EEvent::DisableWithCpClear, kUnprotectB, -1, ECycle::EraseProgram, ENoLoad::SinceEntry, m_address,
                0},
               false);
        return;
    }
    const SChipMemory blank = SChipMemory::Blank();
    if (!(m_mem == blank)) {
        m_mem = blank;
        m_changed = true;
    }
}

void CSimChip::BeginProgramming(std::int64_t nowNs)
{
    if (m_loaded == ELoad::None) {
        Record({EEvent::NoLoad, kBeginProgramming, -1, ECycle::WriteProgram, m_noLoadReason, m_address, 0}, false);
        return;
    }
    StartCycle(m_loaded == ELoad::Data ? ECycle::WriteData : ECycle::WriteProgram, kBeginProgramming,
               m_loadedWord, nowNs);
    m_loaded = ELoad::None;
    m_noLoadReason = ENoLoad::SinceProgramming;
}

void CSimChip::StartCycle(ECycle kind, unsigned command, WORD value, std::int64_t nowNs)
{
    // The cell changes only once the cycle has run its course (Settle);
    // a command begun sooner, or leaving program mode, drops it.
    m_cycle = {true, kind, std::uint8_t(command), m_address, value, nowNs};
}

void CSimChip::Settle(std::int64_t nowNs)
{
    if (m_cycle.active && nowNs - m_cycle.startNs >= CycleNs(m_cycle.kind)) {
        m_cycle.active = false;
        Commit(m_cycle);
    }
}

void CSimChip::Commit(const SCycle& cycle)
{
    const bool protectedChip = IsProtected();
    auto store = [this](auto& cell, auto value) {
        if (cell != value) {
            cell = value;
            m_changed = true;
        }
    };

    switch (cycle.kind) {
    case ECycle::WriteProgram:
        if (cycle.address < kConfigSpace) {
            const unsigned cell = unsigned(cycle.address) % unsigned(m_part.programWords);
            if (!protectedChip && int(cell) != m_stuck)
                store(m_mem.program[cell], cycle.value);
        } else if (cycle.address < kConfigSpace + 4) {
            store(m_mem.id[cycle.address - kConfigSpace], cycle.value);
        } else if (cycle.address == kConfigWord) {
            WORD config = WORD(cycle.value | m_part.configUnimplemented);
            if (protectedChip)
                config &= WORD(~m_part.configCp);  // only the disable sequence lifts protection
            store(m_mem.config, config);
        }
        // 0x2004-0x2006 and 0x2008-0x3FFF are reserved: writes are ignored.
        break;
    case ECycle::WriteData:
        if (!protectedChip)
            store(m_mem.data[cycle.address & 0x3F], BYTE(cycle.value & 0xFF));
        break;
    case ECycle::EraseProgram:
        if (!protectedChip) {
            for (auto& w : m_mem.program)
                store(w, kWordMask);
            // From configuration space the ID words go too, the
            // configuration word never.
            if (cycle.address >= kConfigSpace)
                for (auto& w : m_mem.id)
                    store(w, kWordMask);
        }
        break;
    case ECycle::EraseData:
        if (!protectedChip)
            for (auto& b : m_mem.data)
                store(b, BYTE(0xFF));
        break;
    }
}

WORD CSimChip::ReadWord() const
{
    if (m_address < kConfigSpace)
        return IsProtected() ? 0 : m_mem.program[unsigned(m_address) % unsigned(m_part.programWords)];
    if (m_address < kConfigSpace + 4)
        return m_mem.id[m_address - kConfigSpace];
    if (m_address == kDeviceIdWord)
        return m_deviceId;
    if (m_address == kConfigWord)
        return m_mem.config;
    return kWordMask;  // reserved locations read as erased
}

void CSimChip::Increment()
{
    // User space wraps within itself; configuration space cannot be left
    // except by leaving program mode.
    if (m_address < kConfigSpace)
        m_address = WORD((m_address + 1) & (kConfigSpace - 1));
    else
        m_address = m_address == kWordMask ? kConfigSpace : WORD(m_address + 1);
}

const SChipMemory& CSimChip::Memory(std::int64_t nowNs)
{
    Settle(nowNs);
    return m_mem;
}

void CSimChip::SetMemory(const SChipMemory& memory)
{
    m_mem = memory;
    m_mem.Normalize(m_part.configUnimplemented);
    m_cycle.active = false;
    m_changed = true;
}

void CSimChip::Record(const SEvent& event, bool conflict)
{
    ++(conflict ? m_conflicts : m_violations);
    if (m_kept < kKeptEvents)
        m_events[m_kept++] = event;
}

std::vector<std::string> CSimChip::Messages() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_kept; ++i)
        lines.push_back("norvik sim: " + Describe(m_events[i]));
    return lines;
}

std::string CSimChip::Describe(const SEvent& e) const
{
    const char* lost = "the word was not written";
    switch (e.cycle) {
    case ECycle::WriteProgram: break;
    case ECycle::WriteData: lost = "the byte was not written"; break;
    case ECycle::EraseProgram: lost = "program memory was not erased"; break;
    case ECycle::EraseData: lost = "data memory was not erased"; break;
    }

    char text[384];
    switch (e.what) {
    case EEvent::Timing: {
        const SRuleText& rule = kRules[int(e.rule)];
        std::snprintf(text, sizeof text, "%s at 0x%04X: %s needs %s, saw %s%s",
                      e.command == -1 ? "Command bits" : CommandName(e.command), e.address, rule.what,
                      Duration(rule.minNs).c_str(), Duration(e.elapsedNs).c_str(),
                      e.lostStep ? "; the chip lost step: it takes no command and answers every bit wrong until "
                                   "it leaves program/verify mode"
                                 : "");
        break;
    }
    case EEvent::DisableWithCpClear:
        std::snprintf(text, sizeof text,
                      "Code-protection disable sequence: its Load Configuration had bit 4 (CP) clear, the "
                      "sequence needs it set; the chip was not erased");
        break;
    case EEvent::TooEarly:
        std::snprintf(text, sizeof text, "%s at 0x%04X: begun %s after %s, which needs %s; %s",
                      CommandName(e.command), e.address, Milliseconds(e.elapsedNs).c_str(),
                      CommandName(e.cycleCommand), Milliseconds(CycleNs(e.cycle)).c_str(), lost);
        break;
    case EEvent::NoLoad:
        std::snprintf(text, sizeof text, "Begin Programming at 0x%04X: no load command since %s; nothing was written",
                      e.address,
                      e.noLoad == ENoLoad::SinceEntry ? "entering program/verify mode"
                                                      : "the previous Begin Programming");
        break;
    case EEvent::LeftDuringCycle:
    case EEvent::PoweredOffDuringCycle:
        std::snprintf(text, sizeof text, "%s at 0x%04X: %s %s into its %s cycle; %s", CommandName(e.cycleCommand),
                      e.address,
                      e.what == EEvent::LeftDuringCycle ? "program/verify mode was left" : "the chip was powered off",
                      Milliseconds(e.elapsedNs).c_str(), Milliseconds(CycleNs(e.cycle)).c_str(), lost);
        break;
    case EEvent::EntryWithLinesHigh:
        std::snprintf(text, sizeof text,
                      "programming voltage applied with RB6 or RB7 high; the chip did not enter program/verify mode");
        break;
    case EEvent::EraseWithoutOnes:
        std::snprintf(text, sizeof text, "%s at 0x%04X: no Load Data 3FFF right before it, which this part needs; %s",
                      CommandName(e.command), e.address, lost);
        break;
    case EEvent::BusConflict:
        std::snprintf(text, sizeof text,
                      "%s at 0x%04X: the programmer drove RB7 while the chip was sending data; the value read is "
                      "unreliable",
                      CommandName(e.command), e.address);
        break;
    }
    return text;
}
