// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A document that holds a device image and keeps it in a HEX file, through
// the framework's open and save sequences (and their safe replace of the
// file). What a face tells the user about rejected lines is its own.

#include "framework/CDocument.h"
#include "image/HexFile.h"

class CImageDocument : public CDocument, public CDeviceImage {
public:
    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    void ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT prompt) override;

    // The layout the next saves write.
    EHexSaveFormat m_eSaveFormat = EHexSaveFormat::inhx32;
    // What a save writes; every word unless a command narrows it.
    SHexSelection m_saveSelection;
    // The lines the last open rejected: what is left is not the file's
    // image, and programming it needs a word from the user.
    std::uint64_t m_rejectedLines = 0;

protected:
    // After a read that rejected `count` lines (at least one).
    virtual void OnRejectedLines(std::uint64_t count) { (void)count; }
};
