// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated chip's file (NORVIK_PORT=sim:chip=PATH): Norvik's own HEX
// layout, read and written as an image's HEX file is, so the file opens
// in Norvik and is saved the same safe way as an image. While a device
// holds it, the file is locked against every other device, in this process
// or another.

#include <string>

#include "sim/SimPortDevice.h"

class CSimChipFile final : public CSimChipStore {
public:
    CSimChipFile() = default;
    // Lets go of the lock.
    ~CSimChipFile() override;
    CSimChipFile(const CSimChipFile&) = delete;
    CSimChipFile& operator=(const CSimChipFile&) = delete;

    // Locks PATH.lock, beside the file a save replaces; refused at once
    // while another device holds it. A process that could not replace the
    // file anyway (its directory is not writable for it) runs without the
    // lock: its saves fail and are told, so it overwrites nobody's chip.
    bool Claim(const std::string& path, std::string& cause) override;
    // A missing file is a blank chip, and so is an empty one; areas the file
    // lacks stay blank. A file with a line that is not a valid HEX record is
    // not a chip image: it is refused and left as it is.
    bool Load(const std::string& path, SChipMemory& memory, std::string& cause) override;
    // Writes every area.
    bool Save(const std::string& path, const SChipMemory& memory, std::string& cause) override;

private:
    int m_lockFd = -1;
    std::string m_lockPath;
};
