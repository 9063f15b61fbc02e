// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowProgrammer.h"

#include <utility>

#include "base/Translate.h"

namespace {
SCommandPort g_port;
PartObserver g_observer;

void PartChanged()
{
    if (g_observer)
        g_observer();
}
} // namespace

SCommandPort::SCommandPort(CPortDevice* d, std::string n, SPartChoice p, std::string why)
    : session(d ? std::make_shared<CProgrammerSession>(*d, n, false) : nullptr), name(std::move(n)), part(p),
      unavailable(std::move(why))
{
}

SCommandPort::SCommandPort(CProgrammerSession& s, SPartChoice p)
    : session(&s, [](CProgrammerSession*) {}), name(s.Name()), part(p)
{
}

SCommandPort SetCommandPort(SCommandPort port)
{
    SCommandPort previous = std::exchange(g_port, std::move(port));
    PartChanged();
    return previous;
}

CProgrammerSession* CommandSession() { return g_port.session.get(); }

const std::string& CommandPortName() { return g_port.name; }

const SPartChoice& CommandPortPart() { return g_port.part; }

const std::string& CommandPortUnavailable() { return g_port.unavailable; }

void ChooseCommandPart(SPartChoice part)
{
    g_port.part = part;
    g_port.found.reset();
    PartChanged();
}

void NoteFoundPart(std::optional<SFoundPart> found)
{
    g_port.found = found;
    PartChanged();
}

const std::optional<SFoundPart>& FoundPart() { return g_port.found; }

SFoundPart FoundPartOf(const SPartCheck& check, const SPartDecision& decision)
{
    SFoundPart found;
    found.part = decision.part;
    found.c84OrF84 = decision.c84OrF84;
    found.sizeOpen = decision.sizeOpen || (!check.aliasPairRead && decision.part != EPart::pic16f84a);
    found.revision = F84aRevision(check.deviceId);
    return found;
}

const SPart& PartInUse()
{
    if (g_port.part.autoDetect && g_port.found)
        return PartInfo(g_port.found->part);
    return PartInfo(g_port.part.part);
}

CString PartPaneText()
{
    CString text;
    const SPartChoice& choice = g_port.part;
    if (!choice.autoDetect) {
        text = PartInfo(choice.part).name;
        if (g_port.found && g_port.found->contradicted)
            text = CString::Formatted(fw::Tr(NT("%s (il chip nello zoccolo non lo e`)")), text.str().c_str());
    } else if (!g_port.found) {
        text = fw::Tr(NT("Automatico"));
    } else {
        const SFoundPart& f = *g_port.found;
        const char* c84 = PartInfo(EPart::pic16c84).name;
        const char* f84 = PartInfo(EPart::pic16f84).name;
        const char* f83 = PartInfo(EPart::pic16f83).name;
        if (f.revision)
            text = CString::Formatted(fw::Tr(NT("%s rev %d (automatico)")), PartInfo(f.part).name, *f.revision);
        else if (f.c84OrF84 && f.sizeOpen)
            text = CString::Formatted(fw::Tr(NT("%s, %s o %s (automatico)")), c84, f84, f83);
        else if (f.c84OrF84)
            text = CString::Formatted(fw::Tr(NT("%s o %s (automatico)")), c84, f84);
        else if (f.sizeOpen)
            text = CString::Formatted(fw::Tr(NT("%s o %s (automatico)")), f84, f83);
        else
            text = CString::Formatted(fw::Tr(NT("%s (automatico)")), PartInfo(f.part).name);
    }
    if (!g_port.session)
        text = CString::Formatted(fw::Tr(NT("%s (nessuna porta)")), text.str().c_str());
    return text;
}

PartObserver SetPartObserver(PartObserver observer) { return std::exchange(g_observer, std::move(observer)); }

namespace {

// A menu item's text as a sentence names it: without its access key.
std::string ItemName(const char* italian)
{
    std::string item = fw::Tr(italian);
    std::erase(item, '&');
    if (const size_t tab = item.find('\t'); tab != std::string::npos)
        item.erase(tab);
    return item;
}

} // namespace

SFaceWords WindowFaceWords()
{
    std::string chipMenu = ItemName(NT("&Interfaccia"));
    chipMenu.append(" > ").append(ItemName(NT("C&hip")));
    std::string unprotect(1, '"');
    unprotect.append(ItemName(NT("Rimuovi &protezione..."))).push_back('"');
    std::string chipAuto = chipMenu;
    chipAuto.append(" > ").append(ItemName(NT("&Automatico")));
    return {CommandPortName(), unprotect, CString::Formatted(fw::Tr(NT("la scelta %s")), chipMenu.c_str()).str(),
            chipAuto, fw::Tr(NT("l'immagine"))};
}
