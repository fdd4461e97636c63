 BYTE 1
 COPY defs.asm
 BYTE 2
 COPY Low.asm
 BYTE 4
 COPY defs.asm
