FAR     EQU  >100
        JMP  FAR
        INC  RX
        MOVV A,B
        BYTE >1FF
        BYTE 1,NOSUCH+2
BACK    JMP  BACK-200
        END
