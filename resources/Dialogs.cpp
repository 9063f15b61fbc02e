// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Dialogs.h"

#include <array>

#include "base/Translate.h"

namespace {

constexpr WORD kItalian = 1040;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
constexpr DWORD kEdit = kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;

using K = DlgControlKind;

const std::array kAboutItems = {
    DlgItemTemplate{K::Icon, IDC_STATIC, "128", 11, 17, 18, 20, kChild | SS_ICON},
    DlgItemTemplate{K::StaticText, IDC_STATIC, NT("Norvik Versione 1.3"), 40, 10, 119, 8, kLabel | SS_NOPREFIX},
    DlgItemTemplate{K::StaticText, IDC_STATIC, kAboutSecondLine, 40, 25, 119, 8, kLabel},
    DlgItemTemplate{K::DefPushButton, IDOK, NT("OK"), 178, 7, 32, 14, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
};

const std::array kDlgIOItems = {
    DlgItemTemplate{K::GroupBox, IDC_STATIC, NT("Blocchi interessati"), 4, 4, 196, 60, kChild | BS_GROUPBOX | WS_GROUP},
    DlgItemTemplate{K::AutoCheckBox, IDC_PROGRAM, NT("Program EEPROM"), 12, 16, 76, 10, kCheck, NT("La memoria di programma, dalla word Da alla word A")},
    DlgItemTemplate{K::StaticText, IDC_PROG_FROM_LABEL, NT("Da"), 88, 16, 10, 8, kLabel},
    DlgItemTemplate{K::Edit, IDC_PROG_FROM, NT(""), 100, 16, 40, 12, kEdit, NT("La prima word di programma, in decimale")},
    DlgItemTemplate{K::StaticText, IDC_PROG_TO_LABEL, NT("A"), 144, 16, 8, 8, kLabel},
    DlgItemTemplate{K::Edit, IDC_PROG_TO, NT(""), 152, 16, 40, 12, kEdit, NT("L'ultima word di programma, in decimale")},
    DlgItemTemplate{K::AutoCheckBox, IDC_DATA, NT("Data EEPROM"), 12, 28, 76, 10, kCheck, NT("La EEPROM dati, dal byte Da al byte A")},
    DlgItemTemplate{K::StaticText, IDC_DATA_FROM_LABEL, NT("Da"), 88, 28, 10, 8, kLabel},
    DlgItemTemplate{K::Edit, IDC_DATA_FROM, NT(""), 100, 28, 40, 12, kEdit, NT("Il primo byte della EEPROM dati, da 0 a 63")},
    DlgItemTemplate{K::StaticText, IDC_DATA_TO_LABEL, NT("A"), 144, 28, 8, 8, kLabel},
    DlgItemTemplate{K::Edit, IDC_DATA_TO, NT(""), 152, 28, 40, 12, kEdit, NT("L'ultimo byte della EEPROM dati, da 0 a 63")},
    DlgItemTemplate{K::AutoCheckBox, IDC_ID, NT("ID Words"), 12, 40, 76, 10, kCheck, NT("Le quattro ID word")},
    DlgItemTemplate{K::AutoCheckBox, IDC_CONFIG, NT("Configuration Word"), 12, 52, 76, 10, kCheck, NT("La configuration word: oscillatore, watchdog, power-up timer, protezione")},
    DlgItemTemplate{K::AutoCheckBox, IDC_AUTO, NT("Auto"), 124, 48, 30, 10, kCheck | WS_GROUP, NT("Scrivendo, legge prima ogni word e lascia com'e` quella che vale gia` come nell'immagine: molto piu` veloce su un chip quasi uguale")},
    // After Auto in the tab order, on a row of its own below the buttons,
    // so that every other control keeps its place.
    DlgItemTemplate{K::AutoCheckBox, IDC_VERIFY_AFTER, NT("Verifica dopo la scrittura"), 4, 86, 150, 10, kCheck, NT("Finita la scrittura, rilegge i blocchi scritti e li confronta con l'immagine, elencando le differenze")},
    DlgItemTemplate{K::DefPushButton, IDOK, NT("Go!"), 100, 68, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, NT("Avvia il trasferimento")},
    DlgItemTemplate{K::PushButton, IDCANCEL, NT("Cancel"), 152, 68, 50, 14, kChild | BS_PUSHBUTTON, NT("Chiude la finestra; durante il trasferimento lo ferma alla word successiva")},
    DlgItemTemplate{K::ProgressBar, IDC_PROGRESS, "Progress1", 4, 68, 92, 12, kChild | WS_BORDER | WS_GROUP},
};

const std::array kEraseItems = {
    DlgItemTemplate{K::AutoCheckBox, IDC_ERASE_PROGRAM, NT("Cancella memoria programma"), 16, 8, 107, 10, kCheck},
    DlgItemTemplate{K::AutoCheckBox, IDC_ERASE_DATA, NT("Cancella memoria data EEPROM"), 16, 20, 116, 10, kCheck},
    DlgItemTemplate{K::DefPushButton, IDOK, NT("OK"), 17, 37, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    DlgItemTemplate{K::PushButton, IDCANCEL, NT("Cancel"), 83, 37, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
};

const DialogTemplate kTemplates[] = {
    {IDD_ABOUTBOX, NT("Informazioni su Norvik..."), 0, 0, 217, 55, kModal, 8, "MS Sans Serif", kItalian, kAboutItems},
    {IDD_DLGIO, NT("PIC I/O"), 0, 0, 206, 100, kModal, 8, "MS Sans Serif", kItalian, kDlgIOItems},
    {IDD_ERASE, NT("Cancella Memoria"), 0, 0, 150, 58, kModal, 8, "MS Sans Serif", kItalian, kEraseItems},
};

} // namespace

const char kAboutSecondLine[] = NT("Programmatore per PIC16C84");

const DialogTemplate* FindNorvikDialog(UINT id)
{
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id)
            return &t;
    return nullptr;
}
