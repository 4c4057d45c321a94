// Reader of the archive a stand-alone file carries: a header (title, total
// size, file count), a FILE:LIST entry, then one entry per stored file, each
// a segment of pieces that are zlib streams (inflated with the browser's
// DecompressionStream('deflate')) or raw. Layout: docs/formats/archive.md and
// standalone.md. Every fault is a CorruptedError: the page says "File
// corrupted" and writes nothing.
import { decodeName, hasControlCharacter } from './codepage.js';
import { CorruptedError } from './errors.js';

const MAX_TITLE = 1048576;
const MAX_NAME = 65535;
const PIECE_SIZE = 16384;
const MAX_LISTED_FILES = 1000000;
// The smallest entry: name length, a 1-byte name, date, magic, end of
// segment.
const MIN_ENTRY_SIZE = 17;
export const FILE_LIST_NAME = 'FILE:LIST';
// Pieces inflated at once.
const INFLATE_BATCH = 32;

// The archive's bytes as a list of parts (the page holds it in several
// pieces of text), read at a position that moves.
export class ByteSource {
  constructor(parts) {
    this.parts = parts.filter((p) => p.length > 0);
    this.starts = [];
    let size = 0;
    for (const p of this.parts) {
      this.starts.push(size);
      size += p.length;
    }
    this.size = size;
    this.at = 0;
  }

  // `count` bytes at `at` (a view where they lie in one part).
  slice(at, count) {
    if (at < 0 || count < 0 || at + count > this.size) throw new CorruptedError('archive cut short');
    let k = this.partAt(at);
    const offset = at - this.starts[k];
    if (offset + count <= this.parts[k].length) return this.parts[k].subarray(offset, offset + count);
    const out = new Uint8Array(count);
    for (let done = 0; done < count; ++k) {
      const from = done === 0 ? offset : 0;
      const n = Math.min(this.parts[k].length - from, count - done);
      out.set(this.parts[k].subarray(from, from + n), done);
      done += n;
    }
    return out;
  }

  partAt(at) {
    let low = 0;
    let high = this.starts.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.starts[mid] <= at) low = mid; else high = mid - 1;
    }
    return low;
  }

  read(count) {
    const bytes = this.slice(this.at, count);
    this.at += count;
    return bytes;
  }

  int32() {
    const b = this.read(4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24);
  }

  skip(count) {
    this.slice(this.at, count);
    this.at += count;
  }
}

// Inflates one zlib stream of a piece; at most one piece comes out.
export async function inflatePiece(bytes) {
  let out;
  try {
    const inflater = new DecompressionStream('deflate');
    const writer = inflater.writable.getWriter();
    writer.write(bytes).catch(() => {});
    writer.close().catch(() => {});
    out = new Uint8Array(await new Response(inflater.readable).arrayBuffer());
  } catch {
    throw new CorruptedError('compression error');
  }
  if (out.length > PIECE_SIZE) throw new CorruptedError('compression error');
  return out;
}

// Reads a segment's chunk list at the source's position: [{at, length, raw}].
function readSegment(source) {
  const magic = source.read(4);
  if (magic[0] !== 0x45 || magic[1] !== 0x43 || magic[2] !== 0x32 || magic[3] !== 0) {
    throw new CorruptedError('invalid archive type');
  }
  const chunks = [];
  for (;;) {
    const length = source.int32();
    if (length === 0) return chunks;
    if (length > PIECE_SIZE || length < -PIECE_SIZE) throw new CorruptedError('invalid archive type');
    chunks.push({ at: source.at, length: Math.abs(length), raw: length < 0 });
    source.skip(Math.abs(length));
  }
}

// The data of a segment read by readSegment, pieces in order.
export async function segmentData(source, chunks, expectedSize = -1) {
  // With the listed size known, pieces go straight into the result.
  const direct = expectedSize >= 0 ? new Uint8Array(expectedSize) : null;
  const pieces = [];
  let total = 0;
  for (let k = 0; k < chunks.length; k += INFLATE_BATCH) {
    const done = await Promise.all(chunks.slice(k, k + INFLATE_BATCH).map((c) => {
      const bytes = source.slice(c.at, c.length);
      return c.raw ? bytes : inflatePiece(bytes);
    }));
    for (const piece of done) {
      if (direct) {
        if (total + piece.length > expectedSize) throw new CorruptedError('more data than listed');
        direct.set(piece, total);
      } else {
        pieces.push(piece);
      }
      total += piece.length;
    }
  }
  if (direct) {
    if (total !== expectedSize) throw new CorruptedError('data size');
    return direct;
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const p of pieces) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

// The folders and name of a stored path, checked: a leading "/" (earlier
// releases stored full paths) is dropped; ".", ".." and empty folders and a
// zero byte are damage.
export function splitStoredPath(path) {
  const parts = path.replace(/^\/+/, '').split('/');
  if (parts.some((p) => p === '' || p === '.' || p === '..' || p.includes('\0'))) {
    throw new CorruptedError(`stored path "${path}"`);
  }
  return { folders: parts.slice(0, -1), name: parts[parts.length - 1] };
}

// Parses the whole archive without inflating file data: the header, the
// entries with their chunk lists and the FILE:LIST lines.
// Returns { title (bytes), totalSize, fileCount, list: [{path, date, size}]
// or null, entries: [{path, date, chunks}] }.
export async function readArchive(source) {
  source.at = 0;
  const titleLength = source.int32();
  if (titleLength < 0 || titleLength > MAX_TITLE) throw new CorruptedError('title length');
  const title = source.read(titleLength);
  const totalSize = source.int32();
  const fileCount = source.int32();
  if (totalSize < 0 || fileCount < 0) throw new CorruptedError('header');
  let list = null;
  const entries = [];
  for (;;) {
    const nameLength = source.int32();
    if (nameLength === 0) break;
    if (nameLength < 0 || nameLength > MAX_NAME) throw new CorruptedError('name length');
    const path = decodeName(source.read(nameLength));
    if (path.startsWith('NEXT:DISK')) throw new CorruptedError('volume switch');
    const date = source.int32() >>> 0;
    const chunks = readSegment(source);
    if (path === FILE_LIST_NAME && entries.length === 0 && list === null) {
      list = await readFileList(source, chunks);
    } else {
      entries.push({ path, date, chunks });
    }
  }
  if (entries.length !== fileCount) throw new CorruptedError('file count');
  if (list) {
    if (list.length !== entries.length ||
        list.some((line, i) => line.path !== entries[i].path)) {
      throw new CorruptedError('file list');
    }
  }
  return { title, totalSize, fileCount, list, entries };
}

async function readFileList(source, chunks) {
  // Each listed file needs at least MIN_ENTRY_SIZE bytes after the list.
  const bound = Math.min(MAX_LISTED_FILES, Math.floor((source.size - source.at) / MIN_ENTRY_SIZE));
  // Split as bytes: each path has its own code page.
  const bytes = await segmentData(source, chunks);
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  }
  const lines = text.split('\r\n');
  if (lines.pop() !== '') throw new CorruptedError('file list');
  if (lines.length > bound) throw new CorruptedError('file list');
  return lines.map((line) => {
    const match = /^([^\t]+)\t(-?[0-9]+)=([0-9]+)$/.exec(line);
    if (!match) throw new CorruptedError('file list');
    const path = decodeName(Uint8Array.from(match[1], (c) => c.charCodeAt(0)));
    return { path, date: Number(match[2]) >>> 0, size: Number(match[3]) };
  });
}

// A DOS date-time as a Date (local time), for showing.
export function dosDate(value) {
  const date = value >>> 16;
  const time = value & 0xffff;
  return new Date(1980 + (date >> 9), ((date >> 5) & 15) - 1, date & 31,
                  time >> 11, (time >> 5) & 63, (time & 31) * 2);
}

export { hasControlCharacter };
