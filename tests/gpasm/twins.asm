; SPDX-License-Identifier: GPL-3.0-or-later
; One image in two layouts, as gputils 1.4.0 writes them:
;   gpasm -a inhx16 -o twins-inhx16.hex twins.asm
;   gpasm -a inhx8m -o twins-inhx8m.hex twins.asm
        list    p=16f84
        __config 0x3FF1
        __idlocs 0x1234
        org     0x000
start   bsf     0x03, 5         ; bank 1
        clrf    0x06            ; TRISB: port B all outputs
        bcf     0x03, 5         ; bank 0
loop    incf    0x06, 1         ; PORTB
        movlw   0xA5
        movwf   0x0C
        decfsz  0x0C, 1
        goto    $-1
        goto    loop
        org     0x3F0           ; the last two records of program memory
        dw      0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0x0F10
        dw      0x1112, 0x1314, 0x1516, 0x1718, 0x191A, 0x1B1C, 0x1D1E, 0x3F20
        org     0x2100
        de      "NORVIK", 0xFF, 0x80
        end
