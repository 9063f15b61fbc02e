// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The claim a program makes on the port NORVIK_PORT names, as the
// command-line tool makes it.

#include "devices/PortClaim.h"

inline SSetting PortFromEnvironment() { return ResolveSetting(kPortSetting, std::nullopt, {}); }

class EnvironmentClaim : public CPortClaim {
public:
    EnvironmentClaim() { Open(PortFromEnvironment()); }
};
