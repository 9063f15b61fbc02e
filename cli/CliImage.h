// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An image as the command-line tool opens and saves it: through the image's
// document, so that a file error and the warning after rejected lines reach
// the user as the window shows them (the tool turns boxes into its lines).

#include "framework/Translate.h"
#include "image/ImageDocument.h"
#include "resources/Texts.h"

class CCliImage : public CImageDocument {
public:
    // The lines the last open rejected: a command that programs or compares
    // refuses such an image unless told to go on.
    std::uint64_t m_rejectedLines = 0;

protected:
    void OnRejectedLines(std::uint64_t count) override
    {
        m_rejectedLines = count;
        FwMessageBox(nullptr, LoadWarningText(count), NT("Warning"), MB_OK);
    }
};
