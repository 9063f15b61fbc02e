// SPDX-License-Identifier: GPL-3.0-or-later
// Built without libftdi1: there is no USB bus to reach adapters on.

#include "port/FtdiPortDevice.h"

std::unique_ptr<CFtdiBus> LibFtdiBus() { return nullptr; }
