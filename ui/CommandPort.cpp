#include "ui/CommandPort.h"

#include <utility>

namespace {
CPortDevice* g_commandPort = nullptr;
}

CPortDevice* SetCommandPort(CPortDevice* device) { return std::exchange(g_commandPort, device); }

CPortDevice* CommandPort() { return g_commandPort; }
