VAL    EQU  >0A
       BYTE VAL
       MOVE
       END
       BYTE >FF
