// norvik: the PIC16C84 programmer's window.

#include <cstdio>

#include "app/NorvikApp.h"
#include "framework/Translate.h"
#include "resources/Language.h"
#include "resources/Resource.h"

CNorvikApp theApp;

int main(int argc, char** argv)
{
    InstallNorvikResources();
    if (const std::string badLanguage = InstallProgramLanguage(); !badLanguage.empty())
        std::fprintf(stderr, "norvik: %s\n",
                     CString::Formatted(fw::Tr(kBadLanguageFormat), badLanguage.c_str()).str().c_str());
    return AfxWinMain(argc, argv);
}
