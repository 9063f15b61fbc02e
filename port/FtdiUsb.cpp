// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI adapter's bus through libftdi1 and libusb.

#include <ftdi.h>
#include <libusb.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "port/FtdiPortDevice.h"

namespace {

SFtdiStatus Check(ftdi_context* ftdi, int rc)
{
    if (rc >= 0)
        return {};
    return {EFtdiError::other, ftdi_get_error_string(ftdi)};
}

std::string BusPath(libusb_device* dev)
{
    std::uint8_t ports[8];
    const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
    std::string path = std::to_string(libusb_get_bus_number(dev));
    for (int i = 0; i < n; ++i)
        path.append(i == 0 ? "-" : ".").append(std::to_string(ports[i]));
    return path;
}

// Bytes a write hands libusb at once. libftdi sends a longer write in
// pieces, each submitted when the one before completes, so that a second
// write under way would slip its bytes between them; one piece per write
// keeps the writes in the order sent.
constexpr unsigned kWriteChunk = 1u << 20;

class CLibFtdiHandle : public CFtdiHandle {
public:
    explicit CLibFtdiHandle(ftdi_context* ftdi) : m_ftdi(ftdi) { ftdi_write_data_set_chunksize(m_ftdi, kWriteChunk); }
    ~CLibFtdiHandle() override
    {
        for (SWrite& w : m_writes)
            ftdi_transfer_data_done(w.control);
        ftdi_usb_close(m_ftdi);
        ftdi_free(m_ftdi);
    }
    CLibFtdiHandle(const CLibFtdiHandle&) = delete;
    CLibFtdiHandle& operator=(const CLibFtdiHandle&) = delete;

    SFtdiStatus SetLatencyTimer(int ms) override { return Check(m_ftdi, ftdi_set_latency_timer(m_ftdi, ms)); }
    SFtdiStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) override
    {
        return Gone(ftdi_set_bitmode(m_ftdi, mask, mode));
    }
    SFtdiStatus SetBaudRate(int rate) override { return Check(m_ftdi, ftdi_set_baudrate(m_ftdi, rate)); }

    SFtdiStatus Transfer(const std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& in) override
    {
        // The read is under way while the write goes out: in synchronous
        // mode the adapter stops clocking bytes once its receive buffer is
        // full, so the samples must flow back as the bytes flow in.
        std::vector<std::uint8_t> buffer(out);
        in.assign(out.size(), 0);
        ftdi_transfer_control* read = ftdi_read_data_submit(m_ftdi, in.data(), int(in.size()));
        ftdi_transfer_control* write = ftdi_write_data_submit(m_ftdi, buffer.data(), int(buffer.size()));
        const int wrote = write ? ftdi_transfer_data_done(write) : -1;
        const int got = read ? ftdi_transfer_data_done(read) : -1;
        if (wrote != int(out.size()) || got != int(in.size()))
            return {EFtdiError::gone, "wrote " + std::to_string(wrote) + " of " + std::to_string(out.size()) +
                                          " bytes, read " + std::to_string(got) + ": " + ftdi_get_error_string(m_ftdi)};
        return {};
    }

    SFtdiStatus Send(const std::vector<std::uint8_t>& out) override
    {
        if (out.size() > kWriteChunk)
            return {EFtdiError::other, std::to_string(out.size()) + " bytes in one write"};
        SWrite& w = m_writes.emplace_back();
        w.bytes = out;
        w.end = m_sent += std::int64_t(out.size());
        w.control = ftdi_write_data_submit(m_ftdi, w.bytes.data(), int(w.bytes.size()));
        if (!w.control) {
            m_writes.pop_back();
            return {EFtdiError::gone, std::string("the write was refused: ") + ftdi_get_error_string(m_ftdi)};
        }
        return {};
    }

    SFtdiStatus Receive(std::vector<std::uint8_t>& in) override
    {
        // The writes go on meanwhile: libusb serves them while it waits.
        ftdi_transfer_control* read = ftdi_read_data_submit(m_ftdi, in.data(), int(in.size()));
        const int got = read ? ftdi_transfer_data_done(read) : -1;
        if (got != int(in.size()))
            return {EFtdiError::gone, "read " + std::to_string(got) + " of " + std::to_string(in.size()) +
                                          " samples: " + ftdi_get_error_string(m_ftdi)};
        m_received += std::int64_t(in.size());
        // A write whose every byte was sampled has completed.
        while (!m_writes.empty() && m_writes.front().end <= m_received) {
            const SWrite& w = m_writes.front();
            const int wrote = ftdi_transfer_data_done(w.control);
            const std::size_t size = w.bytes.size();
            m_writes.pop_front();
            if (wrote != int(size))
                return {EFtdiError::gone, "wrote " + std::to_string(wrote) + " of " + std::to_string(size) +
                                              " bytes: " + ftdi_get_error_string(m_ftdi)};
        }
        return {};
    }

private:
    SFtdiStatus Gone(int rc)
    {
        SFtdiStatus s = Check(m_ftdi, rc);
        if (!s)
            s.error = EFtdiError::gone;
        return s;
    }

    ftdi_context* m_ftdi;
    // Writes under way, with their bytes, which must stay put until done,
    // and the count of bytes sent up to their end.
    struct SWrite {
        std::vector<std::uint8_t> bytes;
        std::int64_t end = 0;
        ftdi_transfer_control* control = nullptr;
    };
    std::deque<SWrite> m_writes;
    std::int64_t m_sent = 0, m_received = 0;
};

class CLibFtdiBus : public CFtdiBus {
public:
    std::vector<SFtdiAdapter> List(SFtdiStatus& status) override
    {
        std::vector<SFtdiAdapter> adapters;
        ftdi_context* ftdi = ftdi_new();
        if (!ftdi) {
            status = {EFtdiError::other, "libftdi cannot start"};
            return adapters;
        }
        ftdi_device_list* list = nullptr;
        // 0, 0: libftdi's own FTDI ids (FT232R, FT2232H, FT232H and kin).
        const int n = ftdi_usb_find_all(ftdi, &list, 0, 0);
        if (n < 0)
            status = Check(ftdi, n);
        for (ftdi_device_list* d = list; d; d = d->next) {
            SFtdiAdapter a;
            libusb_device_descriptor desc{};
            libusb_get_device_descriptor(d->dev, &desc);
            a.vendor = desc.idVendor;
            a.product = desc.idProduct;
            a.busPath = BusPath(d->dev);
            char description[128] = "", serial[64] = "";
            // Fails without permission on the device: the serial stays unknown.
            if (ftdi_usb_get_strings(ftdi, d->dev, nullptr, 0, description, sizeof description, serial,
                                     sizeof serial) == 0) {
                a.description = description;
                a.serial = serial;
            }
            adapters.push_back(a);
        }
        ftdi_list_free(&list);
        ftdi_free(ftdi);
        return adapters;
    }

    std::unique_ptr<CFtdiHandle> Open(const SFtdiAdapter& adapter, SFtdiStatus& status) override
    {
        ftdi_context* ftdi = ftdi_new();
        if (!ftdi) {
            status = {EFtdiError::other, "libftdi cannot start"};
            return nullptr;
        }
        ftdi_device_list* list = nullptr;
        ftdi_usb_find_all(ftdi, &list, 0, 0);
        libusb_device* dev = nullptr;
        for (ftdi_device_list* d = list; d; d = d->next)
            if (BusPath(d->dev) == adapter.busPath)
                dev = d->dev;
        status = {EFtdiError::gone, "no longer on the bus"};
        if (dev) {
            // libftdi words every open failure alike; libusb tells a
            // refused permission from the rest.
            libusb_device_handle* probe = nullptr;
            const int rc = libusb_open(dev, &probe);
            if (rc == LIBUSB_ERROR_ACCESS)
                status = {EFtdiError::access, libusb_strerror(libusb_error(rc))};
            else if (rc == LIBUSB_ERROR_NO_DEVICE)
                status = {EFtdiError::gone, libusb_strerror(libusb_error(rc))};
            else {
                if (probe)
                    libusb_close(probe);
                const int open = ftdi_usb_open_dev(ftdi, dev);
                if (open == 0)
                    status = {};
                else
                    // -5: the interface is claimed by another program.
                    status = {open == -5 ? EFtdiError::busy : EFtdiError::other, ftdi_get_error_string(ftdi)};
            }
        }
        ftdi_list_free(&list);
        if (!status) {
            ftdi_free(ftdi);
            return nullptr;
        }
        return std::make_unique<CLibFtdiHandle>(ftdi);
    }
};

} // namespace

std::unique_ptr<CFtdiBus> LibFtdiBus() { return std::make_unique<CLibFtdiBus>(); }
