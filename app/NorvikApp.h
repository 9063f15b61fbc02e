#pragma once
// The application object: start-up in its order, the port claim for the
// whole run, and the About command.

#include "framework/CWinApp.h"
#include "programmer/GiveIoLoader.h"

class CNorvikApp : public CWinApp {
public:
    CNorvikApp();
    ~CNorvikApp() override = default;

    BOOL InitInstance() override;
    void OnAppAbout();

    CGiveIoLoader m_loader;

    DECLARE_MESSAGE_MAP()
};

// The driver box's text: its four lines, then what went wrong on this system.
CString DriverErrorText(const CGiveIoLoader& loader);
