#pragma once
// Removes the chip's code protection with Microchip's disable sequence,
// which erases the whole program memory and data EEPROM.

void RemoveCodeProtection();
