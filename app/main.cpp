// norvik: the PIC16C84 programmer's window.

#include "app/NorvikApp.h"
#include "resources/Resource.h"

int main(int argc, char** argv)
{
    InstallNorvikResources();
    // Answered before the application object exists: its loader claims the
    // port as it is made, and Qt wants a display.
    if (const std::optional<int> status = RunLoneOption(argc, argv))
        return *status;
    CNorvikApp theApp;
    return AfxWinMain(argc, argv);
}
