        NOP
        COPY missing.equ
