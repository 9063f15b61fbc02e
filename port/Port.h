#pragma once
// The program's only road to the programmer hardware.

#include "port/PortDevice.h"

// Writes the low 8 bits of value to the data register.
void PortWrite(int value);
// 1 when bit 6 of the status register is set, else 0.
int PortReadBit();

// The device PortWrite and PortReadBit reach. Not owned: the loader (or a
// test) installs it while it holds it and removes it (nullptr) before
// releasing it.
void SetCurrentPortDevice(CPortDevice* device);
CPortDevice* CurrentPortDevice();
