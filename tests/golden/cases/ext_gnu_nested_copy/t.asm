       NOP
       COPY outer.asm
       NOP
