#!/usr/bin/env python3
"""Writes the strong-format sample files with a plain, independent writer of
the format (docs/strong-format.md) that calls libsodium through ctypes:
version 1 in this folder, version 2 in v2/ (v2_samples.py, whose docstring
lists its files). The C++ and web-page tests decrypt the good files and must
refuse every broken one, so the implementations check each other.

All files use the password "secret" and the lowest Argon2id cost, stored in
each file. Run from this folder:
    python3 make_samples.py            every sample, both versions
    python3 make_samples.py v2         only v2/ and its titles (a version-1
                                       file draws a random stream header, so
                                       rewriting one changes all its bytes)
    python3 make_samples.py --large DIR  the multi-MiB version-2 samples, too
                                       big for the repository: the tests
                                       write them at run time
"""

import ctypes
import ctypes.util
import struct
import sys

sys.dont_write_bytecode = True  # run from the tests too: leave nothing in the tree

sodium = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
assert sodium.sodium_init() >= 0

MAGIC = b"VLTSTRG"
VERSION = 1
ARGON2ID13 = 2
OPS = 1
MEM = 8192
CHUNK = 1 << 20
ABYTES = 17
TAG_MESSAGE = 0
TAG_FINAL = 3
PASSWORD = b"secret"

sodium.crypto_secretstream_xchacha20poly1305_statebytes.restype = ctypes.c_size_t


def derive(password: bytes, salt: bytes, ops: int, mem: int) -> bytes:
    key = ctypes.create_string_buffer(32)
    rc = sodium.crypto_pwhash(key, ctypes.c_ulonglong(32), password,
                              ctypes.c_ulonglong(len(password)), salt,
                              ctypes.c_ulonglong(ops), ctypes.c_size_t(mem),
                              ctypes.c_int(ARGON2ID13))
    assert rc == 0
    return key.raw


class Pusher:
    def __init__(self, key: bytes):
        self.state = ctypes.create_string_buffer(
            sodium.crypto_secretstream_xchacha20poly1305_statebytes())
        header = ctypes.create_string_buffer(24)
        sodium.crypto_secretstream_xchacha20poly1305_init_push(self.state, header, key)
        self.header = header.raw

    def push(self, message: bytes, tag: int, ad: bytes = b"") -> bytes:
        out = ctypes.create_string_buffer(len(message) + ABYTES)
        sodium.crypto_secretstream_xchacha20poly1305_push(
            self.state, out, None, message, ctypes.c_ulonglong(len(message)),
            ad or None, ctypes.c_ulonglong(len(ad)), ctypes.c_ubyte(tag))
        return out.raw


def encrypt(name: bytes, data: bytes, version=VERSION, ops=OPS, mem=MEM,
            stored_ops=None, stored_mem=None, name_length=None, name_tag=TAG_MESSAGE,
            header_ad=True, final_tag=TAG_FINAL, chunks=True) -> bytes:
    """A file as the format writes it; the keyword arguments break it."""
    salt = bytes(range(16))
    key = derive(PASSWORD, salt, ops, mem)
    stream = Pusher(key)
    head = MAGIC + bytes([version, ARGON2ID13])
    head += struct.pack("<QQ", ops if stored_ops is None else stored_ops,
                        mem if stored_mem is None else stored_mem)
    head += salt + stream.header
    sealed_length = len(name) + ABYTES if name_length is None else name_length
    prefix = head + struct.pack("<I", sealed_length)
    out = prefix + stream.push(name, name_tag, prefix if header_ad else b"")
    if not chunks:
        return out
    # Full chunks, then the last one shorter than a chunk (maybe empty).
    start = 0
    while len(data) - start >= CHUNK:
        out += stream.push(data[start:start + CHUNK], TAG_MESSAGE)
        start += CHUNK
    return out + stream.push(data[start:], final_tag)


def chunk_pattern() -> bytes:
    """Exactly one chunk of plain bytes: byte i is (i * 7) mod 251."""
    return bytes((i * 7) % 251 for i in range(CHUNK))


def write(name: str, content: bytes):
    with open(name, "wb") as f:
        f.write(content)


PLAIN = b"Vaultine strong sample file\nline two\n"


def version_1():
    plain = PLAIN
    write("hello.txt", plain)
    hello = encrypt(b"hello.txt", plain)

    # Good files.
    write("hello.vlt", hello)
    write("accent.vlt", encrypt("caf\u00e9.txt".encode("cp1252"), plain))
    write("exact-chunk.vlt", encrypt(b"exact chunk.bin", chunk_pattern()))

    # Broken files: each must be refused as a wrong password or damage.
    write("truncated-header.vlt", hello[:40])
    write("unknown-version.vlt", encrypt(b"hello.txt", plain, version=3))
    write("huge-memory.vlt", encrypt(b"hello.txt", plain, stored_mem=(4 << 30) + 1024))
    write("huge-ops.vlt", encrypt(b"hello.txt", plain, stored_ops=65))
    write("tiny-memory.vlt", encrypt(b"hello.txt", plain, stored_mem=4096))
    write("long-name-length.vlt", encrypt(b"hello.txt", plain, name_length=64 * 1024 + 18))
    write("dotdot-name.vlt", encrypt(b"..", plain))
    write("slash-name.vlt", encrypt(b"../hello.txt", plain))
    write("empty-name.vlt", encrypt(b"", plain))
    write("zero-in-name.vlt", encrypt(b"hello\0.txt", plain))
    write("name-tagged-final.vlt", encrypt(b"hello.txt", plain, name_tag=TAG_FINAL))
    write("header-not-authenticated.vlt", encrypt(b"hello.txt", plain, header_ad=False))
    write("no-final-tag.vlt", encrypt(b"hello.txt", plain, final_tag=TAG_MESSAGE))
    write("missing-last-chunk.vlt", encrypt(b"hello.txt", plain, chunks=False))
    write("trailing-bytes.vlt", hello + b"\0")


def main(argv):
    import v2_samples
    if argv[:1] == ["--large"] and len(argv) == 2:
        v2_samples.write_large(argv[1])
    elif argv == ["v2"]:
        v2_samples.write_all()
    elif not argv:
        version_1()
        v2_samples.write_all()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
