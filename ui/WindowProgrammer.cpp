// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowProgrammer.h"

#include <utility>

namespace {
SCommandPort g_port;
}

SCommandPort::SCommandPort(CPortDevice* d, std::string n, SPartChoice p, std::string why)
    : session(d ? std::make_shared<CProgrammerSession>(*d, n, false) : nullptr), name(std::move(n)), part(p),
      unavailable(std::move(why))
{
}

SCommandPort::SCommandPort(CProgrammerSession& s, SPartChoice p)
    : session(&s, [](CProgrammerSession*) {}), name(s.Name()), part(p)
{
}

SCommandPort SetCommandPort(SCommandPort port) { return std::exchange(g_port, std::move(port)); }

CProgrammerSession* CommandSession() { return g_port.session.get(); }

const std::string& CommandPortName() { return g_port.name; }

const SPartChoice& CommandPortPart() { return g_port.part; }

const std::string& CommandPortUnavailable() { return g_port.unavailable; }
