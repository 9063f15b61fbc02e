#include "resources/Texts.h"

const char kLoadWarningFormat[] = "Incontrati %llu errori in lettura.";
const char kRangeErrorText[] = "Range non corretto.";
const char kWriteResultFormat[] = "Words scritte: %d;\r\nWords immutate: %d.";
const char* const kVerifyErrorFormats[4] = {
    "Errore in verifica (prog 0x%04X)!",
    "Errore in verifica (eeprom 0x%04X)!",
    "Errore in verifica (id 0x%04X)!",
    "Errore in verifica (config)!",
};
const char kUnprotectQuestion[] =
    "Procedendo si cancellera` TUTTA la memoria dati e programma del PIC. Si desidera continuare comunque?";
