// SPDX-License-Identifier: GPL-3.0-or-later
// Menu 128, accelerator table 128, toolbar 128, the icons and the version
// block: the main window's resources.

#include "resources/Resource.h"

#include "base/Translate.h"

#include <string_view>
#include "resources/Dialogs.h"

namespace {
// Open's label: its key is the language's ("Apri": Ctrl+A; English Ctrl+O).
const char kOpenItem[] = NT("&Apri...\tCtrl+A");
} // namespace

const std::vector<MENUITEM>* NorvikMenu(UINT id)
{
    using M = MENUITEM;
    static const std::vector<MENUITEM> menu = {
        M::Popup(NT("&File"), {M::Item(ID_FILE_NEW, NT("&Nuovo\tCtrl+N")),
                           M::Item(ID_FILE_OPEN, kOpenItem),
                           M::Item(ID_FILE_SAVE, NT("&Salva\tCtrl+S")),
                           M::Item(ID_FILE_SAVE_AS, NT("Sa&lva con nome...")),
                           M::Separator(),
                           M::Item(ID_FILE_MRU_FILE1, NT("Ultimo file usato"), TRUE),
                           M::Separator(),
                           M::Item(ID_APP_EXIT, NT("&Esci"))}),
        M::Popup(NT("&Interfaccia"), {M::Item(ID_INTERFACE_WRITE, NT("&Scrivi...\tCtrl+W")),
                                  M::Item(ID_INTERFACE_READ, NT("&Leggi...\tCtrl+R")),
                                  M::Item(ID_INTERFACE_VERIFY, NT("&Verifica...\tCtrl+E")),
                                  M::Item(ID_INTERFACE_BLANK, NT("Controllo v&uoto...\tCtrl+B")),
                                  M::Item(ID_INTERFACE_ERASE, NT("&Cancella...")),
                                  M::Item(ID_INTERFACE_UNPROTECT, NT("Rimuovi &protezione...")),
                                  M::Separator(),
                                  M::Item(ID_INTERFACE_DETECT, NT("&Rileva chip\tCtrl+D")),
                                  M::Popup(NT("C&hip"), {M::Item(ID_PART_AUTO, NT("&Automatico")),
                                                         M::Item(ID_PART_16C84, NT("PIC16C84")),
                                                         M::Item(ID_PART_16F84, NT("PIC16F84")),
                                                         M::Item(ID_PART_16F84A, NT("PIC16F84A")),
                                                         M::Item(ID_PART_16F83, NT("PIC16F83"))}),
                                  M::Separator(),
                                  M::Item(ID_INTERFACE_PRODUCTION, NT("Pro&duzione...")),
                                  M::Item(ID_INTERFACE_SETTINGS, NT("Porta e &tempi..."))}),
        M::Popup(NT("I&mmagine"), {M::Item(ID_IMAGE_CONFIG, NT("&Configurazione e ID..."))}),
        M::Popup(NT("&Visualizza"), {M::Item(ID_VIEW_TOOLBAR, NT("Barra degli st&rumenti")),
                                 M::Item(ID_VIEW_STATUS_BAR, NT("Barra di st&ato"))}),
        M::Popup(NT("&?"), {M::Item(ID_APP_ABOUT, NT("Infor&mazioni su Norvik..."))}),
    };
    return id == IDR_MAINFRAME ? &menu : nullptr;
}

std::span<const ACCEL> NorvikAccelerators(UINT id)
{
    static ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
        {FVIRTKEY | FCONTROL, 'A', ID_FILE_OPEN},
        {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
        {FVIRTKEY | FCONTROL, 'W', ID_INTERFACE_WRITE},
        {FVIRTKEY | FCONTROL, 'R', ID_INTERFACE_READ},
        {FVIRTKEY | FCONTROL, 'E', ID_INTERFACE_VERIFY},
        {FVIRTKEY | FCONTROL, 'B', ID_INTERFACE_BLANK},
        {FVIRTKEY | FCONTROL, 'D', ID_INTERFACE_DETECT},
        {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
        {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
        {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
        {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
        {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
        {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
        {FVIRTKEY, VK_F6, ID_NEXT_PANE},
        {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
    };
    if (id != IDR_MAINFRAME)
        return {};
    // Open's key is the one its label shows in the language in force.
    const std::string_view label = fw::Tr(kOpenItem);
    if (const size_t at = label.find("\tCtrl+"); at != std::string_view::npos && at + 6 < label.size())
        table[1].key = WORD(label[at + 6]);
    return table;
}

const TOOLBARRES* NorvikToolBar(UINT id)
{
    static const TOOLBARRES toolbar = {16, 15,
                                       {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_INTERFACE_WRITE,
                                        ID_INTERFACE_READ, ID_INTERFACE_VERIFY, ID_INTERFACE_BLANK,
                                        ID_INTERFACE_DETECT, 0, ID_APP_ABOUT},
                                       ":/norvik/toolbar128.png"};
    return id == IDR_MAINFRAME ? &toolbar : nullptr;
}

std::span<const char* const> NorvikIcon(UINT id)
{
    static const char* const app[] = {":/norvik/icon128-16.png", ":/norvik/icon128-32.png", ":/norvik/icon128-48.png",
                                      ":/norvik/icon128-64.png", ":/norvik/icon128-128.png"};
    static const char* const doc[] = {":/norvik/icon129-16.png", ":/norvik/icon129-32.png", ":/norvik/icon129-48.png",
                                      ":/norvik/icon129-64.png", ":/norvik/icon129-128.png"};
    if (id == IDR_MAINFRAME)
        return app;
    if (id == IDI_DOCUMENT)
        return doc;
    return {};
}

const VersionInfo& NorvikVersionInfo()
{
    static const VersionInfo info = {
        {NORVIK_VERSION_MAJOR, NORVIK_VERSION_MINOR, NORVIK_VERSION_PATCH, NORVIK_VERSION_TWEAK},
        {NORVIK_VERSION_MAJOR, NORVIK_VERSION_MINOR, NORVIK_VERSION_PATCH, NORVIK_VERSION_TWEAK},
        0x3F,
        0,
        4,  // VOS__WINDOWS32
        1,  // VFT_APP
        0,
        "040904b0",
        {
            {"Comments", "Programmatore di PIC16C84 su porta parallela"},
            {"CompanyName", "Marwen Corporation"},
            {"FileDescription", "Norvik: programmatore di PIC16C84"},
            {"FileVersion", NORVIK_VERSION_COMMAS},
            {"InternalName", "Norvik"},
            {"LegalCopyright", kNorvikCopyright},
            {"OriginalFilename", "norvik"},
            {"ProductName", "Norvik"},
            {"ProductVersion", NORVIK_VERSION_COMMAS},
        },
        0x0409,
        1200,
    };
    return info;
}

void InstallNorvikResources()
{
    fw::ResourceTables tables;
    tables.string = NorvikString;
    tables.menu = NorvikMenu;
    tables.accelerators = NorvikAccelerators;
    tables.toolbar = NorvikToolBar;
    tables.icon = NorvikIcon;
    tables.dialog = FindNorvikDialog;
    fw::SetResources(tables);
}
