       NOP
       COPY inner.asm
