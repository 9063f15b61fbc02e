// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An image as the command-line tool opens and saves it: through the image's
// document, so that a file error and the warning after rejected lines reach
// the user as the window shows them (the tool turns boxes into its lines).

#include "base/Translate.h"
#include "document/ImageDocument.h"
#include "resources/Texts.h"

class CCliImage : public CImageDocument {
protected:
    void OnRejectedLines(std::uint64_t count) override
    {
        FwMessageBox(nullptr, LoadWarningText(count), NT("Warning"), MB_OK);
    }
};
