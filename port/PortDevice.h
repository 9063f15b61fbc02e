#pragma once
// A parallel-port device: the two registers the programmer uses. Each
// implementation is one small file (ppdev, direct I/O, the simulator).
// Calls are one register access each, carried out at once.

#include <cstdint>

class CPortDevice {
public:
    virtual ~CPortDevice() = default;

    // Data register: the eight output lines D0-D7.
    virtual void WriteData(std::uint8_t value) = 0;
    // Status register; the programmer reads bit 6 (0x40), the chip's data line.
    virtual std::uint8_t ReadStatus() = 0;
};
