       BYTE 3
