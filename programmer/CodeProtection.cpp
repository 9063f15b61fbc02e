#include "programmer/CodeProtection.h"

#include "framework/Clock.h"
#include "image/NorvikDoc.h"
#include "port/Port.h"
#include "programmer/SerialLink.h"
#include "ui/DlgIO.h"

const char kUnprotectQuestion[] =
    "Procedendo si cancellera` TUTTA la memoria dati e programma del PIC. Si desidera continuare comunque?";

void RemoveCodeProtection()
{
    ClearPortFailure();
    EnterProgramMode();
    PicCommand(kLoadConfiguration, 0x3FF0);
    AdvanceAddress(7);  // 0x2000 -> 0x2007, the configuration word
    PicCommand(kCodeProtectStep1, 0);
    PicCommand(kCodeProtectStep7, 0);
    PicCommand(kBeginProgramming, 0);
    Sleep(10);
    PicCommand(kCodeProtectStep1, 0);
    PicCommand(kCodeProtectStep7, 0);
    Sleep(100);
    SetIdleLines();
}

void CNorvikDoc::OnRemoveProtection()
{
    if (FwMessageBox(AfxGetMainWnd(), kUnprotectQuestion, "Attenzione", MB_YESNO | MB_ICONEXCLAMATION) == IDNO)
        return;
    RemoveCodeProtection();
    // The sequence reads nothing back: a port that failed on the way is
    // the only sign that it did not reach the chip.
    if (PortFailed())
        ShowPortFailureBox(CString("La protezione potrebbe non essere stata rimossa; ") + kPortRetryAdvice);
}
