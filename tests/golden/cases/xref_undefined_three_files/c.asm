       BYTE Q
