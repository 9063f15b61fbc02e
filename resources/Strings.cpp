#include "resources/Resource.h"

#include <map>

// The version has one source, the project's in CMakeLists.txt.
const char kNorvikVersion[] = NORVIK_VERSION;
const char kNorvikCopyright[] = "Copyright (C) Marwen Corporation";
const char kNorvikLicence[] = "GPL-3.0-or-later";

const char kDriverErrorText[] =
    "Impossibile installare il driver per l'accesso diretto della porta parallela. Possibili cause: \r\n"
    "-GIVEIO.SYS non e` nella stessa directory dell'eseguibile;\r\n"
    "-Gia` un altro programma sta usando il driver;\r\n"
    "-Non si hanno i sufficienti privilegi di utente per installare dinamicamente un driver.";

namespace {

std::map<UINT, const char*> MakeTable()
{
    std::map<UINT, const char*> t = {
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
        {ID_FILE_NEW, "Crea un nuovo documento\nNuovo"},
        {ID_FILE_OPEN, "Apre un documento esistente\nApri"},
        {ID_FILE_CLOSE, "Chiude il documento attivo\nChiudi"},
        {ID_FILE_SAVE, "Salva il documento attivo\nSalva"},
        {ID_FILE_SAVE_AS, "Salva il documento attivo con un nuovo nome\nSalva con nome"},
        {ID_EDIT_CLEAR, "Cancella la selezione\nCancella"},
        {ID_EDIT_CLEAR_ALL, "Cancella tutto\nCancella tutto"},
        {ID_EDIT_COPY, "Copia la selezione e la pone negli Appunti\nCopia"},
        {ID_EDIT_CUT, "Taglia la selezione e la pone negli Appunti\nTaglia"},
        {ID_EDIT_FIND, "Trova il testo specificato\nTrova"},
        {ID_EDIT_PASTE, "Inserisce il contenuto degli Appunti\nIncolla"},
        {ID_EDIT_REPEAT, "Ripete l'ultima azione\nRipeti"},
        {ID_EDIT_REPLACE, "Sostituisce il testo specifico con un testo differente\nSostituisci"},
        {ID_EDIT_SELECT_ALL, "Seleziona l'intero documento\nSeleziona tutto"},
        {ID_EDIT_UNDO, "Annulla l'ultima azione\nAnnulla"},
        {ID_EDIT_REDO, "Ripristina l'azione precedentemente annullata\nRipristina"},
        {ID_WINDOW_SPLIT, "Divide la finestra attiva in riquadri\nDividi"},
        {ID_APP_ABOUT,
         "Visualizza le informazioni sul programma, il numero di versione e le informazioni di copyright\nInformazioni su..."},
        {ID_APP_EXIT, "Esce dall'applicazione e chiede di salvare i documenti\nEsci"},
        {ID_NEXT_PANE, "Passa al riquadro della finestra successivo\nRiquadro successivo"},
        {ID_PREV_PANE, "Ritorna al riquadro della finestra precedente\nRiquadro precedente"},
        {ID_VIEW_TOOLBAR, "Mostra o nasconde la barra degli strumenti\nMostra/nascondi barra degli strumenti"},
        {ID_VIEW_STATUS_BAR, "Mostra o nasconde la barra di stato\nMostra/nascondi barra di stato"},
        {ID_INDICATOR_EXT, "EST"},
        {ID_INDICATOR_CAPS, "MA"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "BS"},
        {ID_INDICATOR_OVR, "SSC"},
        {ID_INDICATOR_REC, "REG"},
        {AFX_IDS_SCSIZE, "Modifica le dimensioni della finestra"},
        {AFX_IDS_SCMOVE, "Modifica la posizione della finestra"},
        {AFX_IDS_SCMINIMIZE, "Riduce la finestra ad icona"},
        {AFX_IDS_SCMAXIMIZE, "Allarga la finestra a tutto schermo"},
        {AFX_IDS_SCNEXTWINDOW, "Passa alla finestra successiva del documento "},
        {AFX_IDS_SCPREVWINDOW, "Passa alla precedente finestra del documento"},
        {AFX_IDS_SCCLOSE, "Chiude la finestra attiva e chiede di salvare i documenti"},
        {AFX_IDS_SCRESTORE, "Ripristina la finestra alle dimensioni normali"},
        {AFX_IDS_SCTASKLIST, "Attiva l'Elenco dei task"},
    };
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST; ++id)
        t[id] = "Apre questo documento";
    return t;
}

} // namespace

CString NorvikString(UINT id)
{
    static const std::map<UINT, const char*> table = MakeTable();
    const auto it = table.find(id);
    return it == table.end() ? CString() : CString(it->second);
}
