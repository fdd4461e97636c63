LONGNAME NOP
       OPTION W
       BYTE >1FF
       MOVE
