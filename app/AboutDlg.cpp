#include "app/AboutDlg.h"

void ShowAboutBox()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
