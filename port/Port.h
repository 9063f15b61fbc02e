#pragma once
// The program's only road to the programmer hardware.

#include <string>

#include "port/PortDevice.h"

// Writes the low 8 bits of value to the data register.
void PortWrite(int value);
// 1 when bit 6 of the status register is set, else 0.
int PortReadBit();

// TRUE once a port access has failed since the current device was
// installed: the device reported a failure, or there was no device to
// reach. PortFailure() says which, naming the device and the cause.
bool PortFailed();
std::string PortFailure();
// Forgets an earlier failure at the start of a run, so that a user who
// plugged the cable back in can simply run again; a port still broken
// fails again with a fresh cause.
void ClearPortFailure();

// The device PortWrite and PortReadBit reach. Not owned: the loader (or a
// test) installs it while it holds it and removes it (nullptr) before
// releasing it.
void SetCurrentPortDevice(CPortDevice* device);
CPortDevice* CurrentPortDevice();
