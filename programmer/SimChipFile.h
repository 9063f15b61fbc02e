#pragma once
// The simulated chip's file (NORVIK_PORT=sim:chip=PATH): Norvik's own HEX
// layout, read and written through the image's document, so the file opens
// in Norvik and is saved the same safe way as an image.

#include <string>

#include "sim/SimPortDevice.h"

class CSimChipFile final : public CSimChipStore {
public:
    // A missing file is a blank chip, and so is an empty one; areas the file
    // lacks stay blank. A file with a line that is not a valid HEX record is
    // not a chip image: it is refused and left as it is.
    bool Load(const std::string& path, SChipMemory& memory, std::string& cause) override;
    // Writes every area.
    bool Save(const std::string& path, const SChipMemory& memory, std::string& cause) override;
};
