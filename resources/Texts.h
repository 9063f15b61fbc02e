// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the window and the command-line tool share, beside the string
// table: what the transfer dialog, its commands and the document say.

#include <cstdint>

#include "base/CString.h"

// The document's warning after a load that rejected `errors` lines, in the
// run's language, the count said right: "Incontrati 3 errori in lettura.".
CString LoadWarningText(std::uint64_t errors);
// The transfer dialog's answer to a range whose first is past its last.
extern const char kRangeErrorText[];     // "Range non corretto."
// The write's result; %d the words written, then those left unchanged.
extern const char kWriteResultFormat[];  // "Words scritte: %d;\r\nWords immutate: %d."
// A verify error, by block in the memory map's order (program, data EEPROM,
// ID words, configuration word); %04X the word's index within its block,
// which the configuration word's text leaves out.
extern const char* const kVerifyErrorFormats[4];  // "Errore in verifica (prog 0x%04X)!", ...
// The question before the code protection is removed.
extern const char kUnprotectQuestion[];  // "Procedendo si cancellera` TUTTA la memoria ..."
