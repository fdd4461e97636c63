       BYTE 1
       COPY defs.asm
       COPY Low.asm
       COPY defs.asm
