// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Resource numbers and the string table.

#include "base/CString.h"
#include "framework/Resources.h"
#include "framework/StdIds.h"

enum : UINT {
    IDR_MAINFRAME = 128,
    IDI_DOCUMENT = 129,  // the document type's icon (a number shared with a string)
    IDS_PROGRAM_MEMORY = 129,
    IDS_EEPROM_MEMORY = 130,
    IDS_ID_WORDS = 131,
    IDS_CONFIG_WORD = 132,
    IDS_DUMP_HEADER = 133,

    ID_INTERFACE_WRITE = 32771,
    ID_INTERFACE_READ = 32772,
    ID_INTERFACE_ERASE = 32773,
    ID_INTERFACE_UNPROTECT = 32774,
    ID_INTERFACE_VERIFY = 32775,
    ID_INTERFACE_BLANK = 32776,
    ID_INTERFACE_DETECT = 32777,
    ID_INTERFACE_PRODUCTION = 32778,
    ID_INTERFACE_SETTINGS = 32779,
    // The chip choice: Auto, then the parts in the part table's order.
    ID_PART_AUTO = 32780,
    ID_PART_16C84 = 32781,
    ID_PART_16F84 = 32782,
    ID_PART_16F84A = 32783,
    ID_PART_16F83 = 32784,
    ID_IMAGE_CONFIG = 32790,
};

// The title of each section's dump ("Program Memory:"), in the memory map's
// order: program, data EEPROM, ID words, configuration word.
inline constexpr UINT kSectionTitleIds[4] = {IDS_PROGRAM_MEMORY, IDS_EEPROM_MEMORY, IDS_ID_WORDS, IDS_CONFIG_WORD};

// The string table, menus, accelerators, toolbar and icons by number.
CString NorvikString(UINT id);
const std::vector<MENUITEM>* NorvikMenu(UINT id);
std::span<const ACCEL> NorvikAccelerators(UINT id);
const TOOLBARRES* NorvikToolBar(UINT id);
std::span<const char* const> NorvikIcon(UINT id);

// Hands the framework these and the dialog templates. Each program calls it
// at start, before any window or dialog opens.
void InstallNorvikResources();

// The file and product version, the project version set in CMakeLists.txt.
extern const char kNorvikVersion[];
// The copyright line of the version block, of --version and of LICENSE.
extern const char kNorvikCopyright[];  // "Copyright (C) 2026 Marwen Corporation"
// The licence as an SPDX identifier: "GPL-3.0-or-later".
extern const char kNorvikLicence[];

// The version block.
struct VersionInfo {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlagsMask;
    DWORD fileFlags;
    DWORD fileOS;
    DWORD fileType;
    DWORD fileSubtype;
    const char* block;  // language and code page of the string block
    struct Entry {
        const char* key;
        const char* value;
    };
    std::vector<Entry> strings;
    WORD language;
    WORD codePage;
};
const VersionInfo& NorvikVersionInfo();
