LABEL1  NOP
        COPY parts.equ
LABEL12 NOP
label1  NOP
PORTA   NOP
        END
