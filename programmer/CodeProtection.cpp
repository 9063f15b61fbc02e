// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/CodeProtection.h"

#include "framework/Clock.h"
#include "port/Port.h"
#include "programmer/SerialLink.h"

std::string RemoveCodeProtection(CPortDevice& port)
{
    CPortBinding binding(port);
    binding.ClearFailure();
    EnterProgramMode();
    PicCommand(kLoadConfiguration, 0x3FF0);
    AdvanceAddress(7);  // 0x2000 -> 0x2007, the configuration word
    PicCommand(kCodeProtectStep1, 0);
    PicCommand(kCodeProtectStep7, 0);
    PicCommand(kBeginProgramming, 0);
    Sleep(10);
    PicCommand(kCodeProtectStep1, 0);
    PicCommand(kCodeProtectStep7, 0);
    Sleep(100);
    SetIdleLines();
    return PortFailure();
}
