#!/usr/bin/env python3
"""An independent reader and writer of the archive format
(docs/formats/archive.md), built on Python's zlib. The C++ tests use it both
ways: archives the program writes are read here piece by piece, and the
sample archives of this folder, written here, are restored by the program.

    archive_tool.py read ARCHIVE            prints the archive as JSON
    archive_tool.py extract ARCHIVE DIR     writes DIR/manifest.txt and DIR/N.bin
    archive_tool.py write ARCHIVE LAYOUT.json writes an archive from a description
    archive_tool.py samples                 rewrites the sample archives here

A description is {"title": text, "entries": [{"name": text, "date": int,
"data_hex": hex}], "level": 0..9, "end": true}. Texts are written as
Windows-1252 bytes when they fit, UTF-8 otherwise (as the program does).
"""
import hashlib
import json
import os
import struct
import sys
import zlib

PIECE = 16384
MAGIC = b"EC2\x00"


class Damaged(Exception):
    pass


def code_page(text):
    try:
        return text.encode("cp1252")
    except UnicodeEncodeError:
        return text.encode("utf-8")


def from_code_page(data):
    try:
        decoded = data.decode("utf-8")
        if any(b >= 0x80 for b in data):
            return decoded
    except UnicodeDecodeError:
        pass
    return data.decode("cp1252", errors="replace")


class Source:
    """Reads the volumes of an archive in order."""

    def __init__(self, path):
        self.path = path
        self.f = open(path, "rb")

    def take(self, n):
        data = self.f.read(n)
        if len(data) != n:
            raise Damaged("archive ends early in %s" % self.path)
        return data

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def next_volume(self, digits):
        self.f.close()
        base, _ = os.path.splitext(self.path)
        self.path = base + "." + digits
        self.f = open(self.path, "rb")


def read_segment(src):
    if src.take(4) != MAGIC:
        raise Damaged("invalid archive type")
    data = bytearray()
    chunks = []
    while True:
        n = src.int32()
        if n == 0:
            return bytes(data), chunks
        if abs(n) > PIECE:
            raise Damaged("chunk length %d" % n)
        raw = src.take(abs(n))
        piece = zlib.decompress(raw) if n > 0 else raw
        if len(piece) > PIECE:
            raise Damaged("piece inflates to %d bytes" % len(piece))
        chunks.append([n, len(piece)])
        data += piece


def read_archive(path):
    src = Source(path)
    title = src.take(src.int32())
    out = {"title": from_code_page(title), "total": src.int32(), "count": src.int32(),
           "entries": [], "volumes": [os.path.basename(path)]}
    current = None
    while True:
        n = src.int32()
        if n == 0:
            break
        if n < 0 or n > 65535:
            raise Damaged("name length %d" % n)
        name = src.take(n)
        if n == 12 and name.startswith(b"NEXT:DISK"):
            digits = name[9:].decode("ascii")
            src.next_volume(digits)
            out["volumes"].append(os.path.basename(src.path))
            data, chunks = read_segment(src)
            current["data"] += data
            current["chunks"] += chunks
            continue
        date = src.int32()
        data, chunks = read_segment(src)
        current = {"name": from_code_page(name), "date": date, "data": data, "chunks": chunks}
        out["entries"].append(current)
    if src.f.read(1):
        raise Damaged("data after the end marker")
    for e in out["entries"]:
        e["size"] = len(e["data"])
        e["data_hex"] = e.pop("data").hex()
    return out


def segment(data, level):
    out = bytearray(MAGIC)
    for at in range(0, len(data), PIECE):
        piece = data[at:at + PIECE]
        packed = zlib.compress(piece, level)
        if len(packed) <= PIECE:
            out += struct.pack("<i", len(packed)) + packed
        else:
            out += struct.pack("<i", -len(piece)) + piece
    out += struct.pack("<i", 0)
    return bytes(out)


def text(data):
    return struct.pack("<i", len(data)) + data


def write_archive(layout):
    level = layout.get("level", 1)
    entries = layout["entries"]
    datas = [bytes.fromhex(e.get("data_hex", "")) for e in entries]
    out = bytearray(text(code_page(layout.get("title", ""))))
    out += struct.pack("<ii", layout.get("total", sum(map(len, datas))), len(entries))
    for e, data in zip(entries, datas):
        out += text(code_page(e["name"])) + struct.pack("<i", e.get("date", 0))
        out += segment(data, level)
    if layout.get("end", True):
        out += struct.pack("<i", 0)
    return bytes(out)


def dos_date(year, month, day, hour, minute, second):
    return ((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5
            | second // 2)


def samples():
    date = dos_date(2005, 6, 15, 12, 34, 56)
    text_data = b"".join(b"line %05d of the sample\n" % i for i in range(1200))
    noise = b"".join(hashlib.sha256(b"%d" % i).digest() for i in range(625))
    good = {
        "title": "Sample title",
        "entries": [
            {"name": "/vaultine-sample/docs/notes.txt", "date": date,
             "data_hex": text_data.hex()},
            {"name": "/vaultine-sample/r\u00e9sum\u00e9.bin", "date": date,
             "data_hex": noise.hex()},
            {"name": "/vaultine-sample/empty", "date": date, "data_hex": ""},
        ],
    }
    files = {"good.arc": write_archive(good)}
    body = write_archive({"title": "", "entries": [
        {"name": "/x/a.txt", "date": date, "data_hex": b"hello".hex()}]})
    header = len(text(b"")) + 8
    entry = len(text(b"/x/a.txt")) + 4
    # The segment's magic is damaged.
    files["bad-magic.arc"] = body[:header + entry] + b"EC3\x00" + body[header + entry + 4:]
    # A chunk length above 16384.
    files["big-chunk.arc"] = (body[:header + entry + 4] + struct.pack("<i", 16385)
                              + b"\x00" * 16385 + struct.pack("<ii", 0, 0))
    # A raw chunk length below -16384.
    files["big-raw-chunk.arc"] = (body[:header + entry + 4] + struct.pack("<i", -40000)
                                  + b"\x00" * 100)
    # Name lengths that are negative or larger than the file.
    files["negative-name.arc"] = body[:header] + struct.pack("<i", -5) + body[header + 4:]
    files["huge-name.arc"] = body[:header] + struct.pack("<i", 0x7FFFFFF0) + body[header + 4:]
    files["huge-title.arc"] = struct.pack("<i", 0x7FFFFFF0) + body[4:]
    # Cut inside the data of the entry, and before the end marker.
    files["truncated.arc"] = body[:len(body) - 9]
    files["no-end.arc"] = body[:-4]
    # Stored paths that would leave the destination.
    files["dotdot.arc"] = write_archive({"title": "", "entries": [
        {"name": "/x/../../escaped.txt", "date": date, "data_hex": b"bad".hex()},
        {"name": "../escaped2.txt", "date": date, "data_hex": b"bad".hex()},
        {"name": "/x/safe.txt", "date": date, "data_hex": b"good".hex()}]})
    # A file-ID list that names another file than the one entry writes: a
    # listing must show the entry, not the list.
    files["forged-list.arc"] = write_archive({"title": "", "entries": [
        {"name": "FILE:LIST", "date": date,
         "data_hex": (b"holiday.jpg\t%d=5\r\n" % date).hex()},
        {"name": ".config/autostart/evil.desktop", "date": date,
         "data_hex": b"[Desktop Entry]\nExec=true\n".hex()}]})
    # Three entries that land on one file, the same path written three ways:
    # only the first is restored.
    files["same-name.arc"] = write_archive({"title": "", "entries": [
        {"name": "/x/dup.txt", "date": date, "data_hex": b"first".hex()},
        {"name": "/x/dup.txt", "date": date, "data_hex": b"second".hex()},
        {"name": "x//./dup.txt", "date": date, "data_hex": b"third".hex()}]})
    for name, data in files.items():
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
            f.write(data)


def extract(path, folder):
    """manifest.txt: "title", "total", "count" and "volumes" lines, then one
    line per entry: index, name, date, size and the chunk lengths, separated
    by tabs; each entry's data goes to N.bin."""
    archive = read_archive(path)
    lines = ["title\t" + archive["title"], "total\t%d" % archive["total"],
             "count\t%d" % archive["count"], "volumes\t" + ",".join(archive["volumes"])]
    for i, e in enumerate(archive["entries"]):
        lines.append("entry\t%d\t%s\t%d\t%d\t%s" % (
            i, e["name"], e["date"], e["size"], ",".join(str(c[0]) for c in e["chunks"])))
        with open(os.path.join(folder, "%d.bin" % i), "wb") as f:
            f.write(bytes.fromhex(e["data_hex"]))
    with open(os.path.join(folder, "manifest.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) >= 2 and argv[1] == "read":
        try:
            json.dump(read_archive(argv[2]), sys.stdout)
        except (Damaged, zlib.error) as e:
            print("damaged: %s" % e, file=sys.stderr)
            return 1
        return 0
    if len(argv) == 4 and argv[1] == "extract":
        try:
            extract(argv[2], argv[3])
        except (Damaged, zlib.error) as e:
            print("damaged: %s" % e, file=sys.stderr)
            return 1
        return 0
    if len(argv) >= 3 and argv[1] == "write":
        with open(argv[3]) as f:
            layout = json.load(f)
        with open(argv[2], "wb") as f:
            f.write(write_archive(layout))
        return 0
    if len(argv) == 2 and argv[1] == "samples":
        samples()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
