LONGNAME NOP
       COPY defs.asm
       MOVE
       COPY Low.asm
       BYTE GHOST
       COPY defs.asm
       END
