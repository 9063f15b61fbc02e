// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Texts.h"

#include "base/Translate.h"


CString LoadWarningText(std::uint64_t errors)
{
    return CString::Formatted(fw::TrN(NT("Incontrato %llu errore in lettura."), NT("Incontrati %llu errori in lettura."),
                                      errors),
                              static_cast<unsigned long long>(errors));
}

const char kRangeErrorText[] = NT("Range non corretto.");
const char kWriteResultFormat[] = NT("Words scritte: %d;\r\nWords immutate: %d.");
const char* const kVerifyErrorFormats[4] = {
    NT("Errore in verifica (prog 0x%04X)!"),
    NT("Errore in verifica (eeprom 0x%04X)!"),
    NT("Errore in verifica (id 0x%04X)!"),
    NT("Errore in verifica (config)!"),
};
const char kUnprotectQuestion[] =
    NT("Procedendo si cancellera` TUTTA la memoria dati e programma del PIC. Si desidera continuare comunque?");
