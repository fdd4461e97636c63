WARNA123 NOP
       UNL
WARNB123 NOP
       BYTE >1FF
MIXEDLAB MOVE
       LIST
       TITL BAD
       TITL 'Second page: a title of sixty-one characters, cut at sixty..X'
       PAGE
       NOP
