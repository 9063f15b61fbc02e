// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial number put into an image before it is written, so that every
// chip of a batch carries its own, and the checksum a log records.
//
// Where the number goes:
//   id             its 16 bits in the low 4 bits of the four ID words, most
//                  significant nibble first; each word's upper bits are kept
//   data:ADDR[:N]  N bytes (default 2) of the data EEPROM from ADDR, most
//                  significant first
//   prog:ADDR[:N]  N RETLW instructions (0x34kk, one byte each, default 2)
//                  in program memory from ADDR, most significant first, the
//                  way firmware reads a table with a computed jump

#include <cstdint>
#include <optional>
#include <string>

#include "image/DeviceImage.h"
#include "programmer/Parts.h"

struct SSerialPlace {
    enum class EKind { id, data, prog };
    EKind kind = EKind::id;
    unsigned address = 0;  // data: the first byte; prog: the first word
    int bytes = 2;         // data and prog: how many, 1 to 8; id: always 2

    // The largest number the place holds.
    std::uint64_t Largest() const;
    // "id", "data:0x10:2", "prog:0x3F0:2": as ParseSerialPlace takes it.
    std::string Describe() const;
};

// Parses --serial-at's value; on failure nothing, with the cause in `error`
// (what is wrong and what is taken).
std::optional<SSerialPlace> ParseSerialPlace(const std::string& text, std::string& error);

// Checks that the place fits the part and leaves alone every word the file
// gives (a program word that is not 3FFF, an EEPROM byte that is not FF);
// returns the cause, empty when it does.
std::string CheckSerialPlace(const SSerialPlace& place, const SPart& part, const CDeviceImage& image);

// Puts `number` into the image at the place; the caller has checked that
// it fits (number <= place.Largest()).
void PutSerial(CDeviceImage& image, const SSerialPlace& place, std::uint64_t number);

// The blocks the place lies in, added to those a write selects.
bool SerialInProgram(const SSerialPlace& place);
bool SerialInData(const SSerialPlace& place);
bool SerialInId(const SSerialPlace& place);

// The checksum of a write: the 16-bit sum of the part's program words and
// the configuration word, 14 bits each, as they are written.
WORD ImageChecksum(const CDeviceImage& image, const SPart& part);
