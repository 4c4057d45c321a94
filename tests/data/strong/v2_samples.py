"""The version-2 half of the independent strong-format writer (run it through
make_samples.py). Every chunk is sealed on its own with
crypto_aead_xchacha20poly1305_ietf under the nonce P || i (7 bytes, little
endian) || f, f = 2 for the name message, 1 for the last data chunk, 0 for
the others; the name message has bytes 0..68 as additional data.

All files of v2/ are one batch: the same salt and cost, so one key opens
them all (the readers' key reuse is tested on them). Each file's nonce
prefix P is the start of the SHA-256 of its label instead of a random draw,
so that a second run writes the same bytes; a real writer draws it.

v2/ (password "secret"):

| file | what it is | a reader says |
|---|---|---|
| hello.vlt | "hello.txt", the text of ../hello.txt | opens |
| empty.vlt | "empty.txt", no data: one empty last chunk | opens |
| exact-chunk.vlt | "exact chunk.bin", 1 MiB, byte i = (i * 7) mod 251: a full chunk and an empty last one | opens |
| accent.vlt | "café.txt" (Windows-1252 bytes), the text of ../hello.txt | opens |
| utf8-name.vlt | "été 日本.txt" (UTF-8 bytes), the text of ../hello.txt | opens |
| truncated-header.vlt | hello.vlt cut inside the header | wrong password |
| version-3.vlt | version byte 3 (authenticated as such) | wrong password |
| reserved-not-zero.vlt | a reserved byte 1 (authenticated as such) | wrong password |
| huge-memory.vlt | memory limit 4 GiB + 1 KiB stored | too costly |
| huge-ops.vlt | operations limit 65 stored | too costly |
| tiny-memory.vlt | memory limit 4096 stored | wrong password |
| empty-name.vlt | L = 16: no name | wrong password |
| long-name-length.vlt | L = 65553: a name over 65536 bytes | wrong password |
| name-flag-0.vlt | name sealed with nonce flag 0 | wrong password |
| name-flag-1.vlt | name sealed with nonce flag 1 | wrong password |
| header-not-authenticated.vlt | name sealed without the header as additional data | wrong password |
| changed-nonce-prefix.vlt | hello.vlt with a byte of P changed | wrong password |
| dotdot-name.vlt | the name ".." | damaged |
| zero-in-name.vlt | a zero byte in the name | damaged |
| swapped-chunk.vlt | hello.vlt whose chunk 0 is chunk 0 of another file of the same key and size | damaged |
| changed-byte.vlt | hello.vlt with a byte of its chunk changed | damaged |
| last-sealed-as-not-last.vlt | hello.vlt whose last chunk is sealed with flag 0 | damaged |
| missing-last-chunk.vlt | hello.vlt ending after its name message | damaged |
| trailing-bytes.vlt | hello.vlt and one more byte | damaged |
| title-v1.txt | the title of ../hello.vlt (version 1) | right for "secret" |
| title-v2.txt | the title of hello.vlt | right for "secret" |
| title-forged.txt | title-v2.txt with a byte of the name message changed | wrong for every password |

A title is "$vltstrg$" and the unpadded base64 of the file's first 69 + L
bytes (header, L, name message).

--large DIR (multi-MiB, written by the tests at run time):

| file | what it is | a reader says |
|---|---|---|
| several-chunks.bin | 2 MiB + 5 bytes, byte i = (i * 7) mod 251 | (the plain data) |
| several-chunks.vlt | "several chunks.bin": two full chunks and one of 5 bytes | opens |
| reordered-chunks.vlt | several-chunks.vlt with its two full chunks swapped | damaged |
| cut-at-chunk.vlt | several-chunks.vlt without its last chunk | damaged |
| early-last-flag.vlt | a full chunk sealed as the last one, the file ending there | damaged |
"""

import ctypes
import hashlib
import os
import struct

import make_samples as v1
from make_samples import ARGON2ID13, MAGIC, MEM, OPS, PASSWORD, PLAIN, sodium

VERSION = 2
ABYTES = 16
CHUNK = 1 << 20
SALT = bytes(range(16, 32))
NAME_FLAG, DATA_FLAG, LAST_FLAG = 2, 0, 1
TITLE_PREFIX = b"$vltstrg$"
BASE64_ORIGINAL_NO_PADDING = 3

sodium.sodium_bin2base64.restype = ctypes.c_char_p
_keys = {}


def key_for(ops=OPS, mem=MEM) -> bytes:
    if (ops, mem) not in _keys:
        _keys[(ops, mem)] = v1.derive(PASSWORD, SALT, ops, mem)
    return _keys[(ops, mem)]


def nonce(prefix: bytes, index: int, flag: int) -> bytes:
    return prefix + index.to_bytes(7, "little") + bytes([flag])


def seal(key: bytes, nonce_bytes: bytes, message: bytes, ad: bytes = b"") -> bytes:
    out = ctypes.create_string_buffer(len(message) + ABYTES)
    out_len = ctypes.c_ulonglong()
    rc = sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(
        out, ctypes.byref(out_len), message, ctypes.c_ulonglong(len(message)),
        ad or None, ctypes.c_ulonglong(len(ad)), None, nonce_bytes, key)
    assert rc == 0 and out_len.value == len(out.raw)
    return out.raw


def chunks_of(data: bytes):
    """Full chunks, then the last one, shorter than a chunk (maybe empty)."""
    full = len(data) // CHUNK
    return [data[i * CHUNK:(i + 1) * CHUNK] for i in range(full)] + [data[full * CHUNK:]]


def encrypt(label: str, name: bytes, data: bytes, version=VERSION, stored_ops=OPS,
            stored_mem=MEM, reserved=bytes(8), name_length=None, name_flag=NAME_FLAG,
            header_ad=True, last_flag=LAST_FLAG, chunks=None) -> bytes:
    """A file as the format writes it; the keyword arguments break it.
    `chunks` keeps only the first so many chunks, the last kept one sealed
    with `last_flag`."""
    key = key_for()
    prefix = hashlib.sha256(label.encode()).digest()[:16]
    head = MAGIC + bytes([version, ARGON2ID13]) + struct.pack("<QQ", stored_ops, stored_mem)
    head += SALT + prefix + reserved
    head += struct.pack("<I", len(name) + ABYTES if name_length is None else name_length)
    out = head + seal(key, nonce(prefix, 0, name_flag), name, head if header_ad else b"")
    pieces = chunks_of(data)
    if chunks is not None:
        pieces = pieces[:chunks]
    for i, piece in enumerate(pieces):
        flag = last_flag if i == len(pieces) - 1 else DATA_FLAG
        out += seal(key, nonce(prefix, i, flag), piece)
    return out


def name_end(file: bytes) -> int:
    return 69 + struct.unpack_from("<I", file, 65)[0]


def title(file: bytes) -> bytes:
    """The stand-alone title made from a strong file's first 69 + L bytes."""
    head = file[:name_end(file)]
    size = len(head) * 4 // 3 + 4
    out = ctypes.create_string_buffer(size)
    sodium.sodium_bin2base64(out, ctypes.c_size_t(size), head, ctypes.c_size_t(len(head)),
                             ctypes.c_int(BASE64_ORIGINAL_NO_PADDING))
    return TITLE_PREFIX + out.value


def flip(data: bytes, at: int) -> bytes:
    return data[:at] + bytes([data[at] ^ 0x01]) + data[at + 1:]


def write(folder: str, name: str, content: bytes):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def write_all():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.join(here, "v2")
    os.makedirs(folder, exist_ok=True)
    put = lambda name, content: write(folder, name, content)  # noqa: E731
    hello = encrypt("hello", b"hello.txt", PLAIN)
    end = name_end(hello)

    put("hello.vlt", hello)
    put("empty.vlt", encrypt("empty", b"empty.txt", b""))
    put("exact-chunk.vlt", encrypt("exact-chunk", b"exact chunk.bin", v1.chunk_pattern()))
    put("accent.vlt", encrypt("accent", "caf\u00e9.txt".encode("cp1252"), PLAIN))
    put("utf8-name.vlt", encrypt("utf8-name", "\u00e9t\u00e9 \u65e5\u672c.txt".encode(), PLAIN))

    put("truncated-header.vlt", hello[:40])
    put("version-3.vlt", encrypt("version-3", b"hello.txt", PLAIN, version=3))
    put("reserved-not-zero.vlt", encrypt("reserved", b"hello.txt", PLAIN,
                                         reserved=bytes(7) + b"\x01"))
    put("huge-memory.vlt", encrypt("huge-memory", b"hello.txt", PLAIN,
                                   stored_mem=(4 << 30) + 1024))
    put("huge-ops.vlt", encrypt("huge-ops", b"hello.txt", PLAIN, stored_ops=65))
    put("tiny-memory.vlt", encrypt("tiny-memory", b"hello.txt", PLAIN, stored_mem=4096))
    put("empty-name.vlt", encrypt("empty-name", b"", PLAIN))
    put("long-name-length.vlt", encrypt("long-name", b"hello.txt", PLAIN,
                                        name_length=64 * 1024 + ABYTES + 1))
    put("name-flag-0.vlt", encrypt("name-flag-0", b"hello.txt", PLAIN, name_flag=0))
    put("name-flag-1.vlt", encrypt("name-flag-1", b"hello.txt", PLAIN, name_flag=1))
    put("header-not-authenticated.vlt", encrypt("no-ad", b"hello.txt", PLAIN, header_ad=False))
    put("changed-nonce-prefix.vlt", flip(hello, 41 + 5))
    put("dotdot-name.vlt", encrypt("dotdot", b"..", PLAIN))
    put("zero-in-name.vlt", encrypt("zero-in-name", b"hello\0.txt", PLAIN))

    # Same key, same name, data of the same length: only P tells the chunks apart.
    twin = encrypt("twin", b"hello.txt", PLAIN.upper())
    put("swapped-chunk.vlt", hello[:end] + twin[end:])
    put("changed-byte.vlt", flip(hello, end + 10))
    put("last-sealed-as-not-last.vlt", encrypt("last-not-last", b"hello.txt", PLAIN,
                                                       last_flag=DATA_FLAG))
    put("missing-last-chunk.vlt", hello[:end])
    put("trailing-bytes.vlt", hello + b"\0")

    with open(os.path.join(here, "hello.vlt"), "rb") as f:
        put("title-v1.txt", title(f.read()))
    put("title-v2.txt", title(hello))
    put("title-forged.txt", title(flip(hello, end - 3)))


def write_large(folder: str):
    os.makedirs(folder, exist_ok=True)
    size = 2 * CHUNK + 5
    plain = (bytes((i * 7) % 251 for i in range(251)) * (size // 251 + 1))[:size]
    several = encrypt("several-chunks", b"several chunks.bin", plain)
    end = name_end(several)
    sealed = CHUNK + ABYTES
    first, second = several[end:end + sealed], several[end + sealed:end + 2 * sealed]

    write(folder, "several-chunks.bin", plain)
    write(folder, "several-chunks.vlt", several)
    write(folder, "reordered-chunks.vlt", several[:end] + second + first + several[end + 2 * sealed:])
    write(folder, "cut-at-chunk.vlt", several[:end + 2 * sealed])
    write(folder, "early-last-flag.vlt", encrypt("early-last-flag", b"several chunks.bin", plain,
                                                  chunks=1))
