// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated FTDI adapter on a simulated USB bus, wired to the simulated
// programmer's chip: what the adapter's lines do reaches the chip through
// the wiring, decoded here from the lines on their own, and the chip's data
// line comes back in the samples as the adapter takes them, one byte late.
//
// Time, on the virtual clock: each byte takes 1/rate of the chip's time.
// A transfer's bytes reach the adapter half a round trip (1 ms at latency
// 1) after they are sent and go out right behind those sent before them;
// a sample reaches the program half a round trip after its byte's period.
// A transfer waited for whole thus costs a round trip more than its bytes,
// and one sent while the adapter is still busy costs no more than them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/FtdiPortDevice.h"
#include "sim/SimPortDevice.h"

struct SSimFtdiSetup {
    std::vector<SFtdiAdapter> adapters{{0x0403, 0x6001, "FT232R USB UART", "A1B2C3", "1-2"}};
    SWiring wiring;          // how the board is wired to the adapter
    std::string simOptions;      // the programmer's and chip's (sim: options), without access=
    int rate = 500'000;          // the byte rate the adapter clocks at
    std::int64_t roundTripNs = 1'000'000;
    EFtdiError openError = EFtdiError::none;
    long unplugAtTransfer = 0;   // this transfer fails and all after it (0: never)
};

class CSimFtdiBus : public CFtdiBus {
public:
    // Null with the cause when the simulator's options are refused.
    static std::unique_ptr<CSimFtdiBus> Create(const SSimFtdiSetup& setup, std::string& error);

    std::vector<SFtdiAdapter> List(SFtdiStatus& status) override;
    std::unique_ptr<CFtdiHandle> Open(const SFtdiAdapter& adapter, SFtdiStatus& status) override;

    CSimPortDevice& Sim() { return *m_sim; }
    // What the adapter was told and sent, in order.
    struct SLog {
        int latencyMs = -1;
        int rate = 0;
        std::vector<std::string> calls;  // "latency", "bitmode 7F/04", "rate", "transfer N"
        long transfers = 0;
        long bytes = 0;
        std::vector<std::uint8_t> lines;  // every byte sent to the adapter, in order
        std::uint8_t mask = 0;            // the output lines in force
    };
    const SLog& Log() const { return m_log; }
    // The board's data-register byte the chip last saw.
    std::uint8_t BoardByte() const { return m_boardByte; }

private:
    friend class CSimFtdiHandle;
    explicit CSimFtdiBus(const SSimFtdiSetup& setup) : m_setup(setup) {}
    bool Level(const SWiringLine& line) const;
    void DriveChip();
    std::uint8_t Sample();

    SSimFtdiSetup m_setup;
    std::unique_ptr<CSimPortDevice> m_sim;
    SLog m_log;
    std::uint8_t m_pins = 0;
    std::uint8_t m_boardByte = 0;
    bool m_unplugged = false;
};
