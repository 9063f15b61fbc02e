// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/CodeProtection.h"

#include "base/Clock.h"
#include "port/Port.h"
#include "programmer/ProgrammingLink.h"

std::optional<SFailure> RemoveCodeProtection(CPortDevice& port, const SPart& part)
{
    CPortBinding binding(port);
    binding.ClearFailure();
    EnterProgramMode();
    PicCommand(kLoadConfiguration, part.disableLoad);
    AdvanceAddress(7);  // 0x2000 -> 0x2007, the configuration word
    auto send = [&](int cmd) {
        if (cmd == kBeginProgramming)
            BeginProgramming(part.programCycleMs);
        else
            PicCommand(cmd, 0);
    };
    for (int cmd : part.disableFirst)
        send(cmd);
    Sleep(10);
    for (int cmd : part.disableSecond)
        send(cmd);
    Sleep(100);
    SetIdleLines();
    std::string failure = PortFailure();
    if (failure.empty())
        return std::nullopt;
    return SFailure{EFailure::portFailed, std::move(failure), {}};
}
