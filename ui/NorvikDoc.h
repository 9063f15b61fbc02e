// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's document: the device image of one chip, kept in a HEX file,
// and the "Interfaccia" menu's commands that move it to and from the chip.

#include <cstdint>
#include <string>

#include "document/ImageDocument.h"
#include "image/MemoryMap.h"

// A view update that shows one word of the image (a difference a compare
// listed): the dump scrolls to it and marks it.
enum : LPARAM { kHintShowWord = 1 };
class CShowWordHint : public CObject {
public:
    CShowWordHint(memmap::ESection b, int i) : block(b), index(i) {}
    memmap::ESection block;
    int index;
};

class CNorvikDoc : public CImageDocument {
public:
    CNorvikDoc() = default;
    ~CNorvikDoc() override = default;

    // Commands of the "Interfaccia" menu (ProgrammerCommands.cpp).
    void OnWrite();
    void OnRead();
    void OnRemoveProtection();
    void OnErase();
    // "Rileva chip" (DetectCommand.cpp).
    void OnDetect();
    // The chip against the image, and against an erased chip: the
    // differences listed in the compare window (ProgrammerCommands.cpp).
    void OnVerify();
    void OnBlankCheck();

    // Notes which file is being read, for the warning.
    BOOL OnOpenDocument(LPCTSTR path) override;

    DECLARE_MESSAGE_MAP()

protected:
    // The "Warning" box: the count, the file, and whether anything of it
    // made it into the image.
    void OnRejectedLines(std::uint64_t count) override;

private:
    std::string m_strLoading;  // the file being opened
};
