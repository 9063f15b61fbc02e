#include "app/Resource.h"

#include <map>

// The version has one source, the project's in CMakeLists.txt.
const char kNorvikVersion[] = NORVIK_VERSION;

const char kDriverErrorText[] =
    "Impossibile installare il driver per l'accesso diretto della porta parallela. Possibili cause: \r\n"
    "-GIVEIO.SYS non e` nella stessa directory dell'eseguibile;\r\n"
    "-Gia` un altro programma sta usando il driver;\r\n"
    "-Non si hanno i sufficienti privilegi di utente per installare dinamicamente un driver.";

CString LoadResourceString(UINT id)
{
    static const std::map<UINT, const char*> table = {
        {IDR_MAINFRAME, "Velmora\n\nHexImage\nIntel HEX Files (*.hex)\n.hex\nNorvik.Document\nNorvi Document"},
        {IDS_PROGRAM_MEMORY, "Program Memory:"},
        {IDS_EEPROM_MEMORY, "EEPROM Memory:"},
        {IDS_ID_WORDS, "ID Words:"},
        {IDS_CONFIG_WORD, "Configuration Word:"},
        {IDS_DUMP_HEADER, " AAAA HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH"},
        {ID_INTERFACE_WRITE, "Scrive sul PIC uno o piu` blocchi di memoria"},
        {ID_INTERFACE_READ, "Legge dal PIC uno o piu` blocchi di memoria"},
        {ID_INTERFACE_ERASE, "Cancella la program e/o data memory"},
        {ID_INTERFACE_UNPROTECT, "Rimuove la protezione del PIC"},
        {AFX_IDS_APP_TITLE, "Norvik"},
        {AFX_IDS_IDLEMESSAGE, "Pronto"},
    };
    const auto it = table.find(id);
    return it == table.end() ? CString() : CString(it->second);
}
