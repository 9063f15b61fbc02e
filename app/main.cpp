// norvik: the PIC16C84 programmer's window.

#include "app/NorvikApp.h"
#include "resources/Resource.h"

CNorvikApp theApp;

int main(int argc, char** argv)
{
    InstallNorvikResources();
    return AfxWinMain(argc, argv);
}
