// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimFtdiBus.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "base/Clock.h"

class CSimFtdiHandle : public CFtdiHandle {
public:
    explicit CSimFtdiHandle(CSimFtdiBus& bus) : m_bus(bus) {}

    SFtdiStatus SetLatencyTimer(int ms) override
    {
        m_bus.m_log.calls.push_back("latency " + std::to_string(ms));
        m_bus.m_log.latencyMs = ms;
        return Alive();
    }
    SFtdiStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) override
    {
        if (SFtdiStatus s = Alive(); !s)
            return s;
        char call[32];
        std::snprintf(call, sizeof call, "bitmode %02X/%02X", unsigned(mask), unsigned(mode));
        m_bus.m_log.calls.push_back(call);
        m_bus.m_log.mask = mask;
        // A line turned input lets go of the chip at once.
        m_bus.DriveChip();
        return {};
    }
    SFtdiStatus SetBaudRate(int rate) override
    {
        m_bus.m_log.calls.push_back("rate " + std::to_string(rate));
        m_bus.m_log.rate = rate;
        return Alive();
    }
    SFtdiStatus Transfer(const std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& in) override
    {
        if (SFtdiStatus s = Send(out); !s)
            return s;
        in.resize(out.size());
        return Receive(in);
    }

    SFtdiStatus Send(const std::vector<std::uint8_t>& out) override
    {
        CSimFtdiBus::SLog& log = m_bus.m_log;
        ++log.transfers;
        if (m_bus.m_setup.unplugAtTransfer > 0 && log.transfers >= m_bus.m_setup.unplugAtTransfer)
            m_bus.m_unplugged = true;
        if (SFtdiStatus s = Alive(); !s) {
            m_queue.clear();
            return s;
        }
        log.calls.push_back("transfer " + std::to_string(out.size()));
        log.bytes += long(out.size());
        log.lines.insert(log.lines.end(), out.begin(), out.end());
        // The bytes reach the adapter half a round trip after they are
        // sent and go out one period apart, right behind the bytes sent
        // before them; byte i of a transfer i periods after its first, to
        // the nanosecond above, so that rounding never shortens what the
        // chip sees.
        const std::int64_t rate = m_bus.m_setup.rate;
        auto at = [rate](std::size_t i) { return (std::int64_t(i) * 1'000'000'000 + rate - 1) / rate; };
        const std::int64_t start = std::max(fw::MonotonicNs() + m_bus.m_setup.roundTripNs / 2, m_freeNs);
        for (std::size_t i = 0; i < out.size(); ++i)
            m_queue.push_back({out[i], start + at(i), start + at(i + 1)});
        if (!out.empty())
            m_freeNs = start + at(out.size());
        return {};
    }

    SFtdiStatus Receive(std::vector<std::uint8_t>& in) override
    {
        // Each sample reaches the program half a round trip after the end
        // of its byte's period; the bytes behind it go out meanwhile.
        while (m_samples.size() < in.size()) {
            if (SFtdiStatus s = Alive(); !s)
                return s;
            if (m_queue.empty())
                return {EFtdiError::other, "fewer bytes sent than samples asked for"};
            PutOut();
        }
        const std::int64_t arrival = m_samples[in.size() - 1].second + (m_bus.m_setup.roundTripNs + 1) / 2;
        while (!m_queue.empty() && m_queue.front().atNs <= arrival)
            PutOut();
        if (fw::MonotonicNs() < arrival)
            fw::AdvanceVirtualClock(arrival - fw::MonotonicNs());
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = m_samples[i].first;
        m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(in.size()));
        return Alive();
    }

private:
    SFtdiStatus Alive() const
    {
        if (m_bus.m_unplugged)
            return {EFtdiError::gone, "LIBUSB_ERROR_NO_DEVICE"};
        return {};
    }
    // The next byte sent goes out at its time: synchronous bit-bang, the
    // lines are sampled, then the byte goes out.
    void PutOut()
    {
        const SQueued byte = m_queue.front();
        m_queue.pop_front();
        if (fw::MonotonicNs() < byte.atNs)
            fw::AdvanceVirtualClock(byte.atNs - fw::MonotonicNs());
        m_samples.emplace_back(m_bus.Sample(), byte.endNs);
        m_bus.m_pins = byte.lines;
        m_bus.DriveChip();
    }

    struct SQueued {
        std::uint8_t lines;
        std::int64_t atNs, endNs;  // when it goes out, when the next may
    };
    CSimFtdiBus& m_bus;
    std::deque<SQueued> m_queue;  // sent, not out yet
    std::deque<std::pair<std::uint8_t, std::int64_t>> m_samples;  // taken, not received: with their byte's end
    std::int64_t m_freeNs = 0;    // when the adapter has put out every byte sent
};

std::unique_ptr<CSimFtdiBus> CSimFtdiBus::Create(const SSimFtdiSetup& setup, std::string& error)
{
    std::unique_ptr<CSimFtdiBus> bus(new CSimFtdiBus(setup));
    // The bytes' own times are counted here, not as the port's access time.
    const std::string access = "access=0";
    bus->m_sim = CreateSimPortDevice(setup.simOptions.empty() ? access : setup.simOptions + "," + access, error);
    if (!bus->m_sim)
        return nullptr;
    return bus;
}

std::vector<SFtdiAdapter> CSimFtdiBus::List(SFtdiStatus& status)
{
    status = {};
    return m_setup.adapters;
}

std::unique_ptr<CFtdiHandle> CSimFtdiBus::Open(const SFtdiAdapter&, SFtdiStatus& status)
{
    status = {};
    if (m_setup.openError != EFtdiError::none) {
        status = {m_setup.openError, "refused"};
        return nullptr;
    }
    return std::make_unique<CSimFtdiHandle>(*this);
}

bool CSimFtdiBus::Level(const SWiringLine& line) const
{
    return line.Wired() && (m_log.mask >> line.bit & 1) && ((m_pins >> line.bit & 1) != line.activeLow);
}

void CSimFtdiBus::DriveChip()
{
    // The board as the parallel port drives it: bit 0 RB7's level, bit 1
    // RB6, bit 2 RB7 let go, bit 3 Vpp on MCLR, bit 4 power with MCLR
    // low, bit 5 unpowered.
    const SWiring& w = m_setup.wiring;
    const bool pgdOutput = m_log.mask >> w.pgd.bit & 1;
    const bool driven = pgdOutput && !Level(w.released);
    const bool vpp = Level(w.vpp);
    const bool powered = w.vdd.Wired() ? Level(w.vdd) : vpp || Level(w.resetPower);
    const bool idle = w.idle.Wired() ? Level(w.idle) : !powered;
    std::uint8_t byte = 0;
    if (Level(w.pgd))
        byte |= 0x01;
    if (Level(w.pgc))
        byte |= 0x02;
    if (!driven)
        byte |= 0x04;
    if (vpp && powered)
        byte |= 0x08;
    if (powered && !vpp)
        byte |= 0x10;
    if (idle)
        byte |= 0x20;
    m_boardByte = byte;
    m_sim->WriteData(byte);
}

std::uint8_t CSimFtdiBus::Sample()
{
    // Outputs read back what they drive; PGD in, an input, the chip's
    // data line; other inputs their pull-ups.
    const SWiring& w = m_setup.wiring;
    const bool rb7 = m_sim->ReadStatus() & 0x40;
    std::uint8_t sample = std::uint8_t((m_pins & m_log.mask) | ~m_log.mask);
    if (!(m_log.mask >> w.pgdIn.bit & 1)) {
        sample = std::uint8_t(sample & ~(1u << w.pgdIn.bit));
        if (rb7 != w.pgdIn.activeLow)
            sample |= std::uint8_t(1u << w.pgdIn.bit);
    }
    return sample;
}
