       BYTE 1
R5     END
       MOVE
