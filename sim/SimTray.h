// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated programmer's tray (NORVIK_PORT=sim:tray=DIR:N,swap=MS): N
// chips put into the socket one after another, as an operator at a
// production station would. Chip k (from 1) is kept in DIR/chip-k.hex.
//
// Chip 1 sits in the socket from the start. A chip is taken out once the
// lines have stayed idle for the swap time after it was programmed; the
// next goes in the swap time later, once the programmer has powered the
// empty socket (as an operator waits for the station to see the chip
// gone), and again only while the lines are idle. After the N-th the socket
// stays empty. Only the timing lives here; the device loads and saves the
// chips.

#include <cstdint>
#include <string>

class CSimTray {
public:
    CSimTray(std::string dir, int chips, std::int64_t swapNs);

    enum class EChange { none, takenOut, putIn };
    // What happens in the socket by `nowNs`: `idle` tells whether the lines
    // are idle, since `idleSinceNs`; `programmed`, whether the chip in the
    // socket changed since it went in. One change a call.
    EChange Step(std::int64_t nowNs, bool idle, std::int64_t idleSinceNs, bool programmed);
    // The programmer powered the socket while it was empty.
    void PoweredEmpty() { m_seenEmpty = true; }

    // The chip in the socket, from 1; 0 while the socket is empty.
    int Current() const { return m_inSocket ? m_chip : 0; }
    int Chips() const { return m_chips; }
    // DIR/chip-k.hex.
    std::string ChipPath(int chip) const;

private:
    std::string m_dir;
    int m_chips;
    std::int64_t m_swapNs;
    int m_chip = 1;           // in the socket, or the next to go in
    bool m_inSocket;
    bool m_seenEmpty = false;
    std::int64_t m_outNs = 0; // when the last chip was taken out
};
