#include "ui/CommandPort.h"

#include <utility>

namespace {
CPortDevice* g_device = nullptr;
std::string g_name;
}

CCommandPortBinding::CCommandPortBinding(CPortDevice* device, std::string name)
    : m_previousDevice(g_device), m_previousName(std::exchange(g_name, std::move(name)))
{
    g_device = device;
}

CCommandPortBinding::~CCommandPortBinding()
{
    g_device = m_previousDevice;
    g_name = std::move(m_previousName);
}

CPortDevice* CommandPort() { return g_device; }

const std::string& CommandPortName() { return g_name; }
