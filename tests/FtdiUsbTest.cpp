// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI adapter through the real libftdi and libusb, against an FT232R
// that umockdev puts on a test bed in this process: its usbdevfs requests
// are answered here, the bulk bytes put out on eight emulated pins and
// sampled back one byte late, as a synchronous bit-bang FT232R does. The
// board behind the pins is a bare programmer without a socket: ACK (D6)
// follows RB7 (D0) while the board drives it (D2 low), and its pull-up
// holds it high when released. Runs under umockdev-wrapper.

#include <umockdev.h>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "port/FtdiPortDevice.h"
#include "port/Port.h"
#include "programmer/Probe.h"
#include "programmer/ProgrammingLink.h"

namespace {

// The FT232R's descriptors: device (0403:6001, bcdDevice 0600, strings 1-3)
// and one configuration with one vendor interface and two bulk endpoints.
const std::uint8_t kDescriptors[] = {
    18, 1, 0x00, 0x02, 0, 0, 0, 8, 0x03, 0x04, 0x01, 0x60, 0x00, 0x06, 1, 2, 3, 1,
    9, 2, 32, 0, 1, 1, 0, 0x80, 45,
    9, 4, 0, 0, 2, 0xFF, 0xFF, 0xFF, 2,
    7, 5, 0x81, 2, 64, 0, 0,
    7, 5, 0x02, 2, 64, 0, 0,
};
const char* const kStrings[] = {"FTDI", "FT232R USB UART", "A1B2C3"};

class CEmulatedFt232r {
public:
    std::vector<std::uint8_t> Pins()
    {
        std::lock_guard lock(m_mutex);
        return m_pins;
    }
    std::uint8_t Mask()
    {
        std::lock_guard lock(m_mutex);
        return m_mask;
    }

    static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
    {
        static_cast<CEmulatedFt232r*>(self)->Handle(client);
        return TRUE;
    }

private:
    std::uint8_t Sample() const
    {
        std::uint8_t s = std::uint8_t((m_latch & m_mask) | ~m_mask);
        const bool driven = (m_mask & 0x01) && !(m_latch & 0x04);
        if (!(m_mask & 0x40) && driven && !(m_latch & 0x01))
            s = std::uint8_t(s & ~0x40);
        return s;
    }

    void Control(std::uint8_t* setup, int length)
    {
        const std::uint8_t request = setup[1];
        const unsigned value = setup[2] | setup[3] << 8;
        std::uint8_t* data = setup + 8;
        if ((setup[0] & 0x80) && request == 0x06 && value >> 8 == 0x03) {  // a string descriptor
            const unsigned index = value & 0xFF;
            std::vector<std::uint8_t> d{0, 3};
            if (index == 0)
                d.insert(d.end(), {0x09, 0x04});
            else if (index <= 3)
                for (const char* c = kStrings[index - 1]; *c; ++c)
                    d.insert(d.end(), {std::uint8_t(*c), 0});
            d[0] = std::uint8_t(d.size());
            std::memcpy(data, d.data(), std::min<std::size_t>(d.size(), std::size_t(length)));
        } else if (request == 0x0B) {  // set bit mode: mask, then mode
            m_mask = std::uint8_t(value & 0xFF);
        } else if (request == 0x0A) {  // get latency
            data[0] = 1;
        }
    }

    void Handle(UMockdevIoctlClient* client)
    {
        const gulong request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        std::lock_guard lock(m_mutex);
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            const guint32 caps = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            std::memcpy(umockdev_ioctl_data_resolve(arg, 0, sizeof caps, nullptr)->data, &caps, sizeof caps);
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        }
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE:
        case USBDEVFS_SETCONFIGURATION:
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        case USBDEVFS_SUBMITURB: {
            UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
            auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
            std::uint8_t* buffer =
                umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer), urb->buffer_length, nullptr)->data;
            urb->status = 0;
            urb->actual_length = urb->buffer_length;
            if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
                Control(buffer, urb->buffer_length - 8);
                urb->actual_length = urb->buffer_length - 8;
            } else if (urb->endpoint == 0x02) {
                // Synchronous bit-bang: the pins are sampled, then the byte goes out.
                for (int i = 0; i < urb->buffer_length; ++i) {
                    m_samples.push_back(Sample());
                    m_latch = buffer[i];
                    m_pins.push_back(buffer[i]);
                }
            } else {
                // Each 64-byte packet begins with the two modem status bytes.
                int n = 0;
                do {
                    if (n % 64 == 0) {
                        buffer[n++] = 0x01;
                        buffer[n++] = 0x60;
                        continue;
                    }
                    buffer[n++] = m_samples.front();
                    m_samples.pop_front();
                } while (n < urb->buffer_length && !m_samples.empty());
                urb->actual_length = n;
            }
            g_object_ref(urbData);
            m_reapable.push_back(urbData);
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        }
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: {
            if (m_reapable.empty()) {
                umockdev_ioctl_client_complete(client, -1, EAGAIN);
                return;
            }
            UMockdevIoctlData* urb = m_reapable.front();
            m_reapable.pop_front();
            umockdev_ioctl_data_set_ptr(umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr), 0, urb);
            umockdev_ioctl_client_complete(client, 0, 0);
            g_object_unref(urb);
            return;
        }
        default:  // no kernel driver to let go of, nothing else to do
            umockdev_ioctl_client_complete(client, -1, request == USBDEVFS_IOCTL || request == USBDEVFS_GETDRIVER
                                                           ? ENODATA
                                                           : ENOTTY);
        }
    }

    std::mutex m_mutex;
    std::uint8_t m_latch = 0, m_mask = 0;
    std::vector<std::uint8_t> m_pins;
    std::deque<std::uint8_t> m_samples;
    std::deque<UMockdevIoctlData*> m_reapable;
};

class FtdiUsb : public testing::Test {
protected:
    void SetUp() override
    {
        m_bed = umockdev_testbed_new();
        std::string hex;
        for (const std::uint8_t b : kDescriptors) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", b);
            hex += two;
        }
        const std::string device = "P: /devices/usb1/1-2\nN: bus/usb/001/002\n"
                                   "E: DEVNAME=/dev/bus/usb/001/002\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\n"
                                   "E: BUSNUM=001\nE: DEVNUM=002\n"
                                   "A: idVendor=0403\nA: idProduct=6001\nA: busnum=1\nA: devnum=2\nA: speed=12\n"
                                   "A: bcdDevice=0600\nA: bConfigurationValue=1\nA: bNumConfigurations=1\n"
                                   "A: manufacturer=FTDI\nA: product=FT232R USB UART\nA: serial=A1B2C3\n"
                                   "H: descriptors=" + hex + "\n";
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(m_bed, device.c_str(), &error)) << error->message;
        // The handler's signals come in the context current at attach time,
        // which a thread of its own keeps turning.
        m_context = g_main_context_new();
        g_main_context_push_thread_default(m_context);
        m_handler = umockdev_ioctl_base_new();
        g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(CEmulatedFt232r::OnIoctl), &m_chip);
        const bool attached = umockdev_testbed_attach_ioctl(m_bed, "/dev/bus/usb/001/002", m_handler, &error);
        g_main_context_pop_thread_default(m_context);
        ASSERT_TRUE(attached) << error->message;
        m_loop = std::thread([this] {
            while (!m_stop)
                g_main_context_iteration(m_context, TRUE);
        });
    }
    void TearDown() override
    {
        m_stop = true;
        g_main_context_wakeup(m_context);
        if (m_loop.joinable())
            m_loop.join();
        if (m_handler)
            g_object_unref(m_handler);
        if (m_bed)
            g_object_unref(m_bed);
        if (m_context)
            g_main_context_unref(m_context);
    }

    CEmulatedFt232r m_chip;

private:
    UMockdevTestbed* m_bed = nullptr;
    UMockdevIoctlBase* m_handler = nullptr;
    GMainContext* m_context = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_loop;
};

// The link's bytes for one bit: clock high with the data, then low.
void Bit(std::vector<std::uint8_t>& bytes, int bit)
{
    bytes.push_back(std::uint8_t(0x0A | bit));
    bytes.push_back(std::uint8_t(0x08 | bit));
}

std::vector<std::uint8_t> Folded(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> folded;
    for (const std::uint8_t b : bytes)
        if (folded.empty() || folded.back() != b)
            folded.push_back(b);
    return folded;
}

TEST_F(FtdiUsb, OpensProbesAndWritesThroughLibftdi)
{
    const std::unique_ptr<CFtdiBus> bus = LibFtdiBus();
    ASSERT_TRUE(bus);
    SFtdiStatus status;
    const std::vector<SFtdiAdapter> adapters = bus->List(status);
    ASSERT_TRUE(status) << status.detail;
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].serial, "A1B2C3");
    EXPECT_EQ(adapters[0].description, "FT232R USB UART");
    EXPECT_EQ(adapters[0].busPath, "1-2");

    std::string error;
    const auto options = ParseFtdiOptions("serial=A1B2C3", "", error);
    ASSERT_TRUE(options) << error;
    std::unique_ptr<CFtdiPortDevice> device = CFtdiPortDevice::Open(*options, *bus, error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(m_chip.Mask(), 0x3F) << "D0-D5 outputs, ACK on D6 an input";
    EXPECT_EQ(m_chip.Pins(), std::vector<std::uint8_t>{0x24}) << "the lines idle first";

    // No chip in the socket: the line follows RB7 and the pull-up holds it
    // high released, so every word reads 3FFF.
    const SProbeResult probe = ProbeProgrammer(*device);
    EXPECT_EQ(probe.portFailure, "");
    EXPECT_TRUE(probe.programmerAnswered);
    EXPECT_EQ(probe.drivenHigh, 1);
    EXPECT_EQ(probe.drivenLow, 0);
    EXPECT_EQ(probe.released, 1);
    EXPECT_TRUE(probe.AllOnes());
    EXPECT_EQ(m_chip.Pins().back(), 0x24) << "idle after the probe";

    // A Load Data of 0x1234 reaches the pins bit by bit.
    const std::size_t before = m_chip.Pins().size();
    {
        CPortBinding binding(*device);
        EnterProgramMode();
        PicCommand(kLoadData, 0x1234);
        SetIdleLines();
        EXPECT_FALSE(PortFailed()) << PortFailure();
    }
    std::vector<std::uint8_t> expected{0x24, 0x10, 0x08};
    for (int i = 0; i < 6; ++i)
        Bit(expected, (kLoadData >> i) & 1);
    expected.push_back(0x0C);
    for (int i = 0; i < 16; ++i)
        Bit(expected, ((0x1234u << 1) >> i) & 1);
    expected.push_back(0x24);
    const std::vector<std::uint8_t> pins = m_chip.Pins();
    EXPECT_EQ(Folded(std::vector<std::uint8_t>(pins.begin() + long(before) - 1, pins.end())), Folded(expected));
}

} // namespace
