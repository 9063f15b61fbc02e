#pragma once
// The simulated chip's file (NORVIK_PORT=sim:chip=PATH): Norvik's own HEX
// layout, read and written through the image's document, so the file opens
// in Norvik and is saved the same safe way as an image.

#include <string>

#include "sim/SimPortDevice.h"

class CSimChipFile final : public CSimChipStore {
public:
    // A missing file is a blank chip; areas the file lacks stay blank.
    bool Load(const std::string& path, SChipMemory& memory, std::string& cause) override;
    // Writes every area.
    bool Save(const std::string& path, const SChipMemory& memory, std::string& cause) override;
};
