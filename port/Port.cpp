#include "port/Port.h"

#include "framework/Trace.h"
#include "port/Wiring.h"

namespace {
CPortDevice* g_device = nullptr;
}

void SetCurrentPortDevice(CPortDevice* device) { g_device = device; }
CPortDevice* CurrentPortDevice() { return g_device; }

void PortWrite(int value)
{
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    fw::TraceWrite(byte);
    if (g_device)
        g_device->WriteData(byte);
}

int PortReadBit()
{
    const int bit = g_device && (g_device->ReadStatus() & wiring::kStatusRb7) ? 1 : 0;
    fw::TraceRead(bit);
    return bit;
}
