// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Resource.h"

#include "base/Translate.h"

#include <map>

// The version has one source, the project's in CMakeLists.txt.
const char kNorvikVersion[] = NORVIK_VERSION;
const char kNorvikCopyright[] = "Copyright (C) 2026 Marwen Corporation";
const char kNorvikLicence[] = "GPL-3.0-or-later";

namespace {

std::map<UINT, const char*> MakeTable()
{
    std::map<UINT, const char*> t = {
        {IDR_MAINFRAME, NT("Velmora\n\nHexImage\nIntel HEX Files (*.hex)\n.hex\nNorvik.Document\nNorvi Document")},
        {IDS_PROGRAM_MEMORY, NT("Program Memory:")},
        {IDS_EEPROM_MEMORY, NT("EEPROM Memory:")},
        {IDS_ID_WORDS, NT("ID Words:")},
        {IDS_CONFIG_WORD, NT("Configuration Word:")},
        {IDS_DUMP_HEADER, NT(" AAAA HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH")},
        {ID_INTERFACE_WRITE, NT("Scrive sul PIC uno o piu` blocchi di memoria\nScrivi")},
        {ID_INTERFACE_READ, NT("Legge dal PIC uno o piu` blocchi di memoria\nLeggi")},
        {ID_INTERFACE_VERIFY, NT("Confronta il PIC con l'immagine e ne elenca le differenze\nVerifica")},
        {ID_INTERFACE_BLANK, NT("Controlla che il PIC sia vergine e ne elenca le word scritte\nControllo vuoto")},
        {ID_INTERFACE_ERASE, NT("Cancella la program e/o data memory")},
        {ID_INTERFACE_UNPROTECT, NT("Rimuove la protezione del PIC")},
        {ID_INTERFACE_DETECT, NT("Controlla il programmatore e riconosce il chip nello zoccolo\nRileva chip")},
        {ID_INTERFACE_PRODUCTION, NT("Programma una serie di chip con i numeri di serie, su piu` programmatori")},
        {ID_INTERFACE_SETTINGS, NT("Sceglie la porta del programmatore e il profilo dei tempi")},
        {ID_PART_AUTO, NT("Riconosce il chip dal device ID e dalle sue dimensioni")},
        {ID_PART_16C84, NT("Programma un PIC16C84")},
        {ID_PART_16F84, NT("Programma un PIC16F84")},
        {ID_PART_16F84A, NT("Programma un PIC16F84A")},
        {ID_PART_16F83, NT("Programma un PIC16F83")},
        {ID_IMAGE_CONFIG, NT("Modifica la configuration word dell'immagine bit per bit, e le ID word")},
        {AFX_IDS_APP_TITLE, NT("Norvik")},
        {AFX_IDS_IDLEMESSAGE, NT("Pronto")},
        {ID_FILE_NEW, NT("Crea un nuovo documento\nNuovo")},
        {ID_FILE_OPEN, NT("Apre un documento esistente\nApri")},
        {ID_FILE_CLOSE, NT("Chiude il documento attivo\nChiudi")},
        {ID_FILE_SAVE, NT("Salva il documento attivo\nSalva")},
        {ID_FILE_SAVE_AS, NT("Salva il documento attivo con un nuovo nome\nSalva con nome")},
        {ID_EDIT_CLEAR, NT("Cancella la selezione\nCancella")},
        {ID_EDIT_CLEAR_ALL, NT("Cancella tutto\nCancella tutto")},
        {ID_EDIT_COPY, NT("Copia la selezione e la pone negli Appunti\nCopia")},
        {ID_EDIT_CUT, NT("Taglia la selezione e la pone negli Appunti\nTaglia")},
        {ID_EDIT_FIND, NT("Trova il testo specificato\nTrova")},
        {ID_EDIT_PASTE, NT("Inserisce il contenuto degli Appunti\nIncolla")},
        {ID_EDIT_REPEAT, NT("Ripete l'ultima azione\nRipeti")},
        {ID_EDIT_REPLACE, NT("Sostituisce il testo specifico con un testo differente\nSostituisci")},
        {ID_EDIT_SELECT_ALL, NT("Seleziona l'intero documento\nSeleziona tutto")},
        {ID_EDIT_UNDO, NT("Annulla l'ultima azione\nAnnulla")},
        {ID_EDIT_REDO, NT("Ripristina l'azione precedentemente annullata\nRipristina")},
        {ID_WINDOW_SPLIT, NT("Divide la finestra attiva in riquadri\nDividi")},
        {ID_APP_ABOUT,
         NT("Visualizza le informazioni sul programma, il numero di versione e le informazioni di copyright\nInformazioni su...")},
        {ID_APP_EXIT, NT("Esce dall'applicazione e chiede di salvare i documenti\nEsci")},
        {ID_NEXT_PANE, NT("Passa al riquadro della finestra successivo\nRiquadro successivo")},
        {ID_PREV_PANE, NT("Ritorna al riquadro della finestra precedente\nRiquadro precedente")},
        {ID_VIEW_TOOLBAR, NT("Mostra o nasconde la barra degli strumenti\nMostra/nascondi barra degli strumenti")},
        {ID_VIEW_STATUS_BAR, NT("Mostra o nasconde la barra di stato\nMostra/nascondi barra di stato")},
        {ID_INDICATOR_EXT, NT("EST")},
        {ID_INDICATOR_CAPS, NT("MA")},
        {ID_INDICATOR_NUM, NT("NUM")},
        {ID_INDICATOR_SCRL, NT("BS")},
        {ID_INDICATOR_OVR, NT("SSC")},
        {ID_INDICATOR_REC, NT("REG")},
        {AFX_IDS_SCSIZE, NT("Modifica le dimensioni della finestra")},
        {AFX_IDS_SCMOVE, NT("Modifica la posizione della finestra")},
        {AFX_IDS_SCMINIMIZE, NT("Riduce la finestra ad icona")},
        {AFX_IDS_SCMAXIMIZE, NT("Allarga la finestra a tutto schermo")},
        {AFX_IDS_SCNEXTWINDOW, NT("Passa alla finestra successiva del documento ")},
        {AFX_IDS_SCPREVWINDOW, NT("Passa alla precedente finestra del documento")},
        {AFX_IDS_SCCLOSE, NT("Chiude la finestra attiva e chiede di salvare i documenti")},
        {AFX_IDS_SCRESTORE, NT("Ripristina la finestra alle dimensioni normali")},
        {AFX_IDS_SCTASKLIST, NT("Attiva l'Elenco dei task")},
    };
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST; ++id)
        t[id] = NT("Apre questo documento");
    return t;
}

} // namespace

CString NorvikString(UINT id)
{
    static const std::map<UINT, const char*> table = MakeTable();
    const auto it = table.find(id);
    return it == table.end() ? CString() : CString(fw::Tr(it->second));
}
