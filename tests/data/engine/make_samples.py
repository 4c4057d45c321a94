#!/usr/bin/env python3
"""Writes the engine sample files of this folder from an independent, plain
implementation of the two encrypted-file formats (docs/formats/). The C++
tests decrypt these files and compare them byte for byte with their own
output, so the two implementations check each other.

Run from this folder: python3 make_samples.py
"""

MAIN_TIR = 582417
MAIN_VERIF = b"c2gqgvpgoblpbcmjpdujsmc"
PLAIN_TIR = 618253


class Keystream:
    def __init__(self, password: bytes, tir: int):
        self.state = (1000 + sum(password)) & 0xFFFFFFFF
        self.tir = tir & 0xFFFFFFFF
        self.password = password
        self.b = 0

    def shift(self) -> int:
        self.state = (self.state * 134775813 + 1) & 0xFFFFFFFF
        r = (self.state * self.tir) >> 32
        p = self.password[self.b] if self.password else 0
        if self.password:
            self.b = (self.b + 1) % len(self.password)
        return (r + p) & 0xFF

    def add(self, data: bytes) -> bytes:
        return bytes((c + self.shift()) & 0xFF for c in data)


def encrypt(password: bytes, tir: int, name: bytes, verif, data: bytes) -> bytes:
    ks = Keystream(password, tir)
    out = bytearray()
    out += ks.add(b"%03d" % len(name) + name)
    if verif is not None:
        out += ks.add(b"%05d" % len(verif) + verif)
    for start in range(0, len(data), 100000):
        block = data[start:start + 100000]
        k = len(block) % 65536
        out += ks.add(block[:k]) + block[k:]
    return bytes(out)


def forged_header(password: bytes, tir: int, fields: bytes) -> bytes:
    """Enciphers arbitrary header bytes, for files no encrypter would write."""
    return Keystream(password, tir).add(fields)


def write(name: str, content: bytes):
    with open(name, "wb") as f:
        f.write(content)


def main():
    pw = b"secret"
    plain = b"Vaultine sample file\nline two\n"
    write("hello.txt", plain)
    write("hello.vlt", encrypt(pw, MAIN_TIR, b"hello.txt", MAIN_VERIF, plain))
    write("hello-nocheck.vlt", encrypt(pw, PLAIN_TIR, b"hello.txt", None, plain))
    # A name with a Windows-1252 letter (e-acute is byte 0xE9).
    write("accent.vlt", encrypt(pw, MAIN_TIR, b"caf\xe9.txt", MAIN_VERIF, plain))

    good = encrypt(pw, MAIN_TIR, b"hello.txt", MAIN_VERIF, plain)
    write("truncated-header.vlt", good[:20])
    write("dotdot-name.vlt", forged_header(pw, MAIN_TIR, b"002.." + b"%05d" % len(MAIN_VERIF) + MAIN_VERIF) + plain)
    write("slash-name.vlt", forged_header(pw, MAIN_TIR, b"005a/b.c" + b"%05d" % len(MAIN_VERIF) + MAIN_VERIF) + plain)
    write("empty-name.vlt", forged_header(pw, MAIN_TIR, b"000" + b"%05d" % len(MAIN_VERIF) + MAIN_VERIF) + plain)
    write("zero-in-name.vlt", forged_header(pw, MAIN_TIR, b"003a\x00b" + b"%05d" % len(MAIN_VERIF) + MAIN_VERIF) + plain)
    write("negative-length.vlt", forged_header(pw, MAIN_TIR, b"-01x") + plain)
    write("long-verif-length.vlt", forged_header(pw, MAIN_TIR, b"001a99999") + plain)


if __name__ == "__main__":
    main()
