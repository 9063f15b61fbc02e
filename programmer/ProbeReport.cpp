// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/ProbeReport.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/Translate.h"

namespace {

// A text in the run's language, formatted as printf formats it.
std::string Line(const char* italianFormat, ...)
{
    const char* format = fw::Tr(italianFormat);
    va_list args, copy;
    va_start(args, italianFormat);
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(size_t(n > 0 ? n : 0) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return buffer.data();
}

} // namespace

const char kChipInSocket[] = NT("un chip nello zoccolo, orientato nel verso giusto?");

SProbeReport DescribeProbe(const SProbeResult& r, const std::string& portName, std::optional<EPart> named)
{
    using EChip = SProbeReport::EChip;
    SProbeReport report;
    report.lines.push_back(Line(NT("Porta: %s"), portName.c_str()));
    if (!r.programmerAnswered) {
        report.lines.push_back(Line(NT("Programmatore: nessuna risposta (la linea di stato valeva %d con RB7 portato "
                                       "alto e %d con RB7 portato basso)"),
                                    r.drivenHigh, r.drivenLow));
        report.problem = fw::Tr(NT("nessun programmatore ha risposto; controllare il cavo, l'alimentazione del "
                                   "programmatore e che NORVIK_PORT nomini la porta a cui e` collegato"));
        return report;
    }
    report.lines.push_back(Line(r.released ? NT("Programmatore: risponde (la linea di stato ha seguito RB7; "
                                                "rilasciato, RB7 vale %d: il programmatore lo tiene alto)")
                                           : NT("Programmatore: risponde (la linea di stato ha seguito RB7; "
                                                "rilasciato, RB7 vale %d)"),
                                r.released));

    const bool pullsHigh = r.released != 0;
    if (r.AllZero() && !pullsHigh) {
        report.chip = EChip::none;
        report.lines.push_back(Line(NT("Chip: nessuna risposta (ogni word letta valeva 0000, anche a 0x2006), o un "
                                       "PIC16F84 o PIC16F83 protetto con ID word e configuration word 0000; la prova "
                                       "non distingue i due casi")));
        report.problem = Line(NT("nessun chip ha risposto; c'e` %s"), fw::Tr(kChipInSocket));
        return report;
    }
    report.chip = r.AllOnes() ? (pullsHigh ? EChip::blankOrEmpty : EChip::blank) : EChip::present;
    if (report.chip == EChip::blankOrEmpty)
        report.lines.push_back(Line(NT("Chip: ogni word letta valeva 3FFF: un chip vergine, o uno zoccolo vuoto su "
                                       "questo programmatore, che tiene alta la linea; la prova non distingue i due "
                                       "casi")));
    else
        report.lines.push_back(Line(r.AllOnes() ? NT("Chip: presente (vergine: ogni word letta valeva 3FFF)")
                                                : NT("Chip: presente")));
    // The chip's own word names it where it can; the part named decodes.
    report.revision = F84aRevision(r.deviceId);
    if (report.revision)
        report.lines.push_back(
            Line(NT("Modello: PIC16F84A, revisione %d (device ID %04X)"), *report.revision, unsigned(r.deviceId)));
    else
        report.lines.push_back(Line(NT("Modello: PIC16C84, PIC16F84 o PIC16F83 (nessun device ID)")));
    // A configuration word with bits clear that a PIC16C84 reads as 1 is an
    // F8x part's.
    report.part = &PartInfo(named                                                  ? *named
                            : report.revision                                      ? EPart::pic16f84a
                            : PartInfo(EPart::pic16c84).ConfigImpossible(r.config) ? EPart::pic16f84
                                                                                   : kDefaultPart);
    report.lines.push_back(Line(NT("Configuration word: %04X: %s (come su un %s)"), unsigned(r.config),
                                DescribeConfig(*report.part, r.config).c_str(), report.part->name));
    report.lines.push_back(Line(NT("ID words: %04X %04X %04X %04X"), unsigned(r.id[0]), unsigned(r.id[1]),
                                unsigned(r.id[2]), unsigned(r.id[3])));
    return report;
}
