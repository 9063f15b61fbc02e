// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/FtdiPortDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "base/ParseNumber.h"
#include "base/Translate.h"

namespace {

// Pauses up to this long become bytes; longer ones are waited for between
// transfers. 20 ms covers the standard profile's 1 ms and the 10 ms program
// cycle, so that a word costs one round trip; the 100 ms entry steps are
// waited for.
constexpr std::int64_t kLongestPauseAsBytesNs = 20'000'000;

constexpr int kLatencyMs = 1;
constexpr std::int64_t kYieldNs = 1000;

// A translated format filled in.
std::string Text(const char* italian, ...)
{
    va_list args, again;
    va_start(args, italian);
    va_copy(again, args);
    const char* format = fw::Tr(italian);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    std::string text(std::size_t(n > 0 ? n : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    va_end(args);
    return text;
}

std::string AdapterName(const SFtdiAdapter& a)
{
    const char* description = a.description.empty() ? fw::Tr(NT("adattatore FTDI")) : a.description.c_str();
    if (a.serial.empty())
        return Text(NT("%s (numero di serie illeggibile, bus %s)"), description, a.busPath.c_str());
    return Text(NT("%s (numero di serie %s, bus %s)"), description, a.serial.c_str(), a.busPath.c_str());
}

std::string AdapterList(const std::vector<SFtdiAdapter>& adapters)
{
    std::string list;
    for (const auto& a : adapters)
        list += (list.empty() ? "" : ", ") + AdapterName(a);
    return list;
}

} // namespace

SFtdiStatus CFtdiHandle::Send(const std::vector<std::uint8_t>& out)
{
    // Samples already received make room first.
    m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(m_samplesTaken));
    m_samplesTaken = 0;
    std::vector<std::uint8_t> in(out.size());
    const SFtdiStatus status = Transfer(out, in);
    if (status)
        m_samples.insert(m_samples.end(), in.begin(), in.end());
    return status;
}

SFtdiStatus CFtdiHandle::Receive(std::vector<std::uint8_t>& in)
{
    if (m_samples.size() - m_samplesTaken < in.size())
        return {EFtdiError::gone, "fewer samples than bytes sent"};
    std::copy_n(m_samples.begin() + std::ptrdiff_t(m_samplesTaken), in.size(), in.begin());
    m_samplesTaken += in.size();
    return {};
}

std::optional<SFtdiOptions> ParseFtdiOptions(const std::string& text, const std::string& wiringDefault,
                                             std::string& error)
{
    SFtdiOptions options;
    std::string wiringText = wiringDefault.empty() ? "board" : wiringDefault;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view option = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t equals = option.find('=');
        const std::string_view name = option.substr(0, equals);
        const std::string value(equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1));
        if (name == "serial" && !value.empty())
            options.serial = value;
        else if (name == "bus" && !value.empty())
            options.busPath = value;
        else if (name == "wiring" && !value.empty())
            wiringText = value;
        else if (name == "rate") {
            const auto rate = fw::ParseDecimalOrHex(value);
            if (!rate || *rate < 1000 || *rate > 3'000'000) {
                error = Text(NT("opzione ftdi \"%s\": la velocita` va da 1000 a 3000000 byte al secondo, come in "
                                "rate=1000000"),
                             std::string(option).c_str());
                return std::nullopt;
            }
            options.rate = int(*rate);
        } else {
            error = Text(NT("opzione ftdi \"%s\" sconosciuta; usare serial=SERIE, bus=BUS-PORTA[.PORTA...], "
                            "wiring=board|icsp|RIGA o rate=N, come in ftdi:serial=A1B2C3"),
                         std::string(option).c_str());
            return std::nullopt;
        }
    }
    const std::optional<SWiring> wiring = ParseWiring(wiringText, error);
    if (!wiring)
        return std::nullopt;
    options.wiring = *wiring;
    return options;
}

std::unique_ptr<CFtdiPortDevice> CFtdiPortDevice::Open(const SFtdiOptions& options, CFtdiBus& bus,
                                                       std::string& error)
{
    SFtdiStatus status;
    const std::vector<SFtdiAdapter> all = bus.List(status);
    if (!status) {
        error = Text(NT("ftdi: il bus USB non si legge (%s)"), status.detail.c_str());
        return nullptr;
    }
    std::vector<SFtdiAdapter> chosen;
    for (const auto& a : all)
        if ((options.serial.empty() || a.serial == options.serial) &&
            (options.busPath.empty() || a.busPath == options.busPath))
            chosen.push_back(a);
    if (all.empty()) {
        error = fw::Tr(NT("ftdi: nessun adattatore FTDI (FT232R, FT2232H o FT232H) e` collegato; collegarlo (lsusb lo "
                          "mostra come 0403:6001, 0403:6010 o 0403:6014) e riprovare"));
        return nullptr;
    }
    if (chosen.empty()) {
        error = options.serial.empty()
                    ? Text(NT("ftdi: nessun adattatore al posto %s del bus; collegati: %s; sceglierne uno"),
                           options.busPath.c_str(), AdapterList(all).c_str())
                    : Text(NT("ftdi: nessun adattatore con numero di serie %s; collegati: %s; sceglierne uno"),
                           options.serial.c_str(), AdapterList(all).c_str());
        return nullptr;
    }
    if (chosen.size() > 1) {
        const std::string example =
            chosen[0].serial.empty() ? "ftdi:bus=" + chosen[0].busPath : "ftdi:serial=" + chosen[0].serial;
        error = Text(NT("ftdi: %d adattatori sono collegati: %s; sceglierne uno, come in %s"), int(chosen.size()),
                     AdapterList(chosen).c_str(), example.c_str());
        return nullptr;
    }
    const SFtdiAdapter& adapter = chosen[0];
    std::unique_ptr<CFtdiHandle> handle = bus.Open(adapter, status);
    if (handle) {
        std::unique_ptr<CFtdiPortDevice> device(new CFtdiPortDevice(options, adapter, nullptr));
        const std::uint8_t idleLines = device->Lines(std::uint8_t(wiring::kIdle | wiring::kReleaseRb7));
        // The bit mode before the rate: libftdi scales the rate for bit-bang
        // only once bit-bang is on. The idle byte goes out first, so the
        // lines leave their power-on state for idle, not for what D0-D7
        // happened to hold.
        device->m_pgdDriven = false;  // idle lets PGD go
        if ((status = handle->SetLatencyTimer(kLatencyMs)) &&
            (status = handle->SetBitMode(device->OutputMask(false), kFtdiBitmodeSyncBitbang)) &&
            (status = handle->SetBaudRate(options.rate))) {
            device->m_handle = std::move(handle);
            device->Queue(idleLines);
            device->Drain();
            if (device->Failure().empty()) {
                error.clear();
                return device;
            }
            error = device->Failure();
            return nullptr;
        }
    }
    const std::string name = AdapterName(adapter);
    switch (status.error) {
    case EFtdiError::access:
        error = Text(NT("ftdi: %s: permesso negato; la regola udev del pacchetto (70-norvik-ftdi.rules) da` "
                        "all'utente alla postazione questi adattatori: scollegare l'adattatore e ricollegarlo; senza "
                        "il pacchetto, copiare packaging/70-norvik-ftdi.rules in /etc/udev/rules.d/ ed eseguire sudo "
                        "udevadm control --reload"),
                     name.c_str());
        break;
    case EFtdiError::busy:
        error = Text(NT("ftdi: %s: lo tiene un altro programma; chiuderlo (un altro norvik, un terminale su "
                        "/dev/ttyUSB*) e riprovare"),
                     name.c_str());
        break;
    case EFtdiError::gone:
        error = Text(NT("ftdi: %s: scollegato mentre si apriva; ricollegarlo e riprovare"), name.c_str());
        break;
    default:
        error = Text(NT("ftdi: %s: non si imposta (%s); scollegarlo, ricollegarlo e riprovare"), name.c_str(),
                     status.detail.c_str());
    }
    return nullptr;
}

CFtdiPortDevice::CFtdiPortDevice(const SFtdiOptions& options, const SFtdiAdapter& adapter,
                                 std::unique_ptr<CFtdiHandle> handle)
    : m_options(options), m_adapter(adapter), m_handle(std::move(handle))
{
}

CFtdiPortDevice::~CFtdiPortDevice()
{
    // The lines stay driven as the last byte left them (the engine ends
    // idle); a reset bit mode would let them float.
    Drain();
}

std::string CFtdiPortDevice::Name() const { return AdapterName(m_adapter); }

std::uint8_t CFtdiPortDevice::Lines(std::uint8_t value) const { return WiringLines(m_options.wiring, value); }

std::uint8_t CFtdiPortDevice::OutputMask(bool pgdDriven) const
{
    std::uint8_t mask = 0;
    const SWiring& w = m_options.wiring;
    for (const SWiringLine* line : {&w.pgc, &w.vpp, &w.vdd, &w.released, &w.resetPower, &w.idle})
        if (line->Wired())
            mask |= std::uint8_t(1u << line->bit);
    if (pgdDriven || !w.PgdShared())
        mask |= std::uint8_t(1u << w.pgd.bit);
    return mask;
}

void CFtdiPortDevice::Queue(std::uint8_t lines, std::int64_t count)
{
    m_lines = lines;
    m_out.insert(m_out.end(), std::size_t(count), lines);
}

void CFtdiPortDevice::WriteData(std::uint8_t value)
{
    if (m_gone) {
        SetFailure(Failure());
        return;
    }
    const bool driven = !(value & wiring::kReleaseRb7);
    if (m_options.wiring.PgdShared() && driven != m_pgdDriven) {
        // The direction is a control transfer, not a byte of the stream:
        // what is queued goes out first, so the line turns where it should.
        Drain();
        if (const SFtdiStatus status = m_handle->SetBitMode(OutputMask(driven), kFtdiBitmodeSyncBitbang); !status)
            Failed(status, NT("ftdi: %s: il cambio di verso di PGD non e` riuscito (%s); l'adattatore e` stato "
                              "scollegato o non risponde piu`: ricollegarlo e ripetere"));
        m_pgdDriven = driven;
    }
    Queue(Lines(value));
    // The lines going idle end a session: they must reach the chip now.
    if (value & wiring::kIdle)
        Drain();
}

bool CFtdiPortDevice::QueueStatusRead(std::uint8_t* status)
{
    // The sample comes back with the byte after the read: one more byte
    // of the same lines, one period longer at the chip.
    *status = 0;
    Queue(m_lines);
    m_reads.emplace_back(m_sent + std::int64_t(m_out.size()) - 1, status);
    return true;
}

std::uint8_t CFtdiPortDevice::ReadStatus()
{
    if (m_gone) {
        SetFailure(Failure());
        return 0;
    }
    std::uint8_t status = 0;
    QueueStatusRead(&status);
    Flush();
    return status;
}

void CFtdiPortDevice::Sync() { Flush(); }

bool CFtdiPortDevice::TakePause(std::int64_t ns)
{
    if (ns <= 0) {
        // A yield, which on the parallel port spaces the edges by the
        // microsecond of a port access: the standard profile counts on it
        // between a frame and the next command (TDLY2, 1 us). The edge's
        // own byte holds a period already.
        const auto periods = std::int64_t(std::ceil(double(kYieldNs) * m_options.rate / 1e9));
        if (periods > 1)
            Queue(m_lines, periods - 1);
        return true;
    }
    if (ns > kLongestPauseAsBytesNs || m_gone) {
        // The wait starts once the bytes before it are out.
        Drain();
        return false;
    }
    // The last byte holds the lines a period already; whole periods more
    // make the pause at least ns.
    Queue(m_lines, std::int64_t(std::ceil(double(ns) * m_options.rate / 1e9)));
    return true;
}

void CFtdiPortDevice::Send()
{
    if (m_out.empty() || !m_handle)
        return;
    if (!m_gone) {
        ++m_transfers;
        if (const SFtdiStatus status = m_handle->Send(m_out); !status)
            Failed(status, NT("ftdi: %s: la scrittura delle linee non e` riuscita (%s); l'adattatore e` stato "
                              "scollegato o non risponde piu`: ricollegarlo e ripetere"));
    }
    m_sent += std::int64_t(m_out.size());
    m_out.clear();
}

void CFtdiPortDevice::ReceiveThrough(std::int64_t end)
{
    if (end > m_received && !m_gone) {
        m_in.resize(std::size_t(end - m_received));
        if (const SFtdiStatus status = m_handle->Receive(m_in); !status)
            Failed(status, NT("ftdi: %s: la scrittura delle linee non e` riuscita (%s); l'adattatore e` stato "
                              "scollegato o non risponde piu`: ricollegarlo e ripetere"));
    }
    const SWiring& w = m_options.wiring;
    std::size_t answered = 0;
    for (const auto& [index, status] : m_reads) {
        if (index >= end)
            break;
        *status = m_gone ? 0 : WiringStatus(w, m_in[std::size_t(index - m_received)]);
        ++answered;
    }
    m_reads.erase(m_reads.begin(), m_reads.begin() + std::ptrdiff_t(answered));
    m_received = std::max(m_received, end);
}

void CFtdiPortDevice::Flush()
{
    Send();
    if (!m_reads.empty())
        ReceiveThrough(m_reads.back().first + 1);
}

void CFtdiPortDevice::Drain()
{
    Send();
    ReceiveThrough(m_sent);
}

void CFtdiPortDevice::Failed(const SFtdiStatus& status, const char* what)
{
    m_gone = true;
    SetFailure(Text(what, AdapterName(m_adapter).c_str(), status.detail.c_str()));
}
