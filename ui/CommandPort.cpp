#include "ui/CommandPort.h"

namespace {
CPortDevice* g_commandPort = nullptr;
}

CCommandPortBinding::CCommandPortBinding(CPortDevice* device) : m_previous(g_commandPort) { g_commandPort = device; }

CCommandPortBinding::~CCommandPortBinding() { g_commandPort = m_previous; }

CPortDevice* CommandPort() { return g_commandPort; }
