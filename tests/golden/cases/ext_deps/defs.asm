       BYTE 2
