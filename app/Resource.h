#pragma once
// Resource numbers and the string table.

#include "framework/CString.h"

enum : UINT {
    IDR_MAINFRAME = 128,
    IDS_PROGRAM_MEMORY = 129,
    IDS_EEPROM_MEMORY = 130,
    IDS_ID_WORDS = 131,
    IDS_CONFIG_WORD = 132,
    IDS_DUMP_HEADER = 133,

    ID_INTERFACE_WRITE = 32771,
    ID_INTERFACE_READ = 32772,
    ID_INTERFACE_ERASE = 32773,
    ID_INTERFACE_UNPROTECT = 32774,

    AFX_IDS_APP_TITLE = 57344,
    AFX_IDS_IDLEMESSAGE = 57345,
};

// The text of string `id`; empty when there is none.
CString LoadResourceString(UINT id);

// Shown when the parallel port cannot be used; lines joined by CR LF.
extern const char kDriverErrorText[];

// The file and product version, the project version set in CMakeLists.txt.
extern const char kNorvikVersion[];
