       NOP
