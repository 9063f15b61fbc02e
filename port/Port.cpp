#include "port/Port.h"

#include <string>

#include "framework/Trace.h"
#include "port/Wiring.h"

namespace {
CPortDevice* g_device = nullptr;
bool g_accessWithoutDevice = false;
}

void SetCurrentPortDevice(CPortDevice* device)
{
    g_device = device;
    g_accessWithoutDevice = false;
}
CPortDevice* CurrentPortDevice() { return g_device; }

void PortWrite(int value)
{
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    fw::TraceWrite(byte);
    if (g_device)
        g_device->WriteData(byte);
    else
        g_accessWithoutDevice = true;
}

int PortReadBit()
{
    if (!g_device)
        g_accessWithoutDevice = true;
    const int bit = g_device && (g_device->ReadStatus() & wiring::kStatusRb7) ? 1 : 0;
    fw::TraceRead(bit);
    return bit;
}

bool PortFailed() { return g_accessWithoutDevice || (g_device && !g_device->Failure().empty()); }

void ClearPortFailure()
{
    g_accessWithoutDevice = false;
    if (g_device)
        g_device->ClearFailure();
}

std::string PortFailure()
{
    if (g_device && !g_device->Failure().empty())
        return g_device->Failure();
    return g_accessWithoutDevice ? "no parallel port is open" : "";
}
