       BYTE >1FF
       NOP
       MOVE
