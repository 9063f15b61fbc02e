// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An FTDI FT232R, FT2232H or FT232H in synchronous bit-bang mode standing
// in for the parallel port: its eight lines D0-D7 carry the programmer's
// signals as a wiring row (port/Wiring.h) says.
//
// A USB round trip costs about a millisecond at latency 1, so the device
// queues what the link writes and sends it in one transfer when an answer
// is needed (a batch of reads), before a pause long enough to wait for,
// and before the pin directions change. Short pauses become bytes at the
// adapter's rate: the adapter clocks them out one by one, so the chip sees
// them however late the USB delivers them. Every byte written comes back
// as the sample of the lines taken just before it was put out, so a read
// is answered by the sample of the byte after it.
//
// A batch of reads waits only for its own samples: the bytes sent after
// the last read (a programming cycle's pause) are still being clocked out
// when the answer arrives, and the next transfer's bytes follow them with
// no gap, so that the round trip passes while the chip is busy anyway.
// A pause the program waits for and a direction change wait until every
// byte has gone out.
//
// The USB side is the interface CFtdiBus, so that a test can stand a
// simulated adapter in for libftdi.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/PortDevice.h"
#include "port/Wiring.h"

// One adapter found on the bus.
struct SFtdiAdapter {
    int vendor = 0, product = 0;
    std::string description;  // "FT232R USB UART"
    std::string serial;       // empty when it could not be read
    std::string busPath;      // "1-2.3": bus, then the hub ports
};

// How a USB operation failed.
enum class EFtdiError { none, access, busy, gone, other };

struct SFtdiStatus {
    EFtdiError error = EFtdiError::none;
    std::string detail;  // the library's own words
    explicit operator bool() const { return error == EFtdiError::none; }
};

// An opened adapter: the libftdi calls the device makes.
class CFtdiHandle {
public:
    virtual ~CFtdiHandle() = default;
    virtual SFtdiStatus SetLatencyTimer(int ms) = 0;
    // mask: the lines that are outputs; mode: libftdi's BITMODE_*.
    virtual SFtdiStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) = 0;
    virtual SFtdiStatus SetBaudRate(int rate) = 0;
    // Writes `out` and reads back as many samples into `in` (sized alike):
    // one USB transfer each way.
    virtual SFtdiStatus Transfer(const std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& in) = 0;
    // Sends `out` and returns without waiting for its samples, which come
    // back in order through Receive; bytes sent meanwhile queue up at the
    // adapter behind these. This one makes the whole transfer at once and
    // keeps the samples.
    virtual SFtdiStatus Send(const std::vector<std::uint8_t>& out);
    // The samples of the next in.size() bytes sent, in order, waited for.
    virtual SFtdiStatus Receive(std::vector<std::uint8_t>& in);

private:
    std::vector<std::uint8_t> m_samples;  // kept by Send, not yet received
    std::size_t m_samplesTaken = 0;
};

class CFtdiBus {
public:
    virtual ~CFtdiBus() = default;
    // The adapters plugged in, of the three kinds.
    virtual std::vector<SFtdiAdapter> List(SFtdiStatus& status) = 0;
    virtual std::unique_ptr<CFtdiHandle> Open(const SFtdiAdapter& adapter, SFtdiStatus& status) = 0;
};

// libftdi's bus, or null when the program was built without libftdi.
std::unique_ptr<CFtdiBus> LibFtdiBus();

constexpr std::uint8_t kFtdiBitmodeReset = 0x00;
constexpr std::uint8_t kFtdiBitmodeSyncBitbang = 0x04;

struct SFtdiOptions {
    std::string serial;   // serial=: the adapter with this serial number
    std::string busPath;  // bus=: the adapter at this place on the bus
    SWiring wiring;
    // Bytes a second, each byte one sample of the lines. libftdi sets a
    // bit-bang rate four times over, so an FT232R (3 MBd at most) takes up
    // to 750000; the H parts more.
    int rate = 500'000;
};

// The options text (what follows "ftdi:"): serial=S, bus=PATH, wiring=W,
// rate=N, comma-separated. `wiringDefault` is taken when no wiring= is
// given (the settings file's row); empty: "board".
std::optional<SFtdiOptions> ParseFtdiOptions(const std::string& text, const std::string& wiringDefault,
                                             std::string& error);

class CFtdiPortDevice : public CPortDevice {
public:
    // Finds the adapter the options name on `bus`, opens it and sets it up
    // (latency 1 ms, synchronous bit-bang with the lines of the wiring
    // idle, then the rate). Null with a cause that says what to do.
    static std::unique_ptr<CFtdiPortDevice> Open(const SFtdiOptions& options, CFtdiBus& bus, std::string& error);

    // Sends what is queued, with the lines idle where the wiring allows.
    ~CFtdiPortDevice() override;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;
    bool QueueStatusRead(std::uint8_t* status) override;
    bool QueuesAccesses() const override { return true; }
    void Sync() override;
    bool TakePause(std::int64_t ns) override;
    std::string Name() const override;

    // USB transfers made so far.
    long Transfers() const { return m_transfers; }

private:
    CFtdiPortDevice(const SFtdiOptions& options, const SFtdiAdapter& adapter, std::unique_ptr<CFtdiHandle> handle);
    std::uint8_t Lines(std::uint8_t value) const;
    std::uint8_t OutputMask(bool pgdDriven) const;
    void Queue(std::uint8_t lines, std::int64_t count = 1);
    // Sends what is queued, then waits for the samples up to the last read
    // queued (Flush) or for every byte sent to have gone out (Drain).
    void Flush();
    void Drain();
    void Send();
    void ReceiveThrough(std::int64_t end);
    // `what`: the format of the failure, the adapter's name and the cause.
    void Failed(const SFtdiStatus& status, const char* what);

    SFtdiOptions m_options;
    SFtdiAdapter m_adapter;
    std::unique_ptr<CFtdiHandle> m_handle;
    std::uint8_t m_lines = 0;      // the lines as the last byte queued sets them
    bool m_pgdDriven = true;       // the direction in force
    std::vector<std::uint8_t> m_out;   // queued, not sent yet
    std::vector<std::uint8_t> m_in;    // the samples of one Receive
    std::int64_t m_sent = 0;           // bytes sent so far
    std::int64_t m_received = 0;       // their samples received so far
    // Reads waiting for the sample of the byte queued after them: that
    // byte's place in the stream of bytes sent, and where the answer goes.
    std::vector<std::pair<std::int64_t, std::uint8_t*>> m_reads;
    long m_transfers = 0;
    bool m_gone = false;
};
