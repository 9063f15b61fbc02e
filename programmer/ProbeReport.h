// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the probe found, in words: the lines the command-line tool's probe
// prints and the window's "Rileva chip" box shows, and the verdict at their
// end. Both faces word the same finding the same way.

#include <optional>
#include <string>
#include <vector>

#include "programmer/Parts.h"
#include "programmer/Probe.h"

// What to check when no chip answered, after "is there ".
extern const char kChipInSocket[];  // "un chip nello zoccolo, orientato nel verso giusto?"

struct SProbeReport {
    // What the socket showed. blankOrEmpty: every word read 3FFF on a
    // programmer that holds the line high, where an empty socket reads so.
    enum class EChip { noProgrammer, none, blankOrEmpty, blank, present } chip = EChip::noProgrammer;
    // "Porta: ...", "Programmatore: ...", "Chip: ...", "Modello: ...",
    // "Configuration word: ...", "ID words: ...", in the run's language.
    std::vector<std::string> lines;
    // The closing complaint when nothing or no chip answered, as the tool
    // says it after "norvik-cli: "; empty otherwise.
    std::string problem;
    // The part the configuration word was decoded for: the part named, else
    // the one the chip's words name (the PIC16F84A's device ID; a bit a
    // PIC16C84 reads as 1 clear: a PIC16F84), else the default. Null when
    // no chip answered.
    const SPart* part = nullptr;
    std::optional<int> revision;  // a PIC16F84A's, from its device ID
};

// `named`: the part the user named, if any.
SProbeReport DescribeProbe(const SProbeResult& probe, const std::string& portName, std::optional<EPart> named);
