// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog templates: 100 the About box, 130 "PIC I/O", 133 "Cancella
// Memoria", with their control ids.

#include "framework/DialogTemplate.h"
#include "framework/MessageBox.h"

enum : UINT {
    IDD_ABOUTBOX = 100,
    IDD_DLGIO = 130,
    IDD_ERASE = 133,
};

// Controls of "PIC I/O" and "Cancella Memoria".
enum : int {
    IDC_PROGRESS = 1004,
    IDC_PROGRAM = 1005,
    IDC_DATA = 1006,
    IDC_ID = 1007,
    IDC_CONFIG = 1008,
    IDC_PROG_FROM = 1009,
    IDC_PROG_TO = 1010,
    IDC_DATA_FROM = 1011,
    IDC_DATA_TO = 1012,
    IDC_PROG_FROM_LABEL = 1013,
    IDC_PROG_TO_LABEL = 1014,
    IDC_DATA_FROM_LABEL = 1015,
    IDC_DATA_TO_LABEL = 1016,
    IDC_ERASE_PROGRAM = 1018,
    IDC_ERASE_DATA = 1019,
    IDC_AUTO = 1021,
    IDC_VERIFY_AFTER = 1022,
};

// The About box's second line.
extern const char kAboutSecondLine[];

// The template of number `id`, or null.
const DialogTemplate* FindNorvikDialog(UINT id);
