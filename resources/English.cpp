// SPDX-License-Identifier: GPL-3.0-or-later
// English, the program's second language: every text it shows, keyed by
// its Italian, as fw::Tr asks for it. A text missing here is shown in
// Italian; a test checks that none is.

#include <string_view>
#include <unordered_map>

#include "resources/Language.h"

namespace {

const STranslation kEnglish[] = {
    {"batch vuole un file: norvik-cli batch FILE.hex [opzioni]",
     "batch takes one file: norvik-cli batch FILE.hex [options]"},
    {"opzione sconosciuta '%s'",
     "unknown option '%s'"},
    {"%s %s: non e` un numero (decimale o esadecimale 0x)",
     "%s %s: not a number (decimal or 0x-hex)"},
    {"--count vuole un numero di chip da 1 in su",
     "--count needs a number of chips from 1 on"},
    {"--serial-step vuole un passo da 1 in su",
     "--serial-step needs a step from 1 on"},
    {"--port e` dato %zu volte; un batch guida al piu` %d stazioni",
     "--port is given %zu times; a batch drives at most %d stations"},
    {"--port %s e` dato due volte; ogni stazione vuole un programmatore suo",
     "--port %s is given twice; every station needs a programmer of its own"},
    {"%s vuole --serial START, che attiva i numeri di serie",
     "%s needs --serial START, which turns the serial numbers on"},
    {"%s non fornisce alcun blocco da scrivere",
     "%s supplies no block to write"},
    {"%s contiene la word di programma 0x%04X (%04X), oltre la memoria del %s, di %d word: finirebbe sulla word 0x%04X, percio` non si e` scritto nulla",
     "%s holds program word 0x%04X (%04X), past the %s's %d words; it would land on word 0x%04X, so nothing was written"},
    {"il numero di serie %llu non sta in %s, che ne tiene al piu` %llu",
     "serial number %llu does not fit %s, which holds at most %llu"},
    {"norvik-cli: NORVIK_TIMING=%s: %s\n",
     "norvik-cli: NORVIK_TIMING=%s: %s\n"},
    {"norvik-cli: la porta della stazione %d non si e` potuta aprire, percio` nessuna stazione e` partita: %s\n",
     "norvik-cli: station %d's port could not be opened, so no station started: %s\n"},
    {"norvik-cli: la porta della stazione %d, %s, non risponde: %s; controllare che il programmatore sia collegato e alimentato; nessuna stazione e` partita\n",
     "norvik-cli: station %d's port %s failed: %s; check that the programmer is connected and powered; no station started\n"},
    {"norvik-cli: --port %s va a tempo simulato (clock=virtual) e --port %s a tempo reale; un programma tiene un solo orologio, percio` dare clock=virtual a ogni porta simulata, o a nessuna; nessuna stazione e` partita\n",
     "norvik-cli: --port %s runs on simulated time (clock=virtual) and --port %s in real time; one program keeps one clock, so give every simulated port clock=virtual, or none; no station started\n"},
    {"norvik-cli: nessun file --state: la prossima volta i numeri di serie ripartono da %llu; dare --state FILE per riprendere da dove un batch finisce\n",
     "norvik-cli: no --state file: the serial numbers start again at %llu next time; give --state FILE to go on from where a batch ends\n"},
    {"norvik-cli: file di stato %s: si riprende dal numero di serie %llu\n",
     "norvik-cli: state file %s: going on from serial number %llu\n"},
    {"stazione %d: il programmatore tiene alta la linea di stato, percio` uno zoccolo vuoto si legge come un chip vergine; la stazione non puo` vedere un chip arrivare o andarsene, e chiede Invio prima di ogni chip",
     "station %d: the programmer pulls the status line high, so an empty socket reads like a blank chip; the station cannot see a chip come or go, and asks for Enter before each chip"},
    {"norvik-cli: batch finito: %d programmati, %d falliti%s\n",
     "norvik-cli: batch ended: %d programmed, %d failed%s\n"},
    {"; prossimo numero di serie %llu",
     "; next serial number %llu"},
    {"norvik-cli: fermato; le linee di ogni porta sono a riposo, e i chip in corso sono stati registrati come stopped\n",
     "norvik-cli: stopped; every port's lines are idle, and the chips in progress were logged as stopped\n"},
    {"in attesa di un chip",
     "waiting for a chip"},
    {"inserire un chip e premere Invio",
     "put a chip in and press Enter"},
    {"scrittura",
     "writing"},
    {"ok: %d scritte, %d immutate; togliere il chip",
     "ok: %d written, %d unchanged; take the chip out"},
    {"FALLITO (%s: %s); togliere il chip",
     "FAILED (%s: %s); take the chip out"},
    {"ok: %d scritte, %d immutate; inserire il chip seguente e premere Invio",
     "ok: %d written, %d unchanged; put the next chip in and press Enter"},
    {"FALLITO (%s: %s); inserire il chip seguente e premere Invio",
     "FAILED (%s: %s); put the next chip in and press Enter"},
    {"nessun chip ha risposto: ogni word letta valeva 0; inserire un chip e premere Invio",
     "no chip answered: every word read 0; put a chip in and press Enter"},
    {"nessun programmatore ha risposto: controllare il cavo, l'alimentazione del programmatore e la porta",
     "no programmer answered: check the cable, the programmer's power and the port"},
    {"la porta non risponde: %s; controllare il cavo e l'alimentazione del programmatore",
     "the port failed: %s; check the programmer's cable and power"},
    {"finita",
     "ended"},
    {"stazione %d  %-24.24s  %-7s  %s",
     "station %d  %-24.24s  %-7s  %s"},
    {"stazione %d (%s): %s%s\n",
     "station %d (%s): %s%s\n"},
    {"numero di serie %llu: ",
     "serial %llu: "},
    {"l'ingresso standard e` finito; la stazione finisce",
     "standard input ended; the station ends"},
    {"il registro %s non si puo` aprire in aggiunta (%s); dare a %s un file che si possa scrivere",
     "log %s cannot be opened for appending (%s); give %s a file you may write to"},
    {"il registro %s non si e` potuto scrivere (%s)",
     "log %s could not be written (%s)"},
    {"il disco ha preso solo una parte della riga",
     "the disk took only part of the line"},
    {"il file di stato %s e` in uso da parte di un altro batch; lasciarlo finire, o dare a %s un altro file",
     "state file %s is in use by another batch; let it finish, or give %s another file"},
    {"il file di stato %s non si puo` bloccare (%s: %s); controllare che la sua directory esista e sia scrivibile",
     "state file %s cannot be locked (%s: %s); check that its directory exists and is writable"},
    {"il file di stato %s non si puo` leggere (%s); renderlo leggibile, o dare a %s un altro file",
     "state file %s cannot be read (%s); make it readable, or give %s another file"},
    {"i numeri di serie sono finiti: il prossimo, %llu, non sta al suo posto (al piu` %llu)",
     "the serial numbers are used up: the next, %llu, does not fit its place (at most %llu)"},
    {"il file di stato %s non si e` potuto salvare (%s), percio` il numero di serie %llu non e` stato dato; liberare spazio o rendere il file scrivibile, poi ripartire col batch",
     "state file %s could not be saved (%s), so serial number %llu was not handed out; free space or make the file writable, then start the batch again"},
    {"il file di stato %s non contiene un numero di serie (un numero decimale su una riga); dare a %s un altro file, o scriverci il prossimo numero",
     "state file %s does not hold a serial number (one decimal number on a line); give %s another file, or write the next number into it"},
    {"il file di stato %s riprende da %llu, che non sta al posto del numero di serie (al piu` %llu); dare a %s un altro file o un posto piu` grande",
     "state file %s goes on from %llu, which does not fit the serial number's place (at most %llu); give %s another file or a larger place"},
    {"%s; il batch si ferma, perche' il suo registro sarebbe incompleto. Il risultato del chip era %s",
     "%s; the batch stops, as its record would be incomplete. The chip's result was %s"},
    {"batch FILE.hex [--port PORT]... [--count N] [--serial START] [--serial-step K] [--serial-at WHERE]\n"
     "      [--state FILE] [--log FILE] [--no-auto] [--ignore-errors]\n"
     "                                una stazione di produzione su ogni --port (fino a 16; se no NORVIK_PORT):\n"
     "                                attende un chip, lo scrive con un numero di serie, lo registra, attende che\n"
     "                                sia tolto, e ripete; fino a N chip programmati, o Ctrl-C. WHERE: id (i 16\n"
     "                                bit del numero nei nibble bassi delle ID word, il predefinito),\n"
     "                                data:ADDR[:N] (N byte di EEPROM, 2 se non dato) o prog:ADDR[:N] (N word\n"
     "                                RETLW 0x34kk); il piu` significativo prima. --state tiene il prossimo\n"
     "                                numero, salvato prima che un chip lo riceva; --log aggiunge una riga CSV\n"
     "                                per chip. La sua checksum e` la somma a 16 bit delle word di programma del\n"
     "                                chip e della configuration word, 14 bit ciascuna, come scritte (numero di\n"
     "                                serie compreso). Un file con righe rifiutate non si programma, se non con\n"
     "                                --ignore-errors",
     "batch FILE.hex [--port PORT]... [--count N] [--serial START] [--serial-step K] [--serial-at WHERE]\n"
     "      [--state FILE] [--log FILE] [--no-auto] [--ignore-errors]\n"
     "                                a production station on each --port (up to 16; else NORVIK_PORT): wait\n"
     "                                for a chip, write it with a serial number, log it, wait for its removal,\n"
     "                                repeat; until N chips are programmed, or Ctrl-C. WHERE: id (the number's\n"
     "                                16 bits in the ID words' low nibbles, the default), data:ADDR[:N] (N\n"
     "                                EEPROM bytes, 2 by default) or prog:ADDR[:N] (N RETLW 0x34kk words);\n"
     "                                most significant first. --state keeps the next number, saved before a\n"
     "                                chip gets it; --log appends a CSV line per chip. Its checksum is the\n"
     "                                16-bit sum of the part's program words and the configuration word,\n"
     "                                14 bits each, as written (serial number included). A file with rejected\n"
     "                                lines is not programmed, unless --ignore-errors"},
    {"Licenza %s: GNU GPL versione 3 o successiva <https://www.gnu.org/licenses/gpl-3.0.html>",
     "License %s: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>"},
    {"%s va dato da solo",
     "%s must be given alone"},
    {"rimosso: %s\n",
     "removed: %s\n"},
    {"db init URL | db log URL --batch NAME [--csv] | db status URL [--batch NAME]\n"
     "                                batch FILE.hex --db URL --batch NAME [opzioni di batch] tiene i numeri di\n"
     "                                serie e i registri del batch NAME nel database PostgreSQL URL, che piu` PC\n"
     "                                condividono, al posto di --state e --log (--serial come sempre; ogni PC da`\n"
     "                                le stesse opzioni). init crea o aggiorna le tabelle del database; log\n"
     "                                stampa le righe dei chip di un batch (--csv: come il file di --log);\n"
     "                                status conta i chip di ogni batch per PC e stazione. URL: postgresql://\n"
     "                                UTENTE@HOST/DB, o vuoto per le variabili PG*; la password da PGPASSWORD\n"
     "                                o ~/.pgpass",
     "db init URL | db log URL --batch NAME [--csv] | db status URL [--batch NAME]\n"
     "                                batch FILE.hex --db URL --batch NAME [batch options] keeps the serial\n"
     "                                numbers and records of batch NAME in the PostgreSQL database URL, which\n"
     "                                several PCs share, instead of --state and --log (--serial as ever; every PC\n"
     "                                gives the same options). init creates or upgrades the database's tables;\n"
     "                                log prints the chips' rows of a batch (--csv: as the --log file has them);\n"
     "                                status counts each batch's chips by PC and station. URL: postgresql://\n"
     "                                USER@HOST/DB, or empty for the PG* variables; the password from PGPASSWORD\n"
     "                                or ~/.pgpass"},
    {"--db vuole --batch NAME, il nome del batch nel database",
     "--db needs --batch NAME, the batch's name in the database"},
    {"--batch vuole --db URL, il database che tiene il batch",
     "--batch needs --db URL, the database that keeps the batch"},
    {"--db tiene i numeri di serie e i registri: non vuole ne' --state ne' --log",
     "--db keeps the serial numbers and the records: it takes neither --state nor --log"},
    {"il database %s non risponde: %s; controllare l'indirizzo, che il server sia in funzione e che accetti questo PC e questo utente",
     "database %s cannot be reached: %s; check the address, that the server is running and that it accepts this PC and this user"},
    {"; nessuna stazione e` partita",
     "; no station started"},
    {"il database %s ha rifiutato la richiesta: %s",
     "database %s refused the request: %s"},
    {"il database %s ha le tabelle alla versione %d, di un Norvik piu` recente (questo ne conosce fino alla %d); aggiornare Norvik su questo PC",
     "database %s has its tables at version %d, from a newer Norvik (this one knows up to %d); update Norvik on this PC"},
    {"il batch %s nel database e` stato creato con %s %s, non %s; dare su ogni PC le stesse opzioni, o un altro --batch",
     "batch %s in the database was started with %s %s, not %s; give the same options on every PC, or another --batch"},
    {"il batch %s nel database e` stato creato con un'immagine di checksum %04X, e questa ha %04X; dare su ogni PC lo stesso file, o un altro --batch",
     "batch %s in the database was started with an image of checksum %04X, and this one has %04X; give the same file on every PC, or another --batch"},
    {"batch %s creato nel database %s, dal numero di serie %llu",
     "batch %s created in database %s, from serial number %llu"},
    {"batch %s nel database %s: si riprende dal numero di serie %llu",
     "batch %s in database %s: going on from serial number %llu"},
    {"i numeri di serie del batch %s sono finiti: il prossimo, %llu, non sta al suo posto (al piu` %llu)",
     "the serial numbers of batch %s are used up: the next, %llu, does not fit its place (at most %llu)"},
    {"il database %s non risponde piu` (%s), percio` la stazione %d non ha avuto un numero di serie e il batch si ferma prima di scrivere un altro chip; ripartire col batch quando il database risponde",
     "database %s no longer answers (%s), so station %d got no serial number and the batch stops before writing another chip; start the batch again once the database answers"},
    {"il database %s non ha preso il risultato del chip col numero di serie %llu (%s); la sua riga resta allocated",
     "database %s did not take the result of the chip with serial number %llu (%s); its row stays allocated"},
    {"il database %s non ha un batch %s",
     "database %s holds no batch %s"},
    {"database %s: tabelle alla versione %d\n",
     "database %s: tables at version %d\n"},
    {"batch %s: immagine %04X, numeri da %s a passi di %s in %s (al piu` %s), creato %s; prossimo numero %s\n",
     "batch %s: image %04X, numbers from %s in steps of %s in %s (at most %s), created %s; next number %s\n"},
    {"  PC %s, stazione %s (%s): %s ok, %s falliti, %s allocated\n",
     "  PC %s, station %s (%s): %s ok, %s failed, %s allocated\n"},
    {"ora (UTC)                 numero     PC           stazione chip     checksum risultato    porta  dettaglio\n",
     "time (UTC)                serial     PC           station  part     checksum result       port  detail\n"},
    {"db vuole un'azione e un database: norvik-cli db init URL, db log URL --batch NAME [--csv] o db status URL [--batch NAME]",
     "db needs an action and a database: norvik-cli db init URL, db log URL --batch NAME [--csv] or db status URL [--batch NAME]"},
    {"db log vuole --batch NAME",
     "db log needs --batch NAME"},
    {"lasciato, cambiato dopo la registrazione: %s\n",
     "kept, changed since it was registered: %s\n"},
    {"norvik: impossibile rimuovere %s\n",
     "norvik: could not remove %s\n"},
    {"nessuna registrazione per questo utente da rimuovere\n",
     "no registration of this user's to remove\n"},
    {"[Shell] register=%s in %s: valore non valido (auto, always o never); vale auto",
     "[Shell] register=%s in %s: not a valid value (auto, always or never); auto is used"},
    {"Uso: norvik [OPZIONI DI QT] [FILE.hex]\n"
     "     norvik --version | --help | --unregister\n"
     "Programma i microcontrollori della classe PIC16C84 attraverso un programmatore su porta\n"
     "parallela: apre FILE.hex, o un'immagine nuova.\n"
     "\n"
     "  --version     mostra la versione, il copyright e la licenza\n"
     "  --help        mostra questo testo\n"
     "  --unregister  toglie la registrazione per l'utente che il programma ha scritto\n"
     "                (voce del desktop, tipo di documento, icone)\n"
     "\n"
     "La porta: NORVIK_PORT; il profilo dei tempi: NORVIK_TIMING; la traccia: NORVIK_TRACE.\n"
     "Vedi norvik(1) e norvik-cli(1).\n",
     "Usage: norvik [QT OPTIONS] [FILE.hex]\n"
     "       norvik --version | --help | --unregister\n"
     "Programs PIC16C84-class microcontrollers through a programmer on the parallel\n"
     "port: opens FILE.hex, or a new image.\n"
     "\n"
     "  --version     show the version, the copyright and the licence\n"
     "  --help        show this text\n"
     "  --unregister  remove the registration for the user that the program wrote\n"
     "                (desktop entry, document type, icons)\n"
     "\n"
     "The port: NORVIK_PORT; the timing profile: NORVIK_TIMING; the trace: NORVIK_TRACE.\n"
     "See norvik(1) and norvik-cli(1).\n"},
    {"Letto il chip in %s.",
     "Read the chip into %s."},
    {"Uso:",
     "Usage:"},
    {"\n"
     "Opzioni (COMANDO --help dice quelle di ogni comando):\n"
     "  -h, --help     mostra questo testo (COMANDO --help: l'uso del comando e ogni sua opzione)\n"
     "  --version      mostra la versione, il copyright e la licenza\n"
     "  -q, --quiet    niente barra di avanzamento ne' righe di riuscita; gli errori si dicono sempre\n"
     "  -v, --verbose  dice anche il chip trovato, le pause, i blocchi e gli intervalli, i trasferimenti USB\n"
     "  -P, --port PORT  la porta (ogni comando che parla col chip): /dev/parport0 (il predefinito), un\n"
     "             percorso ppdev, io:0x378, ftdi[:OPZIONI], un adattatore USB FTDI, sim[:OPZIONI];\n"
     "             NORVIK_PORT fa lo stesso\n"
     "  --timing PROFILO  il ritmo dei comandi di programmazione: standard (le pause del protocollo, il\n"
     "             predefinito), fast o fast:margin=N (i ritardi minimi del chip per N, 2 se non dato);\n"
     "             NORVIK_TIMING fa lo stesso\n"
     "  -p, --part P  il chip: auto (il predefinito: il device ID dice un PIC16F84A, l'aliasing delle word\n"
     "             un PIC16F83), 16c84, 16f84, 16f84a, 16f83; NORVIK_PART fa lo stesso\n"
     "  --json     probe, verify, blank, dump e il riepilogo di batch in un oggetto JSON sull'uscita standard\n"
     "Le opzioni si scrivono anche --opzione=valore e prima del comando; -- finisce le opzioni. Un file\n"
     "\"-\" e` l'ingresso standard (write, verify, dump, convert) o l'uscita standard (read, convert).\n"
     "\n"
     "LIST e` un elenco di program,data,id,config separati da virgole; gli intervalli sono DA-A, o un solo\n"
     "indirizzo, decimali o esadecimali 0x.\n"
     "La lingua segue il locale; NORVIK_LANG=it|en la sceglie.\n"
     "\n"
     "Stato d'uscita: 0 riuscito; 1 un file non si e` potuto aprire o salvare o l'uscita scrivere, un errore\n"
     "in verifica, nessun chip ha risposto, un chip protetto letto, o unprotect non confermato o non\n"
     "riuscito; 2 errore d'uso (un'opzione, un valore, un --part o un --timing errato); 3 nessun accesso\n"
     "alla porta, la porta non risponde, un valore di NORVIK_PORT, NORVIK_TIMING o NORVIK_PART errato, o\n"
     "nessun programmatore ha risposto; 128 + N fermato dal segnale N (130 Ctrl-C, 143 SIGTERM, 129\n"
     "SIGHUP, 131 SIGQUIT).\n",
     "\n"
     "Options (COMMAND --help gives each command's):\n"
     "  -h, --help     show this text (COMMAND --help: that command's usage and every option it takes)\n"
     "  --version      show the version, the copyright and the licence\n"
     "  -q, --quiet    no progress bar and no success lines; errors are always told\n"
     "  -v, --verbose  tell also the chip found, the pauses, the blocks and ranges, the USB transfers\n"
     "  -P, --port PORT  the port (every command that talks to the chip): /dev/parport0 (the default), a\n"
     "             ppdev path, io:0x378, ftdi[:OPTIONS], an FTDI USB adapter, sim[:OPTIONS];\n"
     "             NORVIK_PORT sets the same\n"
     "  --timing PROFILE  pace the programming commands: standard (the protocol's pauses, the\n"
     "             default), fast or fast:margin=N (the chip's minimum delays times N, 2 by default);\n"
     "             NORVIK_TIMING sets the same\n"
     "  -p, --part P  the chip: auto (the default: the device ID tells a PIC16F84A, the words' aliasing\n"
     "             a PIC16F83), 16c84, 16f84, 16f84a, 16f83; NORVIK_PART sets the same\n"
     "  --json     probe, verify, blank, dump and batch's summary as one JSON object on standard output\n"
     "Options may also be written --option=value, and before the command; -- ends the options. A file\n"
     "\"-\" is standard input (write, verify, dump, convert) or standard output (read, convert).\n"
     "\n"
     "LIST is a comma list of program,data,id,config; ranges are FROM-TO, or one address, in decimal\n"
     "or 0x-hex.\n"
     "The language follows the locale; NORVIK_LANG=it|en chooses it.\n"
     "\n"
     "Exit status: 0 success; 1 a file could not be opened or saved or the output written, a verify\n"
     "error, no chip answered, a protected chip read, or unprotect not confirmed or failed; 2 usage\n"
     "error (an option, a value, a --part or a --timing that is wrong); 3 no port access, the port\n"
     "failed, a bad NORVIK_PORT, NORVIK_TIMING or NORVIK_PART, or no programmer answered; 128 + N\n"
     "stopped by signal N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT).\n"},
    {"adattatore FTDI", "FTDI adapter"},
    {"%s (numero di serie illeggibile, bus %s)", "%s (serial unreadable, bus %s)"},
    {"%s (numero di serie %s, bus %s)", "%s (serial %s, bus %s)"},
    {"cablaggio \"%s\": %s; usare board, icsp, o i segnali come pgc:1/pgd:0/pgdin:0/vpp:2/vdd:!4 "
     "(le linee D0-D7 come 0-7, ! per attivo basso)",
     "wiring \"%s\": %s; give board, icsp, or signals as pgc:1/pgd:0/pgdin:0/vpp:2/vdd:!4 "
     "(lines D0-D7 as 0-7, ! for active low)"},
    {"\"%s\" non nomina una linea", "\"%s\" names no line"},
    {"\"%s\": una linea va da 0 a 7", "\"%s\": a line is 0 to 7"},
    {"\"%s\" non e` un segnale", "\"%s\" is not a signal"},
    {"\"%s\" e` dato due volte", "\"%s\" is given twice"},
    {"pgc, pgd, pgdin e vpp vanno collegati", "pgc, pgd, pgdin and vpp must be wired"},
    {"la linea %d porta due segnali", "line %d carries two signals"},
    {"pgd e pgdin condividono la linea, quindi anche la polarita`",
     "pgd and pgdin share a line, so they share its polarity"},
    {"opzione ftdi \"%s\": la velocita` va da 1000 a 3000000 byte al secondo, come in rate=1000000",
     "ftdi option \"%s\": the rate is 1000 to 3000000 bytes a second, as in rate=1000000"},
    {"opzione ftdi \"%s\" sconosciuta; usare serial=SERIE, bus=BUS-PORTA[.PORTA...], wiring=board|icsp|RIGA o "
     "rate=N, come in ftdi:serial=A1B2C3",
     "ftdi option \"%s\" is not known; give serial=SERIAL, bus=BUS-PORT[.PORT...], wiring=board|icsp|ROW or "
     "rate=N, as in ftdi:serial=A1B2C3"},
    {"ftdi: il bus USB non si legge (%s)", "ftdi: the USB bus cannot be read (%s)"},
    {"ftdi: nessun adattatore FTDI (FT232R, FT2232H o FT232H) e` collegato; collegarlo (lsusb lo mostra come "
     "0403:6001, 0403:6010 o 0403:6014) e riprovare",
     "ftdi: no FTDI adapter (FT232R, FT2232H or FT232H) is plugged in — plug it in (lsusb shows it as "
     "0403:6001, 0403:6010 or 0403:6014) and try again"},
    {"ftdi: nessun adattatore al posto %s del bus; collegati: %s; sceglierne uno",
     "ftdi: no adapter at bus path %s; plugged in: %s — choose one of these"},
    {"ftdi: nessun adattatore con numero di serie %s; collegati: %s; sceglierne uno",
     "ftdi: no adapter with serial %s; plugged in: %s — choose one of these"},
    {"ftdi: %d adattatori sono collegati: %s; sceglierne uno, come in %s",
     "ftdi: %d adapters are plugged in: %s — choose one, as in %s"},
    {"ftdi: %s: permesso negato; la regola udev del pacchetto (70-norvik-ftdi.rules) da` all'utente alla "
     "postazione questi adattatori: scollegare l'adattatore e ricollegarlo; senza il pacchetto, copiare "
     "packaging/70-norvik-ftdi.rules in /etc/udev/rules.d/ ed eseguire sudo udevadm control --reload",
     "ftdi: %s: permission denied — the package's udev rule (70-norvik-ftdi.rules) gives the user at the seat "
     "access to these adapters: unplug the adapter and plug it in again; without the package, copy "
     "packaging/70-norvik-ftdi.rules to /etc/udev/rules.d/ and run sudo udevadm control --reload"},
    {"ftdi: %s: lo tiene un altro programma; chiuderlo (un altro norvik, un terminale su /dev/ttyUSB*) e riprovare",
     "ftdi: %s: held by another program — close it (another norvik, a terminal on /dev/ttyUSB*) and try again"},
    {"ftdi: %s: scollegato mentre si apriva; ricollegarlo e riprovare",
     "ftdi: %s: unplugged while it was opened — plug it in again and try again"},
    {"ftdi: %s: non si imposta (%s); scollegarlo, ricollegarlo e riprovare",
     "ftdi: %s: cannot be set up (%s) — unplug it, plug it in again and try again"},
    {"ftdi: %s: il cambio di verso di PGD non e` riuscito (%s); l'adattatore e` stato scollegato o non risponde "
     "piu`: ricollegarlo e ripetere",
     "ftdi: %s: turning PGD failed (%s) — the adapter was unplugged or stopped answering; plug it in again and "
     "run again"},
    {"ftdi: %s: la scrittura delle linee non e` riuscita (%s); l'adattatore e` stato scollegato o non risponde "
     "piu`: ricollegarlo e ripetere",
     "ftdi: %s: writing the lines failed (%s) — the adapter was unplugged or stopped answering; plug it in again "
     "and run again"},
    {"questa build non ha l'adattatore FTDI (costruita senza libftdi1-dev); installare libftdi1-dev e "
     "ricostruire, o usare un'altra porta",
     "this build has no FTDI adapter (it was built without libftdi1-dev); install libftdi1-dev, build again, or "
     "use another port"},
    {" AAAA HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH",
     " AAAA HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH"},
    {"%s (vedere norvik-cli --help)",
     "%s (see norvik-cli --help)"},
    {"%s non e` stato scritto",
     "%s was not written"},
    {"%s non fornisce alcun blocco da scrivere; sceglierne con --blocks",
     "%s supplies no block to write; choose some with --blocks"},
    {"%s non fornisce alcun blocco da verificare; sceglierne con --blocks",
     "%s supplies no block to verify; choose some with --blocks"},
    {"%s vuole un file: norvik-cli %s FILE.hex [opzioni]",
     "%s takes one file: norvik-cli %s FILE.hex [options]"},
    {"%s: non e` un chip; usare %s",
     "%s: not a part; use %s"},
    {"%s: non e` una lingua; usare it o en",
     "%s: not a language; use it or en"},
    {"&?",
     "&Help"},
    {"&Apri...\tCtrl+A",
     "&Open...\tCtrl+O"},
    {"&Esci",
     "E&xit"},
    {"&File",
     "&File"},
    {"&Nuovo\tCtrl+N",
     "&New\tCtrl+N"},
    {"&Salva\tCtrl+S",
     "&Save\tCtrl+S"},
    {"&Visualizza",
     "&View"},
    {"--blocks non sceglie alcun blocco",
     "--blocks selects no block"},
    {"--format vuole un formato: inhx32 (il predefinito) o inhx8m",
     "--format takes a format: inhx32 (the default) or inhx8m"},
    {"... e altre %zu",
     "... and %zu more"},
    {"A",
     "To"},
    {"Allarga la finestra a tutto schermo",
     "Enlarges the window to full screen"},
    {"Annulla l'ultima azione\n"
     "Annulla",
     "Undoes the last action\n"
     "Undo"},
    {"Apre questo documento",
     "Opens this document"},
    {"Apre un documento esistente\n"
     "Apri",
     "Opens an existing document\n"
     "Open"},
    {"Apri",
     "Open"},
    {"Attenzione",
     "Caution"},
    {"Attiva l'Elenco dei task",
     "Activates the Task List"},
    {"Auto",
     "Auto"},
    {"BS",
     "SCRL"},
    {"Barra degli st&rumenti",
     "&Toolbar"},
    {"Barra di st&ato",
     "&Status Bar"},
    {"Blocchi interessati",
     "Blocks"},
    {"Cancel",
     "Cancel"},
    {"Cancella Memoria",
     "Erase Memory"},
    {"Cancella la program e/o data memory",
     "Erases the program and/or data memory"},
    {"Cancella la selezione\n"
     "Cancella",
     "Erases the selection\n"
     "Erase"},
    {"Cancella memoria data EEPROM",
     "Erase data EEPROM"},
    {"Cancella memoria programma",
     "Erase program memory"},
    {"Cancella tutto\n"
     "Cancella tutto",
     "Erases everything\n"
     "Erase All"},
    {"&Cancella...",
     "&Erase..."},
    {"Chip: ogni word letta valeva 3FFF: un chip vergine, o uno zoccolo vuoto su questo programmatore, che tiene alta la linea; la prova non distingue i due casi",
     "Chip: every word read 3FFF: a blank chip, or an empty socket on this programmer, which pulls the line high; the probe cannot tell which"},
    {"Chip: presente",
     "Chip: present"},
    {"Chip: presente (vergine: ogni word letta valeva 3FFF)",
     "Chip: present (blank: every word read 3FFF)"},
    {"Chiude il documento attivo\n"
     "Chiudi",
     "Closes the active document\n"
     "Close"},
    {"Chiude la finestra attiva e chiede di salvare i documenti",
     "Closes the active window, asking to save the documents"},
    {"Configuration Word",
     "Configuration Word"},
    {"Configuration Word:",
     "Configuration Word:"},
    {"Configuration word: %04X: %s (come su un %s)",
     "Configuration word: %04X: %s (as on a %s)"},
    {"Copia la selezione e la pone negli Appunti\n"
     "Copia",
     "Copies the selection to the Clipboard\n"
     "Copy"},
    {"Crea un nuovo documento\n"
     "Nuovo",
     "Creates a new document\n"
     "New"},
    {"Da",
     "From"},
    {"Data EEPROM",
     "Data EEPROM"},
    {"Divide la finestra attiva in riquadri\n"
     "Dividi",
     "Splits the active window into panes\n"
     "Split"},
    {"EEPROM Memory:",
     "EEPROM Memory:"},
    {"EST",
     "EXT"},
    {"Errore",
     "Error"},
    {"Errore in verifica (config)!",
     "Verify error (config)!"},
    {"Errore in verifica (eeprom 0x%04X)!",
     "Verify error (eeprom 0x%04X)!"},
    {"Errore in verifica (id 0x%04X)!",
     "Verify error (id 0x%04X)!"},
    {"Errore in verifica (prog 0x%04X)!",
     "Verify error (prog 0x%04X)!"},
    {"Esce dall'applicazione e chiede di salvare i documenti\n"
     "Esci",
     "Quits the application, asking to save the documents\n"
     "Exit"},
    {"Go!",
     "Go!"},
    {"ID Words",
     "ID Words"},
    {"ID Words:",
     "ID Words:"},
    {"ID words: %04X %04X %04X %04X",
     "ID words: %04X %04X %04X %04X"},
    {"Il chip corrisponde a %s.",
     "The chip matches %s."},
    {"Il chip e` vergine.",
     "The chip is blank."},
    {"Immettere un intero tra %u e %u.",
     "Enter a whole number from %u to %u."},
    {"Immettere un numero intero positivo.",
     "Enter a positive whole number."},
    {"Impossibile aprire il documento %s: %s.",
     "Could not open the document %s: %s."},
    {"Impossibile salvare il documento %s: %s. Il file esistente non e` stato modificato.",
     "Could not save the document %s: %s. The existing file was not changed."},
    {"Impossibile usare la porta parallela %s. Da controllare:\r\n"
     "-che il dispositivo ppdev ci sia: caricare i moduli parport_pc e ppdev (sudo modprobe parport_pc ppdev);\r\n"
     "-il permesso di aprirlo, che ha il gruppo lp: aggiungersi al gruppo (sudo adduser $USER lp) e rientrare;\r\n"
     "-che nessun altro programma o driver (la stampante, lp) tenga la porta;\r\n"
     "-NORVIK_PORT sceglie un altro dispositivo, NORVIK_PORT=sim il programmatore simulato.",
     "Could not use the parallel port %s. Check:\r\n"
     "-that the ppdev device is there: load the modules parport_pc and ppdev (sudo modprobe parport_pc ppdev);\r\n"
     "-the permission to open it, which group lp has: add yourself to the group (sudo adduser $USER lp) and log in "
     "again;\r\n"
     "-that no other program or driver (the printer's, lp) holds the port;\r\n"
     "-NORVIK_PORT chooses another device, NORVIK_PORT=sim the simulated programmer."},
    {"Impossibile usare la porta parallela %s. Da controllare:\r\n"
     "-l'accesso diretto alle porte vuole root o la capacita` CAP_SYS_RAWIO;\r\n"
     "-NORVIK_PORT=/dev/parport0 usa invece il dispositivo ppdev, che basta il gruppo lp ad aprire;\r\n"
     "-NORVIK_PORT=sim sceglie il programmatore simulato.",
     "Could not use the parallel port %s. Check:\r\n"
     "-direct port access needs root or the capability CAP_SYS_RAWIO;\r\n"
     "-NORVIK_PORT=/dev/parport0 uses the ppdev device instead, which group lp is enough to open;\r\n"
     "-NORVIK_PORT=sim chooses the simulated programmer."},
    {"Impossibile salvare il documento %s: %s. Nessun file e` stato scritto.",
     "Could not save the document %s: %s. No file was written."},
    {"Incontrati %llu errori in lettura.",
     "%llu errors found while reading."},
    {"Incontrato %llu errore in lettura.",
     "%llu error found while reading."},
    {"Info",
     "Info"},
    {"Infor&mazioni su Norvik...",
     "&About Norvik..."},
    {"Informazioni su Norvik...",
     "About Norvik..."},
    {"Inserisce il contenuto degli Appunti\n"
     "Incolla",
     "Inserts the Clipboard's contents\n"
     "Paste"},
    {"&Interfaccia",
     "&Programmer"},
    {"L'immagine e` rimasta com'era prima della lettura.",
     "The image is as it was before the read."},
    {"Legge dal PIC uno o piu` blocchi di memoria\nLeggi",
     "Reads one or more memory blocks from the PIC\nRead"},
    {"&Leggi...\tCtrl+R",
     "&Read...\tCtrl+R"},
    {"MA",
     "CAP"},
    {"Modello: PIC16C84, PIC16F84 o PIC16F83 (nessun device ID)",
     "Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)"},
    {"Modello: PIC16F84A, revisione %d (device ID %04X)",
     "Part: PIC16F84A, revision %d (device ID %04X)"},
    {"Modifica la posizione della finestra",
     "Changes the window's position"},
    {"Modifica le dimensioni della finestra",
     "Changes the window's size"},
    {"Mostra o nasconde la barra degli strumenti\n"
     "Mostra/nascondi barra degli strumenti",
     "Shows or hides the toolbar\n"
     "Toggle Toolbar"},
    {"Mostra o nasconde la barra di stato\n"
     "Mostra/nascondi barra di stato",
     "Shows or hides the status bar\n"
     "Toggle Status Bar"},
    {"NUM",
     "NUM"},
    {"Norvik",
     "Norvik"},
    {"Norvik Versione 1.3",
     "Norvik Version 1.3"},
    {"OK",
     "OK"},
    {"PIC I/O",
     "PIC I/O"},
    {"Passa al riquadro della finestra successivo\n"
     "Riquadro successivo",
     "Switches to the window's next pane\n"
     "Next Pane"},
    {"Passa alla finestra successiva del documento ",
     "Switches to the document's next window"},
    {"Passa alla precedente finestra del documento",
     "Switches to the document's previous window"},
    {"Porta: %s",
     "Port: %s"},
    {"Procedendo si cancellera` TUTTA la memoria dati e programma del PIC. Si desidera continuare comunque?",
     "Going on will erase ALL of the PIC's data and program memory. Do you want to continue anyway?"},
    {"Program EEPROM",
     "Program EEPROM"},
    {"Program Memory:",
     "Program Memory:"},
    {"Programmatore per PIC16C84",
     "Programmer for the PIC16C84"},
    {"Programmatore: nessuna risposta (la linea di stato valeva %d con RB7 portato alto e %d con RB7 portato basso)",
     "Programmer: nothing answered (the status line read %d with RB7 driven high and %d with it driven low)"},
    {"Programmatore: risponde (la linea di stato ha seguito RB7; rilasciato, RB7 vale %d)",
     "Programmer: answered (the status line followed RB7; released, RB7 reads %d)"},
    {"Programmatore: risponde (la linea di stato ha seguito RB7; rilasciato, RB7 vale %d: il programmatore lo tiene alto)",
     "Programmer: answered (the status line followed RB7; released, RB7 reads %d: the programmer pulls it high)"},
    {"Pronto",
     "Ready"},
    {"Protezione rimossa; il chip e` cancellato.",
     "Code protection removed; the chip is erased."},
    {"REG",
     "REC"},
    {"Range non corretto.",
     "Range not valid."},
    {"Riduce la finestra ad icona",
     "Reduces the window to an icon"},
    {"Rimuove la protezione del PIC",
     "Removes the PIC's code protection"},
    {"Rimuovi &protezione...",
     "Remove &protection..."},
    {"Ripete l'ultima azione\n"
     "Ripeti",
     "Repeats the last action\n"
     "Repeat"},
    {"Ripristina l'azione precedentemente annullata\n"
     "Ripristina",
     "Redoes the action undone last\n"
     "Redo"},
    {"Ripristina la finestra alle dimensioni normali",
     "Restores the window to its normal size"},
    {"Ritorna al riquadro della finestra precedente\n"
     "Riquadro precedente",
     "Switches back to the window's previous pane\n"
     "Previous Pane"},
    {"SSC",
     "OVR"},
    {"Sa&lva con nome...",
     "Save &As..."},
    {"Salva con nome",
     "Save As"},
    {"Salva il documento attivo\n"
     "Salva",
     "Saves the active document\n"
     "Save"},
    {"Salva il documento attivo con un nuovo nome\n"
     "Salva con nome",
     "Saves the active document under a new name\n"
     "Save As"},
    {"Salvare le modifiche a %s?",
     "Save the changes to %s?"},
    {"Salvato %s in %s.",
     "Saved %s as %s."},
    {"Scrive sul PIC uno o piu` blocchi di memoria\nScrivi",
     "Writes one or more memory blocks into the PIC\nWrite"},
    {"&Scrivi...\tCtrl+W",
     "&Write...\tCtrl+W"},
    {"Seleziona l'intero documento\n"
     "Seleziona tutto",
     "Selects the whole document\n"
     "Select All"},
    {"Senza nome",
     "Untitled"},
    {"Sostituisce il testo specifico con un testo differente\n"
     "Sostituisci",
     "Replaces the given text with another\n"
     "Replace"},
    {"Taglia la selezione e la pone negli Appunti\n"
     "Taglia",
     "Cuts the selection to the Clipboard\n"
     "Cut"},
    {"Trova il testo specificato\n"
     "Trova",
     "Finds the given text\n"
     "Find"},
    {"Tutti i file (*)",
     "All files (*)"},
    {"Ultimo file usato",
     "Recent file"},
    {"Uso: norvik-cli COMANDO [ARGOMENTI]\n"
     "Programma i microcontrollori PIC16C84 e simili da immagini Intel HEX.\n"
     "\n"
     "Comandi:\n",
     "Usage: norvik-cli COMMAND [ARGS]\n"
     "Programs PIC16C84-class microcontrollers from Intel HEX images.\n"
     "\n"
     "Commands:\n"},
    {"Velmora\n"
     "\n"
     "HexImage\n"
     "Intel HEX Files (*.hex)\n"
     ".hex\n"
     "Norvik.Document\n"
     "Norvi Document",
     "Velmora\n"
     "\n"
     "HexImage\n"
     "Intel HEX Files (*.hex)\n"
     ".hex\n"
     "Norvik.Document\n"
     "Norvi Document"},
    {"Visualizza le informazioni sul programma, il numero di versione e le informazioni di copyright\n"
     "Informazioni su...",
     "Shows the program's information, version number and copyright\n"
     "About"},
    {"Warning",
     "Warning"},
    {"Words scritte: %d;\r\n"
     "Words immutate: %d.",
     "Words written: %d;\r\n"
     "Words unchanged: %d."},
    {"[s/N]",
     "[y/N]"},
    {"acceso",
     "on"},
    {"accesso negato, controllare i permessi del file e della directory",
     "access denied, check the permissions of the file and its directory"},
    {"attiva",
     "on"},
    {"blank [--blocks LIST]         controlla che il chip sia cancellato",
     "blank [--blocks LIST]         check that the chip is erased"},
    {"blank non vuole file",
     "blank takes no file"},
    {"blocco sconosciuto '%s' in --blocks; usare program,data,id,config",
     "unknown block '%s' in --blocks; use program,data,id,config"},
    {"chip: PIC16F84A, revisione %d (device ID %04X)",
     "part: PIC16F84A, revision %d (device ID %04X)"},
    {"%s, ma ogni word letta valeva 3FFF e questo programmatore tiene alta la linea di stato: un chip vergine e uno zoccolo vuoto si leggono allo stesso modo, e il confronto non li distingue; norvik-cli probe dice cosa vede il programmatore",
     "%s, but every word read as 3FFF and this programmer holds the status line high: a blank chip and an empty socket read alike, and the comparison cannot tell them apart; norvik-cli probe says what the programmer sees"},
    {"%s; %s contiene word di programma oltre la 0x01FF, che non vi stanno: sono scritte le word 0x0000-0x01FF, nulla oltre",
     "%s; %s holds program words past 0x01FF, which do not fit: words 0x0000-0x01FF were written, nothing past them"},
    {"%s nomina un %s, ma %s; non si e` fatto nulla. Dare la parte giusta, o %s",
     "%s names a %s, but %s; nothing was done. Give the right part, or %s"},
    {"%s nomina un %s, ma %s; sono scritte le word 0x0000-0x01FF, nulla oltre. Dare la parte giusta, o %s",
     "%s names a %s, but %s; words 0x0000-0x01FF were written, nothing past them. Give the right part, or %s"},
    {"Chip: nessuna risposta (ogni word letta valeva 0000, anche a 0x2006), o un PIC16F84 o PIC16F83 protetto con ID word e configuration word 0000; la prova non distingue i due casi",
     "Chip: no answer (every word read as 0000, 0x2006 too), or a PIC16F84 or PIC16F83 protected with ID words and configuration word 0000; the probe cannot tell the two apart"},
    {"Il chip non era protetto (configuration word %04X); la sequenza lo ha cancellato comunque: memoria di programma, EEPROM, ID word e configuration word.",
     "The chip was not protected (configuration word %04X); the sequence erased it all the same: program memory, EEPROM, ID words and configuration word."},
    {"chip: PIC16C84 o PIC16F84 (nessun device ID, %04X, a 0x2006): i due rispondono allo stesso modo, ma il bit del power-up timer vale il contrario e il PIC16C84 tiene solo i bit 4-0 della configuration word; --part ne nomina uno",
     "part: PIC16C84 or PIC16F84 (no device ID, %04X, at 0x2006): the two answer alike, but the power-up timer bit means the opposite and the PIC16C84 keeps only bits 4-0 of the configuration word; --part names one"},
    {"chip: PIC16F83 (la word 0x0200 ha riletto la word 0x0000); %s non ha word oltre la 0x01FF",
     "part: PIC16F83 (word 0x0200 read back word 0x0000); %s has no words past 0x01FF"},
    {"chip: PIC16F84 o PIC16F83 (nessun device ID; la configuration word %04X ha azzerati bit che un PIC16C84 legge sempre 1)",
     "part: PIC16F84 or PIC16F83 (no device ID; configuration word %04X has bits clear that a PIC16C84 always reads as 1)"},
    {"il chip corrisponde a %s",
     "the chip matches %s"},
    {"il chip e` protetto (configuration word %04X), percio` non e` vergine, e la sua memoria si legge come zeri; norvik-cli unprotect toglie la protezione, cancellando il chip",
     "the chip is code-protected (configuration word %04X), so it is not blank, and its memory reads as zeros; norvik-cli unprotect removes the protection, erasing the chip"},
    {"il chip e` protetto (configuration word %04X): la memoria di programma e l'EEPROM non si possono rileggere; norvik-cli unprotect toglie la protezione, cancellando il chip",
     "the chip is code-protected (configuration word %04X): its program memory and EEPROM cannot be read back; norvik-cli unprotect removes the protection, erasing the chip"},
    {"il chip e` protetto (configuration word %04X): la memoria di programma e l'EEPROM si leggono come zeri e non si sono confrontate; corrispondono a %s solo le ID word e la configuration word. norvik-cli unprotect toglie la protezione, cancellando il chip",
     "the chip is code-protected (configuration word %04X): its program memory and EEPROM read as zeros and were not compared; only the ID words and the configuration word match %s. norvik-cli unprotect removes the protection, erasing the chip"},
    {"il chip e` protetto (configuration word %04X): non si puo` scrivere; %s toglie la protezione, cancellando il chip. Non si e` scritto nulla",
     "the chip is code-protected (configuration word %04X): it cannot be written; %s removes the protection, erasing the chip. Nothing was written"},
    {"il chip non ha il device ID di un PIC16F84A (a 0x2006 legge %04X): e` un PIC16C84, PIC16F84 o PIC16F83",
     "the chip has no PIC16F84A device ID (it reads %04X at 0x2006): it is a PIC16C84, PIC16F84 or PIC16F83"},
    {"il chip risponde con il device ID di un PIC16F84A (%04X)",
     "the chip answers with a PIC16F84A's device ID (%04X)"},
    {"il chip si legge vergine",
     "the chip reads blank"},
    {"la configuration word del chip, %04X, ha azzerati bit che un PIC16C84 legge sempre 1: e` un PIC16F84 o PIC16F83",
     "the chip's configuration word, %04X, has bits clear that a PIC16C84 always reads as 1: it is a PIC16F84 or PIC16F83"},
    {"la configuration word vale 3FFF, prima e dopo, e questo programmatore tiene alta la linea di stato: un chip vergine e uno zoccolo vuoto si leggono allo stesso modo, percio` non si sa se c'era un chip da cancellare; norvik-cli probe dice cosa vede il programmatore",
     "the configuration word reads 3FFF, before and after, and this programmer holds the status line high: a blank chip and an empty socket read alike, so whether there was a chip to erase is not known; norvik-cli probe says what the programmer sees"},
    {"la word 0x0200 del chip ha riletto la word 0x0000: e` un PIC16F83, di 512 word",
     "the chip's word 0x0200 read back word 0x0000: it is a PIC16F83, of 512 words"},
    {"le word 0x0000 e 0x0200 del chip differiscono (%04X, %04X), percio` ha 1024 word",
     "the chip's words 0x0000 and 0x0200 differ (%04X, %04X), so it has 1024 words"},
    {"le word 0x0000 e 0x0200 del chip valgono entrambe %04X, come su un PIC16F83, le cui word oltre la 511 sono di nuovo le prime, e questa scrittura non cambia la word 0x0000 che lo mostrerebbe: un PIC16F83 e un chip di 1024 word non si distinguono. Non si e` scritto nulla; nominare il chip con %s (16f83, o 16c84, 16f84 per 1024 word)",
     "the chip's words 0x0000 and 0x0200 both read %04X, as on a PIC16F83, whose words past 511 are its first ones again, and this write does not change word 0x0000, which would show it: a PIC16F83 and a 1024-word chip cannot be told apart. Nothing was written; name the chip with %s (16f83, or 16c84, 16f84 for 1024 words)"},
    {"nessun chip ha risposto: ogni word letta valeva 0, e un PIC16C84 legge 1 i bit 13-5 della configuration word. C'e` %s; non si e` fatto nulla",
     "no chip answered: every word read as 0, and a PIC16C84 reads bits 13-5 of its configuration word as 1. Is there %s; nothing was done"},
    {"non si e` fatto nulla",
     "nothing was done"},
    {"ogni word letta valeva 0: nessun chip ha risposto, o il chip e` un PIC16F84 o PIC16F83 protetto con configuration word e ID word 0000, e le word lette non distinguono i due casi. C'e` %s; non si e` fatto nulla",
     "every word read as 0: no chip answered, or the chip is a PIC16F84 or PIC16F83 protected with configuration word and ID words 0000, and the words read cannot tell the two apart. Is there %s; nothing was done"},
    {"ogni word letta valeva 3FFF e questo programmatore tiene alta la linea di stato: un chip vergine e uno zoccolo vuoto si leggono allo stesso modo, e la lettura non li distingue. %s; norvik-cli probe dice cosa vede il programmatore",
     "every word read as 3FFF and this programmer holds the status line high: a blank chip and an empty socket read alike, and the read cannot tell them apart. %s; norvik-cli probe says what the programmer sees"},
    {"comando sconosciuto '%s'",
     "unknown command '%s'"},
    {"controllare che il programmatore sia collegato e alimentato",
     "check that the programmer is connected and powered"},
    {"controllare il cavo e l'alimentazione del programmatore, poi riprovare",
     "check the programmer's cable and power, then run it again"},
    {"convert IN.hex OUT.hex [--format inhx32|inhx8m]\n"
     "                                apre IN (INHX8M, INHX32 o INHX16) e lo salva in INHX32, il formato di Norvik, o in INHX8M",
     "convert IN.hex OUT.hex [--format inhx32|inhx8m]\n"
     "                                open IN (INHX8M, INHX32 or INHX16) and save it in INHX32, Norvik's layout, or in INHX8M"},
    {"convert vuole due file: norvik-cli convert IN.hex OUT.hex",
     "convert takes two files: norvik-cli convert IN.hex OUT.hex"},
    {"disattivata",
     "off"},
    {"dump FILE.hex                 stampa l'immagine in esadecimale, con la configuration word spiegata",
     "dump FILE.hex                 print the image as a hex dump, the configuration word decoded"},
    {"dump vuole un file: norvik-cli dump FILE.hex",
     "dump takes one file: norvik-cli dump FILE.hex"},
    {"e` una directory, non un file",
     "it is a directory, not a file"},
    {"errore di lettura o scrittura del disco",
     "a disk read or write error"},
    {"errore sconosciuto",
     "unknown error"},
    {"file",
     "file"},
    {"fine del file inattesa",
     "unexpected end of file"},
    {"formato del file non valido",
     "the file's format is not valid"},
    {"il chip differisce da %s in %zu word",
     "the chip differs from %s in %zu word"},
    {"il chip differisce da %s in %zu words",
     "the chip differs from %s in %zu words"},
    {"il chip e` ancora protetto (configuration word %04X); controllare la tensione di programmazione e ripetere %s",
     "the chip is still code-protected (configuration word %04X); check the programming voltage and run %s again"},
    {"il chip e` protetto (configuration word %04X), percio` la sua memoria si legge come zeri; %s toglie la protezione, cancellando il chip",
     "the chip is code-protected (configuration word %04X), so its memory reads as zeros; %s removes the protection, erasing the chip"},
    {"%s contiene cio` che si e` letto",
     "%s holds what was read"},
    {"il chip non e` vergine: %zu word non e` cancellata",
     "the chip is not blank: %zu word is not erased"},
    {"il chip non e` vergine: %zu words non sono cancellate",
     "the chip is not blank: %zu words are not erased"},
    {"il collegamento simbolico appartiene a un altro utente in una directory condivisa e per sicurezza non viene seguito",
     "the symbolic link belongs to another user in a shared directory and is not followed, for safety"},
    {"il file e` in uso",
     "the file is in use"},
    {"il file non esiste",
     "the file does not exist"},
    {"il percorso contiene un ciclo di collegamenti simbolici",
     "the path contains a loop of symbolic links"},
    {"il percorso non e` valido",
     "the path is not valid"},
    {"interrotto; %s",
     "interrupted; %s"},
    {"interrotto; %s e` stato prima salvato per intero",
     "interrupted; %s was saved in full first"},
    {"interrotto; il chip e` scritto solo in parte, scriverlo di nuovo",
     "interrupted; the chip is only partly written, write it again"},
    {"interrotto; il chip non e` stato toccato",
     "interrupted; the chip was not touched"},
    {"interrotto; la lettura non e` finita",
     "interrupted; the read was not finished"},
    {"interrotto; la lettura non e` finita e %s",
     "interrupted; the read was not finished and %s"},
    {"la porta non risponde: %s. Il trasferimento si e` fermato dopo %d word; controllare il cavo e l'alimentazione del programmatore, poi riprovare",
     "the port failed: %s. The transfer stopped after %d word; check the programmer's cable and power, then run it again"},
    {"la porta non risponde: %s. Il trasferimento si e` fermato dopo %d words; controllare il cavo e l'alimentazione del programmatore, poi riprovare",
     "the port failed: %s. The transfer stopped after %d words; check the programmer's cable and power, then run it again"},
    {"la porta non risponde: %s; %s",
     "the port failed: %s; %s"},
    {"la rimozione della protezione e` arrivata alla fine ma non e` stata controllata; norvik-cli probe legge la configuration word del chip",
     "the protection removal ran to its end but was not checked; norvik-cli probe reads the chip's configuration word"},
    {"nemmeno la prima word si e` verificata; norvik-cli probe controlla il cavo, il programmatore e il chip",
     "not even the first word verified; norvik-cli probe checks the cable, the programmer and the chip"},
    {"nessun chip ha risposto: la configuration word valeva 0. C'e` %s",
     "no chip answered: the configuration word read as 0. Is there %s"},
    {"nessun chip ha risposto: ogni word letta valeva 0. C'e` %s",
     "no chip answered: every word read as 0. Is there %s"},
    {"nessun chip ha risposto; c'e` %s",
     "no chip answered; is there %s"},
    {"nessun comando",
     "no command given"},
    {"nessun programmatore ha risposto su %s: ogni word letta valeva tutti uno e la linea di stato non ha seguito RB7; controllare il cavo, l'alimentazione del programmatore e che NORVIK_PORT nomini la porta a cui e` collegato",
     "no programmer answered on %s: every word read as all ones and the status line did not follow RB7; check the cable, the programmer's power, and that NORVIK_PORT names the port it is on"},
    {"nessun programmatore ha risposto; controllare il cavo, l'alimentazione del programmatore e che NORVIK_PORT nomini la porta a cui e` collegato",
     "no programmer answered; check the cable, the programmer's power, and that NORVIK_PORT names the port it is on"},
    {"non confermato; il chip non e` stato toccato",
     "not confirmed; the chip was not touched"},
    {"non e` un file regolare",
     "it is not a regular file"},
    {"non e` un file regolare: la lettura attende dati che non arrivano",
     "it is not a regular file: reading it waits for data that never comes"},
    {"non si e` confrontato nulla",
     "nothing was compared"},
    {"non si e` scritto nulla",
     "nothing was written"},
    {"oscillatore %s, watchdog %s, power-up timer %s, protezione %s",
     "oscillator %s, watchdog %s, power-up timer %s, code protection %s"},
    {"probe                         controlla che il programmatore risponda, che ci sia un chip, e quale",
     "probe                         check that the programmer answers, a chip is in it, and which"},
    {"read OUT.hex [--image IN.hex] [--blocks LIST] [--program FROM-TO] [--data FROM-TO]\n"
     "                                legge il chip (ogni blocco) in una nuova immagine (o in quella di IN) e la salva:\n"
     "                                i blocchi letti (e quelli di IN); OUT non si sostituisce con una lettura di\n"
     "                                nessun chip o di un chip protetto",
     "read OUT.hex [--image IN.hex] [--blocks LIST] [--program FROM-TO] [--data FROM-TO]\n"
     "                                read the chip (every block) into a new image (or IN's) and save it: the\n"
     "                                blocks read (and IN's); OUT is not replaced by a read of no chip or of a\n"
     "                                protected chip"},
    {"read vuole un file d'uscita: norvik-cli read OUT.hex [opzioni]",
     "read takes one output file: norvik-cli read OUT.hex [options]"},
    {"scrivere l'uscita non e` riuscito (%s)",
     "writing the output failed (%s)"},
    {"spazio su disco esaurito",
     "the disk is full"},
    {"spento",
     "off"},
    {"superato il limite di dimensione dei file",
     "the file-size limit was exceeded"},
    {"troppi file aperti",
     "too many open files"},
    {"un chip nello zoccolo, orientato nel verso giusto?",
     "a chip in the socket, the right way round?"},
    {"unprotect [--yes]             rimuove la protezione (cancella il chip)",
     "unprotect [--yes]             remove code protection (erases the chip)"},
    {"unprotect non vuole file",
     "unprotect takes no file"},
    {"vergine",
     "blank"},
    {"verify FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--ignore-errors]\n"
     "                                confronta il chip con l'immagine; non programma nulla; un file con righe\n"
     "                                rifiutate non si confronta, se non con --ignore-errors",
     "verify FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--ignore-errors]\n"
     "                                compare the chip with the image; programs nothing; a file with rejected\n"
     "                                lines is not compared, unless --ignore-errors"},
    {"write FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--no-auto] [--ignore-errors]\n"
     "                                scrive l'immagine nel chip, verificando ogni word; un file con righe\n"
     "                                rifiutate non si scrive, se non con --ignore-errors",
     "write FILE.hex [--blocks LIST] [--program FROM-TO] [--data FROM-TO] [--no-auto] [--ignore-errors]\n"
     "                                write the image into the chip, verifying every word; a file with\n"
     "                                rejected lines is not written, unless --ignore-errors"},
    {"il chip e` protetto (configuration word %04X), percio` la sua memoria si legge come zeri; norvik-cli unprotect toglie la protezione, cancellando il chip. %s",
     "the chip is code-protected (configuration word %04X), so its memory reads as zeros; norvik-cli unprotect removes the protection, erasing the chip. %s"},
    {"%s e` rimasto com'era; cio` che si e` letto e` in %s",
     "%s was left as it was; what was read is in %s"},
    {"interrotto dal segnale %d quando il comando era alla fine; cio` che ha detto sopra vale",
     "stopped by signal %d as the command was ending; what it said above holds"},
    {"%s ha righe rifiutate (%llu): le sue word perse resterebbero vergini, percio` il chip non e` stato toccato; correggere il file, o dare --ignore-errors per andare avanti con le righe accettate",
     "%s has rejected lines (%llu): its lost words would be left blank, so the chip was not touched; correct the file, or give --ignore-errors to go on with the lines accepted"},
    {"Il file aperto aveva righe rifiutate (%llu): le loro word resterebbero vergini nel chip. Scrivere lo stesso?",
     "The file opened had rejected lines (%llu): their words would be left blank in the chip. Write anyway?"},
    {"--state %s e --log %s sono lo stesso file: il salvataggio del numero sostituirebbe il registro; dare loro due file diversi",
     "--state %s and --log %s are one file: saving the number would replace the log; give them two different files"},
    {"l'ingresso standard e` finito prima di --count %llu: chip programmati %d",
     "standard input ended short of --count %llu: chips programmed %d"},
    {"i numeri di serie sono finiti: anche l'ultimo, 18446744073709551615, e` stato dato",
     "the serial numbers are used up: the last, 18446744073709551615, was handed out too"},
    {"il file di stato %s non e` un file regolare; dare a %s un file normale",
     "state file %s is not a regular file; give %s an ordinary file"},
    {"il file di stato %s ha %llu nomi (hard link): un salvataggio li separerebbe e un batch sull'altro nome ridarebbe gli stessi numeri; dare a %s un file con un nome solo (un link simbolico va bene)",
     "state file %s has %llu names (hard links): a save would part them and a batch on another name would hand out the same numbers again; give %s a file with one name (a symlink is fine)"},
    {"il file di stato %s dice che i numeri di serie sono finiti: anche l'ultimo, 18446744073709551615, e` stato dato; dare a %s un altro file",
     "state file %s says the serial numbers are used up: the last, 18446744073709551615, was handed out too; give %s another file"},
    {"tolto %s, lasciato da un salvataggio del file di stato interrotto (un batch ucciso); il file di stato e` intatto",
     "removed %s, left by a save of the state file that was broken off (a batch killed); the state file is intact"},
    {"il registro %s non e` un file regolare (una FIFO, un dispositivo, una directory); dare a %s un file normale",
     "log %s is not a regular file (a FIFO, a device, a directory); give %s an ordinary file"},
    {"il registro %s finiva a meta` riga; si e` aggiunto un a capo, cosi` la riga seguente resta sua",
     "log %s ended in the middle of a line; a newline was added, so the next line stays its own"},
    {"Avvia il trasferimento",
     "Starts the transfer"},
    {"Chiude la finestra; durante il trasferimento lo ferma alla word successiva",
     "Closes the window; during the transfer, stops it at the next word"},
    {"Il primo byte della EEPROM dati, da 0 a 63",
     "The first byte of the data EEPROM, 0 to 63"},
    {"L'ultima word di programma, in decimale",
     "The last program word, in decimal"},
    {"L'ultimo byte della EEPROM dati, da 0 a 63",
     "The last byte of the data EEPROM, 0 to 63"},
    {"La EEPROM dati, dal byte Da al byte A",
     "The data EEPROM, from byte From to byte To"},
    {"La configuration word: oscillatore, watchdog, power-up timer, protezione",
     "The configuration word: oscillator, watchdog, power-up timer, protection"},
    {"La memoria di programma, dalla word Da alla word A",
     "The program memory, from word From to word To"},
    {"La prima word di programma, in decimale",
     "The first program word, in decimal"},
    {"Le quattro ID word",
     "The four ID words"},
    {"Scrivendo, legge prima ogni word e lascia com'e` quella che vale gia` come nell'immagine: molto piu` veloce su un chip quasi uguale",
     "When writing, reads each word first and leaves one that already holds the image's value: much faster on a chip that is nearly the same"},
    {"%d di %d",
     "%d of %d"},
    {", %d s",
     ", %d s left"},
    {"Intervallo non valido",
     "Invalid range"},
    {"Range non corretto: Data EEPROM da %u a %u. Da e A vanno da 0 a %u, Da non oltre A.",
     "Range not valid: Data EEPROM from %u to %u. From and To go from 0 to %u, From not past To."},
    {"Range non corretto: Program EEPROM da %u a %u. Da e A vanno da 0 a %u, Da non oltre A.",
     "Range not valid: Program EEPROM from %u to %u. From and To go from 0 to %u, From not past To."},
    {"Interrotto",
     "Stopped"},
    {"La protezione potrebbe non essere stata rimossa.",
     "The protection may not have been removed."},
    {"Le immagini si possono aprire, modificare e salvare anche senza programmatore. Per programmare, scegliere la porta con NORVIK_PORT (per esempio NORVIK_PORT=/dev/parport0, o NORVIK_PORT=sim: per il programmatore simulato) e riavviare Norvik.",
     "Images can be opened, edited and saved without a programmer too. To program, choose the port with NORVIK_PORT (for example NORVIK_PORT=/dev/parport0, or NORVIK_PORT=sim: for the simulated programmer) and start Norvik again."},
    {"Letta %d word di %d.",
     "Read %d word of %d."},
    {"Lette %d words di %d.",
     "Read %d words of %d."},
    {"%s: %llu riga non e` un record HEX valido ed e` stata scartata.",
     "%s: %llu line is not a valid HEX record and was left out."},
    {"%s: %llu righe non sono record HEX validi e sono state scartate.",
     "%s: %llu lines are not valid HEX records and were left out."},
    {"Nessuna riga conteneva dati: l'immagine e` vuota, con i valori di un chip cancellato.",
     "No line held data: the image is empty, with an erased chip's values."},
    {"Lettura di controllo della configuration word... %.1f s",
     "Reading the configuration word back to check it... %.1f s"},
    {"Rimozione della protezione: cancellazione del chip... %.1f s",
     "Removing the protection: erasing the chip... %.1f s"},
    {"Fermare la scrittura? Il chip restera` scritto solo in parte.",
     "Stop the write? The chip will be only partly written."},
    {"Fermare la lettura? L'immagine restera` com'era.",
     "Stop the read? The image will stay as it was."},
    {"erase non vuole file",
     "erase takes no file"},
    {"erase cancella i blocchi program e data: --blocks program, data o program,data",
     "erase erases the program and data blocks: --blocks program, data or program,data"},
    {"il chip si rilegge cancellato",
     "the chip reads back erased"},
    {"erase [--blocks LIST] [--yes] cancella la memoria di programma e l'EEPROM dati (LIST: program,\n                                data) e le rilegge vergini",
     "erase [--blocks LIST] [--yes] erases the program memory and the data EEPROM (LIST: program,\n                                data) and reads them back blank"},
    {"memoria di programma",
     "program memory"},
    {"EEPROM dati",
     "data EEPROM"},
    {"ID word",
     "ID words"},
    {"configuration word",
     "configuration word"},
    {" e ",
     " and "},
    {"la word di programma 0x%04X",
     "program word 0x%04X"},
    {"il byte di EEPROM 0x%02X",
     "EEPROM byte 0x%02X"},
    {"la ID word %d",
     "ID word %d"},
    {"la configuration word",
     "the configuration word"},
    {"La porta non risponde: %s; la cancellazione potrebbe non essere finita. Controllare il cavo e l'alimentazione del programmatore, poi riprovare.",
     "The port failed: %s; the erase may not have finished. Check the programmer's cable and power, then try again."},
    {"Il chip e` stato cancellato tutto, ma riscrivendo cio` che non si doveva cancellare %s non ha riletto il suo valore: quel contenuto e` perso.",
     "The whole chip was erased, but while writing back what was not to be erased, %s did not read back its value: that content is lost."},
    {"Cancellazione non riuscita: %d word non si rilegge vergine, la prima e` %s. Controllare la tensione di programmazione e riprovare.",
     "The erase failed: %d word does not read back blank, the first is %s. Check the programming voltage and try again."},
    {"Cancellazione non riuscita: %d words non si rileggono vergini, la prima e` %s. Controllare la tensione di programmazione e riprovare.",
     "The erase failed: %d words do not read back blank, the first is %s. Check the programming voltage and try again."},
    {"Cancellato e riletto vergine: %s.",
     "Erased and read back blank: %s."},
    {"Il chip puo` essere un PIC16C84 (non ha device ID, e la configuration word non lo esclude), che cancella la memoria di programma solo con la sequenza che toglie la protezione, che cancella tutto il chip: il resto e` stato riscritto com'era e verificato.",
     "The chip may be a PIC16C84 (it has no device ID, and its configuration word does not rule one out), which erases its program memory only with the sequence that removes the protection, which erases the whole chip: the rest was written back as it was and verified."},
    {"Il %s cancella la memoria di programma solo con la sequenza che toglie la protezione, che cancella tutto il chip: il resto e` stato riscritto com'era e verificato.",
     "The %s erases its program memory only with the sequence that removes the protection, which erases the whole chip: the rest was written back as it was and verified."},
    {"Il chip era protetto: lo cancella solo la sequenza che toglie la protezione, e tutto.",
     "The chip was protected: only the sequence that removes the protection erases it, and all of it."},
    {"Procedendo si cancellera` dal chip: %s. Continuare?",
     "This will erase from the chip: %s. Continue?"},
    {"Cancellazione del chip... %.1f s",
     "Erasing the chip... %.1f s"},
    {"Il chip nominato nelle impostazioni, %s, non e` quello nello zoccolo: %s. Non si e` cancellato nulla.",
     "The chip named in the settings, %s, is not the one in the socket: %s. Nothing was erased."},
    {"Nessun programmatore ha risposto alla rilettura: ogni word valeva tutti uno e la linea di stato non ha seguito RB7, percio` non si sa se il chip e` cancellato. Controllare il cavo e l'alimentazione del programmatore, poi riprovare.",
     "No programmer answered the read-back: every word read as all ones and the status line did not follow RB7, so whether the chip is erased is not known. Check the programmer's cable and power, then try again."},
    {"%s %s: DA viene dopo A; dare DA non oltre A, da 0 a %u (0x%X)",
     "%s %s: FROM comes after TO; give FROM no later than TO, from 0 to %u (0x%X)"},
    {"%s %s: non e` un chip; usare %s",
     "%s %s: not a part; use %s"},
    {"%s %s: non e` un intervallo DA-A di numeri (decimali o esadecimali 0x)",
     "%s %s: not a FROM-TO range of numbers (decimal or 0x-hex)"},
    {"%s %s: oltre l'ultimo indirizzo; dare DA-A da 0 a %u (0x%X)",
     "%s %s: past the last address; give FROM-TO from 0 to %u (0x%X)"},
    {"%s non prende %s; le sue opzioni: %s",
     "%s does not take %s; its options: %s"},
    {"%s; le opzioni di %s: %s",
     "%s; the options of %s: %s"},
    {"Opzioni:",
     "Options:"},
    {"chip trovato: %s (device ID %04X, configuration word %04X, word 0 %04X)",
     "chip found: %s (device ID %04X, configuration word %04X, word 0 %04X)"},
    {"configuration word: bit tenuti %04X (gli altri si leggono 1); protezione attiva se uno dei bit %04X vale 0; power-up timer bit 3, acceso a %d; watchdog bit 2; oscillatore bit 1-0 (LP, XT, HS, RC)",
     "configuration word: bits kept %04X (the others read 1); protection on while any of bits %04X reads 0; power-up timer bit 3, on at %d; watchdog bit 2; oscillator bits 1-0 (LP, XT, HS, RC)"},
    {"device ID %04X a 0x%04X, la revisione nei bit 4-0",
     "device ID %04X at 0x%04X, the revision in bits 4-0"},
    {"leggere l'ingresso standard non e` riuscito (%s)",
     "reading standard input failed (%s)"},
    {"lettura di %s",
     "reading %s"},
    {"memoria di programma %d word, EEPROM %d byte; ciclo di programmazione %u ms, EEPROM %u ms",
     "program memory %d words, EEPROM %d bytes; programming cycle %u ms, EEPROM %u ms"},
    {"nessun device ID",
     "no device ID"},
    {"nessuna cartella temporanea per l'uscita standard (%s); impostare TMPDIR",
     "no temporary directory for standard output (%s); set TMPDIR"},
    {"parts                         elenca i chip (misure, device ID, configuration word) e i\n                                collegamenti predefiniti degli adattatori",
     "parts                         list the chips (sizes, device ID, configuration word) and the\n                                adapters' default wirings"},
    {"parts non vuole argomenti: '%s'",
     "parts takes no argument: '%s'"},
    {"porta parallela: D0 RB7 (PGD), D1 RB6 (PGC), D2 rilascia RB7, D3 Vpp su MCLR, D4 alimentazione con MCLR basso, D5 riposo; ACK (bit 6 dello stato) legge RB7",
     "parallel port: D0 RB7 (PGD), D1 RB6 (PGC), D2 releases RB7, D3 Vpp on MCLR, D4 power with MCLR low, D5 idle; ACK (status bit 6) reads RB7"},
    {"probe non vuole file ne' argomenti: '%s'",
     "probe takes no file or argument: '%s'"},
    {"ritmo %s: clock alto %lld ns, basso %lld ns, %lld ns dopo un dato; ciclo di programmazione %u ms, EEPROM %u ms",
     "timing %s: clock high %lld ns, low %lld ns, %lld ns after a data frame; programming cycle %u ms, EEPROM %u ms"},
    {"scrittura di %s, ogni word",
     "writing %s, every word"},
    {"scrittura di %s, saltando le word che il chip ha gia`",
     "writing %s, skipping the words the chip already holds"},
    {"scrivere l'immagine sull'uscita standard non e` riuscito (%s)",
     "writing the image to standard output failed (%s)"},
    {"trasferimenti USB: %ld",
     "USB transfers: %ld"},
    {"%s non vuole un valore",
     "%s takes no value"},
    {"%s vuole un valore: %s",
     "%s needs a value: %s"},
    {"mostra l'uso del comando e ogni opzione che prende",
     "show the command's usage and every option it takes"},
    {"niente barra di avanzamento ne' righe di riuscita; gli errori si dicono sempre",
     "no progress bar and no success lines; errors are always told"},
    {"dice anche cio` che si e` fatto: il chip trovato, le pause, i blocchi e gli intervalli, i trasferimenti USB",
     "tell also what was done: the chip found, the pauses, the blocks and ranges, the USB transfers"},
    {"la porta: /dev/parport0 (il predefinito), un percorso ppdev, io:0x378, ftdi[:OPZIONI] o sim[:OPZIONI]; vale piu` di NORVIK_PORT",
     "the port: /dev/parport0 (the default), a ppdev path, io:0x378, ftdi[:OPTIONS] or sim[:OPTIONS]; beats NORVIK_PORT"},
    {"il chip: auto (il predefinito), 16c84, 16f84, 16f84a, 16f83; vale piu` di NORVIK_PART",
     "the chip: auto (the default), 16c84, 16f84, 16f84a, 16f83; beats NORVIK_PART"},
    {"il ritmo: standard (il predefinito), fast o fast:margin=N; vale piu` di NORVIK_TIMING",
     "the pace: standard (the default), fast or fast:margin=N; beats NORVIK_TIMING"},
    {"il risultato in un oggetto JSON sull'uscita standard",
     "the result as one JSON object on standard output"},
    {"i blocchi: program,data,id,config separati da virgole",
     "the blocks: program,data,id,config separated by commas"},
    {"le word di programma da DA ad A, o un solo indirizzo, decimali o esadecimali 0x",
     "the program words from FROM to TO, or one address, decimal or 0x-hex"},
    {"i byte di EEPROM da DA ad A (0-63), o un solo indirizzo",
     "the EEPROM bytes from FROM to TO (0-63), or one address"},
    {"legge nell'immagine di IN, i cui blocchi non letti restano",
     "read into IN's image, whose blocks not read stay"},
    {"scrive ogni word, anche quelle che il chip ha gia`",
     "write every word, also those the chip already holds"},
    {"va avanti con le righe accettate di un file che ne ha di rifiutate",
     "go on with the accepted lines of a file that has rejected ones"},
    {"non chiede conferma",
     "ask no confirmation"},
    {"il formato d'uscita: inhx32 (il predefinito) o inhx8m",
     "the output format: inhx32 (the default) or inhx8m"},
    {"finisce dopo N chip programmati",
     "end after N chips programmed"},
    {"il primo numero di serie; attiva i numeri di serie",
     "the first serial number; turns serial numbers on"},
    {"il passo dei numeri di serie (1 se non dato)",
     "the serial numbers' step (1 when not given)"},
    {"dove va il numero: id (il predefinito), data:ADDR[:N] o prog:ADDR[:N]",
     "where the number goes: id (the default), data:ADDR[:N] or prog:ADDR[:N]"},
    {"il file che tiene il prossimo numero di serie",
     "the file that keeps the next serial number"},
    {"il registro: una riga CSV per chip",
     "the log: one CSV line a chip"},
    {"numeri di serie e registri nel database PostgreSQL URL",
     "serial numbers and logs in the PostgreSQL database URL"},
    {"il nome del batch nel database",
     "the batch's name in the database"},
    {"le righe come il file di --log",
     "the lines as the --log file has them"},
    {"--csv vale solo per db log",
     "--csv is for db log only"},
    {"db init non prende --batch: crea le tabelle di ogni batch",
     "db init takes no --batch: it creates the tables of every batch"},
    {"nessuna, oltre a -q, -v e --help",
     "none, besides -q, -v and --help"},
    {"l'immagine",
     "the image"},
    // The main window's commands.
    {"&Verifica...\tCtrl+E",
     "&Verify...\tCtrl+E"},
    {"Controllo v&uoto...\tCtrl+B",
     "&Blank check...\tCtrl+B"},
    {"&Rileva chip\tCtrl+D",
     "&Detect chip\tCtrl+D"},
    {"C&hip",
     "C&hip"},
    {"PIC16C84",
     "PIC16C84"},
    {"PIC16F84",
     "PIC16F84"},
    {"PIC16F84A",
     "PIC16F84A"},
    {"PIC16F83",
     "PIC16F83"},
    {"&Automatico",
     "&Auto"},
    {"Pro&duzione...",
     "Pr&oduction..."},
    {"Porta e &tempi...",
     "Port and &timing..."},
    {"I&mmagine",
     "I&mage"},
    {"&Configurazione e ID...",
     "&Configuration and ID..."},
    {"Confronta il PIC con l'immagine e ne elenca le differenze\nVerifica",
     "Compares the PIC with the image and lists the differences\nVerify"},
    {"Controlla che il PIC sia vergine e ne elenca le word scritte\nControllo vuoto",
     "Checks that the PIC is blank and lists the words that are not\nBlank check"},
    {"Controlla il programmatore e riconosce il chip nello zoccolo\nRileva chip",
     "Checks the programmer and recognises the chip in the socket\nDetect chip"},
    {"Programma una serie di chip con i numeri di serie, su piu` programmatori",
     "Programs a batch of chips with serial numbers, on one or more programmers"},
    {"Sceglie la porta del programmatore e il profilo dei tempi",
     "Chooses the programmer's port and the timing profile"},
    {"Riconosce il chip dal device ID e dalle sue dimensioni",
     "Recognises the chip by its device ID and its size"},
    {"Programma un PIC16C84",
     "Programs a PIC16C84"},
    {"Programma un PIC16F84",
     "Programs a PIC16F84"},
    {"Programma un PIC16F84A",
     "Programs a PIC16F84A"},
    {"Programma un PIC16F83",
     "Programs a PIC16F83"},
    {"Modifica la configuration word dell'immagine bit per bit, e le ID word",
     "Edits the image's configuration word by its fuses, and the ID words"},
};

} // namespace

std::span<const STranslation> EnglishTable() { return kEnglish; }

const char* EnglishText(const char* italian)
{
    static const std::unordered_map<std::string_view, const char*> table = [] {
        std::unordered_map<std::string_view, const char*> t;
        for (const STranslation& e : kEnglish)
            t.emplace(e.italian, e.english);
        return t;
    }();
    const auto it = table.find(italian);
    return it == table.end() ? nullptr : it->second;
}
