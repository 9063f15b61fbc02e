// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer's signals and how a device's lines carry them.
//
// The link writes the signals as one byte in the bits of our parallel-port
// board, whose data register they drive directly:
//   bit 0  drives RB7 (the chip's data pin) to this level while bit 2 is clear
//   bit 1  RB6, the chip's clock
//   bit 2  releases RB7: the programmer stops driving it
//   bit 3  the programming voltage on MCLR (the chip powered, program/verify mode)
//   bit 4  powers the chip with MCLR held low (in reset)
//   bit 5  marks idle: the chip unpowered
// and reads RB7 as status bit 6 (pin 10, ACK).
//
// A device is given a wiring row that says which of its lines carries each
// signal, and with which polarity; the board's row is the default, under
// which a device's register takes the link's byte unchanged.

#include <cstdint>
#include <optional>
#include <string>

namespace wiring {

constexpr std::uint8_t kDataRb7 = 0x01;
constexpr std::uint8_t kClockRb6 = 0x02;
constexpr std::uint8_t kReleaseRb7 = 0x04;
constexpr std::uint8_t kVppOnMclr = 0x08;
constexpr std::uint8_t kPowerMclrLow = 0x10;
constexpr std::uint8_t kIdle = 0x20;

constexpr std::uint8_t kStatusRb7 = 0x40;

} // namespace wiring

// One signal on one of a device's lines, with its polarity.
struct SWiringLine {
    int bit = -1;          // line 0-7; -1: not wired
    bool activeLow = false;
    bool Wired() const { return bit >= 0; }
    bool operator==(const SWiringLine&) const = default;
};

// What each programmer signal is wired to. PGD in may share PGD's line on a
// device whose lines turn input (an FTDI adapter): the line then turns input
// while the chip drives PGD; on a parallel port PGD in is a status line. The
// board's own lines (PGD released, power with MCLR low, idle) are for a
// board built for the parallel port.
struct SWiring {
    SWiringLine pgc, pgd, pgdIn, vpp, vdd;
    SWiringLine released, resetPower, idle;

    bool PgdShared() const { return pgdIn.bit == pgd.bit; }
    bool operator==(const SWiring&) const = default;
};

// "board" (the parallel-port board: D0-D5 as the link's bits 0-5, its ACK
// read as line 6) or "icsp" (a plain ICSP header: PGD on line 0 both ways,
// PGC 1, the Vpp switch on 2, the Vdd switch on 4, which powers the chip
// while line 4 is low); or a row written out, signals separated by '/':
// pgc:1/pgd:0/pgdin:0/vpp:2/vdd:!4 ("!" active low; released:, resetpower:,
// idle: for a board's own lines). Null with the cause when the text is not
// a wiring.
std::optional<SWiring> ParseWiring(const std::string& text, std::string& error);

// The board's row, every device's default.
const SWiring& BoardWiring();

// The device's output lines for the link's byte: each wired signal at its
// level and polarity, the supplies off while idle.
std::uint8_t WiringLines(const SWiring& wiring, std::uint8_t link);
// The link's status byte (RB7 as bit 6) for a sample of the device's lines.
std::uint8_t WiringStatus(const SWiring& wiring, std::uint8_t sample);
