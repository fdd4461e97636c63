       BYTE >100
