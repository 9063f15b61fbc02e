#pragma once
// Removes the chip's code protection with Microchip's disable sequence,
// which erases the whole program memory and data EEPROM.

void RemoveCodeProtection();

// The confirmation asked before the sequence.
extern const char kUnprotectQuestion[];
