       BYTE 1,2,3,4,5
       OPTION F
       BYTE 1,2,3,4,5
       OPTION B,T
       TEXT 'ABCDEFGH'
       BYTE 1,2,3,4,5
       DATA 1,2,3
       OPTION D, X
       DATA 1,2,3
