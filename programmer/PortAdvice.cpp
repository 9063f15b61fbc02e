// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/PortAdvice.h"

#include "base/Translate.h"

const char kPpdevAccessAdvice[] = NT(
    "Impossibile usare la porta parallela %s. Da controllare:\r\n"
    "-che il dispositivo ppdev ci sia: caricare i moduli parport_pc e ppdev (sudo modprobe parport_pc ppdev);\r\n"
    "-il permesso di aprirlo, che ha il gruppo lp: aggiungersi al gruppo (sudo adduser $USER lp) e rientrare;\r\n"
    "-che nessun altro programma o driver (la stampante, lp) tenga la porta;\r\n"
    "-NORVIK_PORT sceglie un altro dispositivo, NORVIK_PORT=sim il programmatore simulato.");
const char kDirectIoAccessAdvice[] = NT(
    "Impossibile usare la porta parallela %s. Da controllare:\r\n"
    "-l'accesso diretto alle porte vuole root o la capacita` CAP_SYS_RAWIO;\r\n"
    "-NORVIK_PORT=/dev/parport0 usa invece il dispositivo ppdev, che basta il gruppo lp ad aprire;\r\n"
    "-NORVIK_PORT=sim sceglie il programmatore simulato.");
