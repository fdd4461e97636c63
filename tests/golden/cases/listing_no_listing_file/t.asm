       NOP
       MOVE
X      EQU  FWD
FWD    EQU  1
       BYTE 1,2,3,4,5,GHOST
LONGNAME NOP
       MOVE this line is one hundred characters long and reaches standard output whole: 0123456789..
       TITL BAD
