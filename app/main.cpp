// SPDX-License-Identifier: GPL-3.0-or-later
// norvik: the PIC16C84 programmer's window.

#include <cstdio>

#include "app/NorvikApp.h"
#include "base/Translate.h"
#include "resources/Language.h"
#include "resources/Resource.h"

int main(int argc, char** argv)
{
    InstallNorvikResources();
    if (const std::string badLanguage = InstallProgramLanguage(); !badLanguage.empty())
        std::fprintf(stderr, "norvik: %s\n",
                     CString::Formatted(fw::Tr(kBadLanguageFormat), badLanguage.c_str()).str().c_str());
    // Answered before the application object exists, which claims the port
    // as it starts, and before Qt looks for a display.
    if (const std::optional<int> status = RunLoneOption(argc, argv))
        return *status;
    CNorvikApp theApp;
    return AfxWinMain(argc, argv);
}
