m.mpo m.lst: m.asm defs.asm low.asm

defs.asm:

low.asm:
