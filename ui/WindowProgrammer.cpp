// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowProgrammer.h"

#include <utility>

namespace {
SCommandPort g_port;
}

SCommandPort SetCommandPort(SCommandPort port) { return std::exchange(g_port, std::move(port)); }

CPortDevice* CommandPort() { return g_port.device; }

const std::string& CommandPortName() { return g_port.name; }

const SPartChoice& CommandPortPart() { return g_port.part; }

const std::string& CommandPortUnavailable() { return g_port.unavailable; }
