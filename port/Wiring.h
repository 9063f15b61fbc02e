// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our programmer's wiring: what each line of the parallel port does to the
// chip's programming pins.
//
// Data register (written):
//   bit 0  drives RB7 (the chip's data pin) to this level while bit 2 is clear
//   bit 1  RB6, the chip's clock
//   bit 2  releases RB7: the programmer stops driving it
//   bit 3  the programming voltage on MCLR (the chip powered, program/verify mode)
//   bit 4  powers the chip with MCLR held low (in reset)
//   bit 5  marks idle: the chip unpowered
// Status register (read):
//   bit 6  reads RB7 (pin 10, ACK)

#include <cstdint>

namespace wiring {

constexpr std::uint8_t kDataRb7 = 0x01;
constexpr std::uint8_t kClockRb6 = 0x02;
constexpr std::uint8_t kReleaseRb7 = 0x04;
constexpr std::uint8_t kVppOnMclr = 0x08;
constexpr std::uint8_t kPowerMclrLow = 0x10;
constexpr std::uint8_t kIdle = 0x20;

constexpr std::uint8_t kStatusRb7 = 0x40;

} // namespace wiring
