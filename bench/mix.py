#!/usr/bin/env python3
"""Large sources for whole-process comparisons, in KORA's syntax and in 64tass's.

    bench/mix.py kora   LINES OUT.asm   the statement mix for kora
    bench/mix.py 64tass LINES OUT.asm   the same statements for 64tass (Debian package 64tass)
    bench/mix.py sorted LABELS OUT.asm  LABELS names defined in ascending order, each used once

Ten statements repeat: instructions of one, two and three bytes, a relative jump back and one
ahead, a far branch ahead and a far call back, and a four-byte data statement. Every fourth
line has a label, and every 200 lines a new origin keeps any size inside the address space.
bench/mix-1m.sha256 holds the checksum of kora's outputs for the 1M-line mix.
"""
import sys

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
ORIGIN_EVERY = 200

# The statements of one round, in each syntax; {t} is a label.
STATEMENTS = {
    "kora": {"origin": " RORG 0",
             "round": ["NOP", "MOV %18,A", "MOV %18,R4", "JNZ {t}", "BR @{t}",
                       "INC A", "JZ {t}", "CALL @{t}", "BYTE 1,2,3,4", "MOV R18,A"]},
    "64tass": {"origin": "\t* = $1000",
               "round": ["nop", "lda #18", "sta 4660", "bne {t}", "jmp {t}",
                         "inx", "beq {t}", "jsr {t}", ".byte 1,2,3,4", "sta 18"]},
}


def label(k):
    """L and five base-36 digits: L00000, L00001, ..."""
    digits = ""
    for _ in range(5):
        k, digit = divmod(k, 36)
        digits = DIGITS[digit] + digits
    return "L" + digits


def target(position, k, labels, line):
    """The label a jump at this position of the round goes to."""
    if position == 3:  # back to this group's own label
        return k
    if position == 6:  # ahead to the next label, when it lies in the same origin block
        ahead = k + 1
        return ahead if ahead < labels and ahead * 4 // ORIGIN_EVERY == line // ORIGIN_EVERY else k
    if position == 4:  # a far branch ahead
        return min(labels - 1, k + 997)
    return max(0, k - 499)  # a far call back


def statement_mix(syntax, lines, out):
    origin, statements = STATEMENTS[syntax]["origin"], STATEMENTS[syntax]["round"]
    labels = (lines + 3) // 4
    out.write(origin + "\n")
    for line in range(lines):
        if line and line % ORIGIN_EVERY == 0:
            out.write(origin + "\n")
        k, position = line // 4, line % 10
        statement = statements[position]
        if "{t}" in statement:
            statement = statement.format(t=label(target(position, k, labels, line)))
        out.write(f"{label(k) if line % 4 == 0 else ''}\t{statement}\n")


def sorted_labels(labels, out):
    out.write(" RORG 0\n")
    for k in range(labels):
        out.write(f"{label(k)}\tEQU {k % 65536}\n")
    for k in range(labels):
        out.write(f"\tDATA {label(k)}\n")


if __name__ == "__main__":
    kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(path, "w") as out:
        if kind == "sorted":
            sorted_labels(count, out)
        else:
            statement_mix(kind, count, out)
